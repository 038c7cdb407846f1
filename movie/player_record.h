// The player's persisted state: the movie it carries and its fourteen stored settings.
// Numbers are little-endian; texts are UTF-16LE counted strings (the count includes a
// two-byte terminator), booleans are 0 / 0xFFFF.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace ws::movie {

// A stored block that does not hold together. what() names the field and its byte offset.
class RecordError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr uint32_t kStateMagic = 0x55665566;  // "fUfU"
inline constexpr uint32_t kPropertyBlockOpener = 0x300;
inline constexpr uint16_t kExtentHighHalf = 0x0040;
enum VariantType : uint16_t { kBstr = 8, kBool = 11 };  // OLE Automation variant types

// The path under which the movie was laid out. The player never opens it; the text is fixed
// so that the stored description does not depend on the machine that builds it.
inline constexpr std::string_view kStoredMoviePath =
    "D:\\Studio\\Watch Saver\\Final Artwork\\Movie\\v4.2\\ScreenSaver.swf";
static_assert(kStoredMoviePath.size() == 62);

// The fourteen settings, in their stored order.
struct PlayerProperties {
  std::string Movie{kStoredMoviePath};
  std::string Src{kStoredMoviePath};
  std::string WMode = "Window";
  bool Play = false;
  bool Loop = true;
  std::string Quality = "High";
  std::string SAlign;
  bool Menu = false;
  std::string Base;
  std::string Scale = "ShowAll";  // the whole stage, centred, on screens of any shape
  bool DeviceFont = false;
  bool EmbedMovie = true;
  std::string BGColor;
  std::string SWRemote;
  friend bool operator==(const PlayerProperties&, const PlayerProperties&) = default;
};

struct StateBlock {
  std::span<const uint8_t> movie;  // points into the block that was read
  uint32_t extent_x = 0;           // low half: width in hundredths of a millimetre
  uint32_t extent_y = 0;
  PlayerProperties properties;
};

// Reads a state block. `base` is the block's offset in the enclosing description, so that
// errors name an offset there. Throws RecordError.
StateBlock ReadStateBlock(std::span<const uint8_t> block, size_t base = 0);

}  // namespace ws::movie
