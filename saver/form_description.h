// The stored window description: the saver window's settings, the player's record and the
// timer's record, in one block that the program carries. Numbers are little-endian.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace ws::saver {

// A block that does not hold together. what() names the field and its byte offset.
class FormError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

using Guid = std::array<uint8_t, 16>;  // as stored: Data1, Data2, Data3 little-endian

inline constexpr std::array<uint8_t, 4> kFormSignature = {0xFF, 0xCC, 0x31, 0x00};
inline constexpr uint8_t kFormHeaderByte = 0x02;
inline constexpr uint8_t kKindWindow = 0x0D;
inline constexpr uint8_t kKindTimer = 0x0B;
inline constexpr uint8_t kKindExternal = 0xFF;
inline constexpr uint8_t kPlayerRecordMarker = 0x01;
inline constexpr uint8_t kTimerRecordMarker = 0x03;
inline constexpr uint8_t kEndOfSettings = 0xFF;
inline constexpr std::array<uint8_t, 2> kClosingBytes = {0x02, 0x04};
// The player's record gives two counts before its state block: the block's length, and a first
// one that exceeds it by this much in the stored record (what it counts is the design tool's).
inline constexpr uint32_t kStateCountExcess = 20238;

// Fixed offsets of the block's head.
inline constexpr size_t kOffsetClassId = 5;
inline constexpr size_t kOffsetInterfaceId = 21;
inline constexpr size_t kOffsetTypeId = 37;
inline constexpr size_t kOffsetDescriptionLength = 89;
inline constexpr size_t kOffsetSettingsLength = 93;

Guid ParseGuid(const char* text);  // "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}"

inline const Guid kWindowClassId = ParseGuid("{5B0C1E3A-9D47-4F21-8A66-2E7D3C9B0A15}");
inline const Guid kWindowInterfaceId = ParseGuid("{5B0C1E3B-9D47-4F21-8A66-2E7D3C9B0A15}");
inline const Guid kWindowTypeId = ParseGuid("{33AD4F3A-6699-11CF-B70C-00AA0060D393}");

struct FontSetting {
  uint8_t version = 1;
  uint16_t charset = 0;
  uint8_t style = 0;
  uint16_t weight = 700;
  uint32_t size = 82500;  // ten-thousandths of a point
  std::string name = "MS Sans Serif";
  friend bool operator==(const FontSetting&, const FontSetting&) = default;
};

struct WindowSettings {
  uint32_t color = 0x80000008;
  uint16_t scale_mode = 0;
  float scale_left = 0, scale_top = 0, scale_width = 10, scale_height = 10;  // twips per unit
  uint16_t scale_trailer = 99;
  // The window's frame and buttons, its title, its place in the taskbar and at start-up, as the
  // design tool stored them. The saver window is built by its load handler, not from these:
  // they are kept to be written back as they were.
  uint8_t border_style = 0;                // 0: no frame
  uint8_t control_box = 1;                 // a system menu, where a frame would show it
  std::vector<uint8_t> icon;               // the icon file inside the picture
  std::string text = "Form1";              // the title
  uint8_t max_button = 0, min_button = 0;  // neither
  uint8_t show_in_taskbar = 0;             // not in the taskbar
  std::array<int32_t, 4> client_area = {15, 15, 10005, 8325};  // left, top, width, height
  FontSetting font;
  uint8_t window_state = 2;       // maximised
  uint8_t start_up_position = 1;  // centred on its owner
};

struct PlayerRecord {
  std::string name;       // "swfPlay"
  std::string type_name;  // resolved through the component list
  uint8_t number = 0;
  int16_t left = 0, top = 0, width = 0, height = 0;  // twips
  uint16_t tab_index = 0;
  uint32_t first_count = 0;
  std::span<const uint8_t> state_block;  // points into the block that was read
  size_t state_block_offset = 0;
};

struct TimerRecord {
  std::string name;  // "tmrAnimation"
  uint8_t number = 0;
  int32_t interval = 0, left = 0, top = 0;
};

struct FormDescription {
  Guid class_id{}, interface_id{}, type_id{};
  std::string name;  // "frmScreenSaver"
  WindowSettings window;
  PlayerRecord player;
  TimerRecord timer;
};

// Reads and checks the whole block: signature, every length against the real contents, the
// records' markers, kinds and names, the component's type name. Throws FormError.
FormDescription ReadFormDescription(std::span<const uint8_t> block);

// A name read from a block, fit for a message: bytes outside printable ASCII (a NUL would cut
// the message short) written as \xNN.
std::string Printable(std::string_view name);

}  // namespace ws::saver
