// Engine-internal header.
// A movie as the reader hands it to the engine: the header, the dictionary of characters and
// the control tags of every timeline, frame by frame. Plain data; the engine never changes it
// except for images, which are decoded on first use.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "player/format/codes.h"
#include "player/model/model.h"

namespace ws::player::format {

// One display-list change of a frame: PlaceObject / PlaceObject2 or RemoveObject(2).
struct PlaceCommand {
  enum class Op : uint8_t { Place, Remove };
  Op op = Op::Place;
  bool move = false;  // PlaceObject2's move flag: changes the object at the depth
  uint16_t depth = 0;
  std::optional<uint16_t> character;
  std::optional<Matrix> matrix;
  std::optional<ColorTransform> cx;
  std::optional<uint16_t> ratio;
  std::optional<std::string> name;
  uint16_t clip_depth = 0;
  // Identifies this tag within the whole movie: instances remember which placement made them.
  uint32_t serial = 0;
};

struct Frame {
  std::vector<PlaceCommand> commands;
  std::vector<std::vector<uint8_t>> actions;  // each DoAction's records, in tag order
  std::string label;
};

struct Timeline {
  int frame_count = 0;                // as declared, at least the number of ShowFrame tags
  std::vector<Frame> frames;          // may be shorter than frame_count: the rest are empty
  std::map<std::string, int> labels;  // label -> 1-based frame

  const Frame* FrameAt(int frame) const {  // 1-based; null for an empty frame
    if (frame < 1 || frame > static_cast<int>(frames.size())) return nullptr;
    return &frames[static_cast<size_t>(frame - 1)];
  }

  // The first frame after `frame` that places, moves or removes anything or runs a script; 0
  // when none follows. Needs IndexBusyFrames once the frames are all there.
  int NextBusyFrame(int frame) const {
    const size_t at = static_cast<size_t>(std::max(frame, 0));
    return at < next_busy.size() ? next_busy[at] : 0;
  }
  void IndexBusyFrames() {
    next_busy.assign(frames.size() + 1, 0);
    for (size_t f = frames.size(); f-- > 0;) {
      const Frame& next = frames[f];  // frame f + 1
      const bool busy = !next.commands.empty() || !next.actions.empty();
      next_busy[f] = busy ? static_cast<int>(f + 1) : next_busy[f + 1];
    }
  }
  std::vector<int> next_busy;  // NextBusyFrame(f) for f = 0 .. frames.size()
};

struct ButtonRecord {
  uint8_t states = 0;  // ButtonStateBit flags: the states it draws in, the hit area
  uint16_t character = 0;
  uint16_t depth = 0;
  Matrix matrix;
  ColorTransform cx;
};

struct ButtonAction {
  uint16_t conditions = 0;
  std::vector<uint8_t> actions;
};

struct Button {
  bool track_as_menu = false;
  std::vector<ButtonRecord> records;  // by rising depth
  std::vector<ButtonAction> actions;
};

// A JPEG image: its size is known at reading, its pixels are decoded when first drawn (and
// again after the engine has let go of them).
struct JpegImage {
  std::shared_ptr<Bitmap> bitmap;  // width and height set; pixels empty until decoded
  std::vector<uint8_t> tables;     // the shared JPEGTables stream (may be empty)
  std::vector<uint8_t> data;       // the image's own stream
  bool decoded = false;
  bool failed = false;
};

enum class CharacterKind : uint8_t { None, Shape, Morph, Sprite, Font, Text, Button, Bitmap };

struct Character {
  CharacterKind kind = CharacterKind::None;
  uint16_t id = 0;
  std::shared_ptr<const Shape> shape;
  std::shared_ptr<const MorphShape> morph;
  std::shared_ptr<const Timeline> sprite;
  std::shared_ptr<Font> font;
  std::shared_ptr<const Text> text;
  std::shared_ptr<const Button> button;
  std::shared_ptr<JpegImage> image;
  // Shapes and morphs: the images their fills use (decoded before drawing).
  std::vector<std::shared_ptr<JpegImage>> images;
  Rect bounds;      // the character's own bounds, twips
  int nesting = 0;  // sprites: how deep sprites nest inside it, itself included
};

struct Movie {
  uint8_t version = 0;
  Rect stage;
  double frame_rate = 12;
  RGBA background{255, 255, 255, 255};
  Timeline main;
  std::vector<Character> dictionary;  // indexed by id; kind None where undefined
  size_t model_bytes = 0;  // what the reader's records take, as counted against their budget

  const Character* Find(uint16_t id) const {
    if (id >= dictionary.size() || dictionary[id].kind == CharacterKind::None) return nullptr;
    return &dictionary[id];
  }
};

// Reads a whole movie. Throws MovieError naming the tag and byte offset of a fault.
Movie ReadMovie(std::span<const uint8_t> bytes);

// Decodes `image` if it has not been decoded yet. False when the image cannot be decoded (its
// bitmap then stays transparent); `error` receives why.
// `reuse`, when given, is a buffer it may take the memory of.
bool DecodeJpeg(JpegImage& image, std::string* error, std::vector<uint32_t>* reuse = nullptr);

// The scans of a JPEG stream, each a pass of decoding over the whole picture.
int JpegScans(std::span<const uint8_t> stream);
// Reads a JPEG stream's dimensions (after the tables stream, if any). Throws MovieError-free:
// returns false when the stream has no readable frame header.
bool ProbeJpeg(std::span<const uint8_t> tables, std::span<const uint8_t> data, int& width,
               int& height, std::string* error);

// Walks one list of action records: each is an opcode, and from 0x80 up a 16-bit length and
// that many bytes; 0 ends the list. Returns the bytes up to and including the end code.
// Throws MovieError through `what` when a length runs past the data.
std::span<const uint8_t> CheckActionList(std::span<const uint8_t> data, size_t base,
                                         const std::string& what);

}  // namespace ws::player::format
