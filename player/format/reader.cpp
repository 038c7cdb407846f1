// The movie reader: header, tags, and the records inside them.
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <unordered_set>

#include "player/budgets.h"
#include "player/format/bytes.h"
#include "player/format/movie.h"

namespace ws::player::format {
namespace {

// Turns a movie file's bytes into a Movie: unpacks the body if it is compressed, reads the header,
// then walks the tags and files their records into the dictionary and the timelines' frames.
// Reader holds the state that the tag readers share: the dictionary, the JPEG tables, the sprite
// being read and the bytes charged so far. Read starts ReadTags on the main timeline; ReadTags
// sorts the tags into frame changes, definitions and tags to skip, and ReadSprite calls it again
// for a sprite's own tags. Definitions look up the characters defined so far, so the order of the
// tags matters. Faults are reported by exceptions that end the reading.
const char* TagName(Tag code) {
  switch (code) {
    case Tag::End:
      return "End";
    case Tag::ShowFrame:
      return "ShowFrame";
    case Tag::DefineShape:
      return "DefineShape";
    case Tag::PlaceObject:
      return "PlaceObject";
    case Tag::RemoveObject:
      return "RemoveObject";
    case Tag::DefineBits:
      return "DefineBits";
    case Tag::DefineButton:
      return "DefineButton";
    case Tag::JPEGTables:
      return "JPEGTables";
    case Tag::SetBackgroundColor:
      return "SetBackgroundColor";
    case Tag::DefineFont:
      return "DefineFont";
    case Tag::DefineText:
      return "DefineText";
    case Tag::DoAction:
      return "DoAction";
    case Tag::DefineFontInfo:
      return "DefineFontInfo";
    case Tag::DefineBitsJPEG2:
      return "DefineBitsJPEG2";
    case Tag::DefineShape2:
      return "DefineShape2";
    case Tag::PlaceObject2:
      return "PlaceObject2";
    case Tag::RemoveObject2:
      return "RemoveObject2";
    case Tag::DefineShape3:
      return "DefineShape3";
    case Tag::DefineText2:
      return "DefineText2";
    case Tag::DefineButton2:
      return "DefineButton2";
    case Tag::DefineSprite:
      return "DefineSprite";
    case Tag::FrameLabel:
      return "FrameLabel";
    case Tag::DefineMorphShape:
      return "DefineMorphShape";
    default:
      return nullptr;
  }
}

// A code without a name is shown by number: code 777 at offset 40 gives "tag 777 (tag at byte
// 40)". ReadTagHeader relies on the closing parenthesis being the last character when it adds the
// sprite's id.
std::string TagLabel(Tag code, size_t offset) {
  const char* name = TagName(code);
  std::string s = name ? name : "tag " + std::to_string(static_cast<unsigned>(code));
  return s + " (tag at byte " + std::to_string(offset) + ")";
}

// "64 MiB" for budgets that are whole mebibytes, else the byte count.
std::string Size(size_t bytes) {
  if (bytes % (size_t{1} << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
  return std::to_string(bytes) + " bytes";
}

// A tag's header: its code, the length of its body and where that starts, and its name and
// place for messages.
struct TagHeader {
  Tag code = Tag::End;
  size_t length = 0;
  // Counted from the start of the movie, its 8-byte header included, and not from the start of the
  // enclosing reader's data. The ByteReader made for the body takes it as its base for messages.
  size_t body_at = 0;
  std::string label;
};

// Style tables and edges of one shape record list.
struct EdgeSink {
  // Must point to a list, since ReadRecords appends to it without a test. `fills` and `lines` go
  // together: StyleIndex tests only `fills`, and a new-styles record writes through both.
  std::vector<Edge>* edges = nullptr;
  std::vector<FillStyle>* fills = nullptr;  // null: styles are not read (morph end, glyphs)
  std::vector<LineStyle>* lines = nullptr;
};

// Where a walk through shape records stands: the pen, the styles in use, and the section of
// the style tables that the records' indices count from.
struct RecordWalk {
  // Widths of the style indices in style-change records, from 4-bit fields and so 0 to 15. A
  // new-styles record replaces both.
  unsigned fill_bits = 0, line_bits = 0;
  // How many styles the tables held before the current section; 0 until a new-styles record starts
  // another one.
  size_t fill_base = 0, line_base = 0;
  size_t fill_count = 0, line_count = 0;
  double x = 0, y = 0;
  // Positions in the whole table counted from 1, with 0 for none: 5 means the element at index 4.
  // They are copied into the edges that follow until a record changes them.
  uint16_t fill0 = 0, fill1 = 0, line = 0;
};

// Reads one movie and is then spent, because Read moves the result out. The input is viewed and
// not copied, so the caller's buffer has to live until Read returns.
class Reader {
 public:
  explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  Movie Read();

 private:
  void ReadTags(ByteReader& r, Timeline& tl, bool in_sprite);
  TagHeader ReadTagHeader(ByteReader& r, bool in_sprite) const;
  // A tag that changes the frame being gathered (placements, scripts, labels) into `frame` of
  // `tl`; false for any other tag.
  bool ReadControlTag(Tag code, ByteReader& t, Timeline& tl, Frame& frame);
  PlaceCommand ReadPlaceObject(ByteReader& t);
  PlaceCommand ReadPlaceObject2(ByteReader& t);
  PlaceCommand ReadRemoveObject(ByteReader& t, Tag code);
  void ReadDefinition(Tag code, ByteReader& r);
  // A tag the reader passes over, charged to the budget of its records.
  void Skip(const ByteReader& t);

  Character& Define(ByteReader& r, uint16_t id, CharacterKind kind);
  const Character& Need(ByteReader& r, uint16_t id) const;
  void CheckPlaceable(ByteReader& r, uint16_t id);

  void ReadShape(ByteReader& r, int version);
  void ReadMorph(ByteReader& r);
  void ReadFont(ByteReader& r);
  void ReadFontInfo(ByteReader& r);
  void ReadText(ByteReader& r, int version);
  void ReadButton(ByteReader& r, int version);
  void ReadButtonRecords(ByteReader& r, int version, Button& button);  // sorted by depth
  // The bounds of every state's drawing (the hit area is not drawn).
  Rect DrawnBounds(const Button& button) const;
  void ReadBits(ByteReader& r, bool own_tables);
  void ReadSprite(ByteReader& r);

  FillStyle ReadFillStyle(ByteReader& r, int version, Character& ch);
  MorphFillStyle ReadMorphFillStyle(ByteReader& r, Character& ch);
  void ReadStyles(ByteReader& r, int version, std::vector<FillStyle>& fills,
                  std::vector<LineStyle>& lines, Character& ch);
  // Reads shape records up to the end record. Style indices count from the current section of
  // the tables; a new-styles record appends to the tables and starts a new section.
  void ReadRecords(ByteReader& r, int version, EdgeSink sink, Character* ch);
  // One style-change record (after its edge flag); false for the end record.
  bool ReadStyleChange(ByteReader& r, int version, EdgeSink sink, Character* ch, RecordWalk& w);
  std::shared_ptr<const Bitmap> BitmapFor(uint16_t id, Character& ch);
  // Counts `bytes` of records against the model's budget; refuses the movie past it.
  void Charge(const ByteReader& r, size_t bytes);

  std::span<const uint8_t> bytes_;
  Movie movie_;
  // Replaced by a later JPEGTables tag. ReadBits copies it into the images that need it, so an
  // image keeps the tables that were in force when it was defined.
  std::vector<uint8_t> jpeg_tables_;
  // Starts at 1, which leaves PlaceCommand's default of 0 for a command without a number. One
  // counter serves the main timeline and the sprites, so numbers do not repeat between timelines.
  uint32_t next_serial_ = 1;
  // It is -1 on the main timeline. No 16-bit id equals that, so the self test in CheckPlaceable
  // cannot match there.
  int sprite_id_ = -1;      // the sprite whose tags are being read
  // Cleared by ReadSprite, raised by CheckPlaceable while the sprite's tags are read, and read
  // back by ReadSprite afterwards.
  int sprite_nesting_ = 0;  // deepest chain of sprites that it places
  size_t model_bytes_ = 0;  // what the records built so far take
  // The images that the character being read already lists.
  const Character* images_of_ = nullptr;
  std::unordered_set<const JpegImage*> images_seen_;
};

// The total only grows during a reading. Where a size is known beforehand, callers charge before
// they allocate, so a small tag that claims a huge count is refused before its memory is taken.
// `r` only supplies the place for the message.
void Reader::Charge(const ByteReader& r, size_t bytes) {
  model_bytes_ += bytes;
  if (model_bytes_ > budget::kModelBytes) {
    r.Fail("the movie's records pass their budget of " + Size(budget::kModelBytes) +
           " (records take far more memory than the bytes they are read from)");
  }
}

// Enters the character before its records are read, so a definition that names its own id finds
// itself with its kind already set: a button record naming its own button is refused as a button.
// The returned reference holds until another call grows the dictionary.
Character& Reader::Define(ByteReader& r, uint16_t id, CharacterKind kind) {
  if (id >= movie_.dictionary.size()) {
    // The dictionary is indexed by id, so a sparse id pays for the gap it leaves: with 10 entries
    // present, id 500 charges 491 more. The charge precedes the resize so that excessive growth is
    // refused and not carried out.
    Charge(r, (size_t{id} + 1 - movie_.dictionary.size()) * sizeof(Character));
    movie_.dictionary.resize(size_t{id} + 1);
  }
  Character& ch = movie_.dictionary[id];
  if (ch.kind != CharacterKind::None)
    r.Fail("character " + std::to_string(id) + " is defined twice");
  ch.kind = kind;
  ch.id = id;
  return ch;
}

const Character& Reader::Need(ByteReader& r, uint16_t id) const {
  const Character* ch = movie_.Find(id);
  if (!ch) r.Fail("character " + std::to_string(id) + " is not defined");
  return *ch;
}

// Need accepts only ids defined earlier, so a sprite cannot place one that comes later. The sprite
// being read is itself already in the dictionary, put there by Define, and would pass that lookup;
// hence the separate self test before it.
void Reader::CheckPlaceable(ByteReader& r, uint16_t id) {
  if (static_cast<int>(id) == sprite_id_) r.Fail("sprite " + std::to_string(id) + " places itself");
  const Character& ch = Need(r, id);
  if (ch.kind == CharacterKind::Font)
    r.Fail("character " + std::to_string(id) + " is a font and cannot be placed");
  // Kinds other than sprites keep a nesting of 0. Placing a sprite of nesting 2 raises this value
  // to 2, and ReadSprite then stores 3 for the sprite being read.
  if (sprite_id_ >= 0) sprite_nesting_ = std::max(sprite_nesting_, ch.nesting);
}

// An id that is undefined or not an image gives a null bitmap and does not refuse the movie. The
// bitmap returned is the image's own shared object, whose size is set but whose pixels may not be
// decoded yet; that is why the image is also listed in the character.
std::shared_ptr<const Bitmap> Reader::BitmapFor(uint16_t id, Character& ch) {
  const Character* img = movie_.Find(id);
  if (!img || img->kind != CharacterKind::Bitmap) return nullptr;  // 0xFFFF: no image
  if (images_of_ != &ch) {
    images_of_ = &ch;
    images_seen_.clear();
    for (const auto& i : ch.images) images_seen_.insert(i.get());
  }
  // The insert reports whether the image was new to the set, so several fills that use one image
  // list it once. The set spares a search through the list for each fill.
  if (images_seen_.insert(img->image.get()).second) ch.images.push_back(img->image);
  return img->image->bitmap;
}

FillStyle Reader::ReadFillStyle(ByteReader& r, int version, Character& ch) {
  FillStyle f;
  const uint8_t type = r.U8();
  switch (type) {
    case 0x00:
      f.kind = FillKind::Solid;
      f.color = version >= 3 ? r.ReadRGBA() : r.ReadRGB();
      break;
    case 0x10:
    case 0x12: {
      f.kind = type == 0x10 ? FillKind::LinearGradient : FillKind::RadialGradient;
      f.matrix = r.ReadMatrix();
      // The count sits in the low four bits, so a gradient has 1 to 15 stops; the upper bits are
      // dropped.
      const unsigned count = r.U8() & 0x0F;
      if (count == 0) r.Fail("gradient without stops");
      for (unsigned i = 0; i < count; ++i) {
        GradientStop s;
        s.ratio = r.U8();
        s.color = version >= 3 ? r.ReadRGBA() : r.ReadRGB();
        f.stops.push_back(s);
      }
      break;
    }
    case 0x40:
    case 0x41:
    case 0x42:
    case 0x43: {
      f.kind = FillKind::Bitmap;
      const uint16_t id = r.U16();
      f.matrix = r.ReadMatrix();
      f.bitmap = BitmapFor(id, ch);
      // The low bit turns repeating off and the next one turns smoothing off: 0x40 repeats
      // smoothly, 0x41 is smooth without repeating, 0x42 repeats unsmoothed, and 0x43 does
      // neither.
      f.bitmap_repeat = (type & 1) == 0;
      f.bitmap_smooth = type < 0x42;
      break;
    }
    default: {
      char buf[8];
      std::snprintf(buf, sizeof buf, "0x%02x", type);
      r.Fail(std::string("unknown fill style type ") + buf);
    }
  }
  return f;
}

void Reader::ReadStyles(ByteReader& r, int version, std::vector<FillStyle>& fills,
                        std::vector<LineStyle>& lines, Character& ch) {
  size_t n = r.U8();
  // From version 2 on, 255 announces a 16-bit count. In version 1 it is the count itself, and
  // reading two more bytes would shift everything after it.
  if (n == 0xFF && version >= 2) n = r.U16();
  // Each fill style takes at least 4 bytes (solid RGB); refuse counts the data cannot hold.
  if (n * 4 > r.Remaining()) r.Fail(std::to_string(n) + " fill styles cannot fit in the tag");
  // The styles are charged for the full count before the loop. How many stops a gradient has is
  // known only once it is read, so those are added style by style.
  Charge(r, n * sizeof(FillStyle));
  for (size_t i = 0; i < n; ++i) {
    fills.push_back(ReadFillStyle(r, version, ch));
    Charge(r, fills.back().stops.size() * sizeof(GradientStop));
  }
  n = r.U8();
  if (n == 0xFF && version >= 2) n = r.U16();
  // A line style is two bytes of width and at least three of colour.
  if (n * 5 > r.Remaining()) r.Fail(std::to_string(n) + " line styles cannot fit in the tag");
  Charge(r, n * sizeof(LineStyle));
  for (size_t i = 0; i < n; ++i) {
    LineStyle l;
    l.width = r.U16();
    l.color = version >= 3 ? r.ReadRGBA() : r.ReadRGB();
    lines.push_back(l);
  }
}

// Style index `raw` of a style-change record as an index into the whole table: 0 stays "none";
// others are offsets from `base`, at most `count`. Unchanged when the styles are not tracked.
uint16_t StyleIndex(const ByteReader& r, const EdgeSink& sink, uint32_t raw, size_t base,
                    size_t count, const char* kind) {
  // For a section that starts after 3 styles and holds 4, index 2 becomes 5, while index 5 is
  // refused even if the whole table is longer.
  if (raw == 0) return 0;
  if (!sink.fills) return static_cast<uint16_t>(raw);  // styles not tracked here
  if (raw > count) {
    r.Fail(std::string(kind) + " style index " + std::to_string(raw) + " is beyond the " +
           std::to_string(count) + " defined");
  }
  const size_t v = base + raw;
  // Edges store the index in 16 bits. Many new-styles records can grow the table past that, and
  // the cast below would then wrap to another style.
  if (v > 0xFFFF) r.Fail("too many styles in one shape");
  return static_cast<uint16_t>(v);
}

// One edge record (after its edge flag) from the pen position on; moves the pen to its end.
Edge ReadEdge(ByteReader& r, RecordWalk& w) {
  const bool straight = r.Flag();
  // The 4-bit field holds the width less two, so a delta takes 2 to 17 bits.
  const unsigned n = r.UBits(4) + 2;
  Edge e;
  // The pen stays in double and is rounded to float only in the stored edge, so rounding errors do
  // not add up along the outline.
  e.x0 = static_cast<float>(w.x);
  e.y0 = static_cast<float>(w.y);
  e.fill0 = w.fill0;
  e.fill1 = w.fill1;
  e.line = w.line;
  if (straight) {
    double dx = 0, dy = 0;
    // A set flag means that both deltas are present. Otherwise a second flag chooses a vertical
    // move when set and a horizontal one when clear, and the other delta stays 0.
    if (r.Flag()) {
      dx = r.SBits(n);
      dy = r.SBits(n);
    } else if (r.Flag()) {
      dy = r.SBits(n);
    } else {
      dx = r.SBits(n);
    }
    w.x += dx;
    w.y += dy;
    e.curved = false;
    // A straight edge gets its midpoint as control point, so ReadMorph can mark it curved without
    // changing its course. An edge from x 10 to 30 gets 20.
    e.cx = static_cast<float>((e.x0 + w.x) / 2);
    e.cy = static_cast<float>((e.y0 + w.y) / 2);
  } else {
    // The control point is relative to the pen, and the end point is relative to the control
    // point. From x 100, deltas of 20 and 30 give a control point at 120 and an end at 150. The
    // reads must stay in this order, as they consume the bits one after another.
    const double cx = w.x + r.SBits(n);
    const double cy = w.y + r.SBits(n);
    w.x = cx + r.SBits(n);
    w.y = cy + r.SBits(n);
    e.curved = true;
    e.cx = static_cast<float>(cx);
    e.cy = static_cast<float>(cy);
  }
  e.x1 = static_cast<float>(w.x);
  e.y1 = static_cast<float>(w.y);
  return e;
}

bool Reader::ReadStyleChange(ByteReader& r, int version, EdgeSink sink, Character* ch,
                             RecordWalk& w) {
  const bool new_styles = r.Flag();
  const bool has_line = r.Flag();
  const bool has_fill1 = r.Flag();
  const bool has_fill0 = r.Flag();
  const bool has_move = r.Flag();
  // Five clear flags are the end record, so a real style change has at least one flag set.
  if (!new_styles && !has_line && !has_fill1 && !has_fill0 && !has_move) return false;  // end
  if (has_move) {
    const unsigned n = r.UBits(5);
    // A move sets the pen to an absolute position, unlike the deltas of ReadEdge. It adds no edge.
    w.x = r.SBits(n);
    w.y = r.SBits(n);
  }
  // The indices stand before the new tables in the record and have the old widths, yet they count
  // within the new section. They are therefore kept raw here and resolved by StyleIndex only after
  // the tables have been read.
  uint32_t raw_fill0 = 0, raw_fill1 = 0, raw_line = 0;
  if (has_fill0) raw_fill0 = r.UBits(w.fill_bits);
  if (has_fill1) raw_fill1 = r.UBits(w.fill_bits);
  if (has_line) raw_line = r.UBits(w.line_bits);
  if (new_styles) {
    if (version < 2 || !sink.fills || !ch) r.Fail("new styles are not allowed here");
    // The table sizes before the append become the bases of the new section. With 3 fills present
    // and 2 added, the base is 3 and the count 2, so raw index 1 selects style 4 and raw index 3
    // is refused.
    w.fill_base = sink.fills->size();
    w.line_base = sink.lines->size();
    ReadStyles(r, version, *sink.fills, *sink.lines, *ch);
    w.fill_count = sink.fills->size() - w.fill_base;
    w.line_count = sink.lines->size() - w.line_base;
    w.fill_bits = r.UBits(4);
    w.line_bits = r.UBits(4);
    // The new section starts with no style in use. Clearing must come before the three assignments
    // below, which put in the indices given by this same record.
    w.fill0 = w.fill1 = w.line = 0;
  }
  if (has_fill0) w.fill0 = StyleIndex(r, sink, raw_fill0, w.fill_base, w.fill_count, "fill");
  if (has_fill1) w.fill1 = StyleIndex(r, sink, raw_fill1, w.fill_base, w.fill_count, "fill");
  if (has_line) w.line = StyleIndex(r, sink, raw_line, w.line_base, w.line_count, "line");
  return true;
}

// A set flag bit starts an edge and a clear one a style change, until the end record. Styles
// already in the sink's tables form the first section, so a caller must fill the tables before the
// call. Aligning before and after keeps the bit-packed records between whole bytes.
void Reader::ReadRecords(ByteReader& r, int version, EdgeSink sink, Character* ch) {
  r.Align();
  RecordWalk w;
  w.fill_bits = r.UBits(4);
  w.line_bits = r.UBits(4);
  w.fill_count = sink.fills ? sink.fills->size() : 0;
  w.line_count = sink.lines ? sink.lines->size() : 0;
  for (;;) {
    if (r.Flag()) {
      Charge(r, sizeof(Edge));
      sink.edges->push_back(ReadEdge(r, w));
    } else if (!ReadStyleChange(r, version, sink, ch, w)) {
      break;
    }
  }
  r.Align();
}

// Whole twips for bounds, clamped so that damaged coordinates cannot overflow.
int32_t Twips(double v) {
  // Written as a negated comparison so that a NaN, which fails every ordered comparison, also
  // lands here and never reaches the cast.
  if (!(v > -1e9)) return -1000000000;
  if (v > 1e9) return 1000000000;
  return static_cast<int32_t>(v);
}

// Control points are included because a curve stays within the hull of its three points. The box
// can thus be larger than the curve: ends at (0,0) and (10,0) with a control point at (5,8) give a
// height of 8, though the curve reaches only 4. Without edges the result is a default Rect.
Rect EdgeBounds(const std::vector<Edge>& edges) {
  if (edges.empty()) return {};
  double x0 = edges[0].x0, x1 = x0, y0 = edges[0].y0, y1 = y0;
  auto add = [&](double x, double y) {
    x0 = std::min(x0, x);
    x1 = std::max(x1, x);
    y0 = std::min(y0, y);
    y1 = std::max(y1, y);
  };
  for (const Edge& e : edges) {
    add(e.x0, e.y0);
    add(e.x1, e.y1);
    if (e.curved) add(e.cx, e.cy);
  }
  // The sides go in the order xmin, xmax, ymin, ymax. Lower sides are rounded down and upper ones
  // up, so whole twips still enclose the outline.
  return {Twips(std::floor(x0)), Twips(std::ceil(x1)), Twips(std::floor(y0)), Twips(std::ceil(y1))};
}

// The style tables come before the records, whose indices are checked against the table sizes.
// Version 2 allows 16-bit style counts and new-styles records; version 3 also reads colours with
// alpha. The bounds are taken as declared and not computed from the edges.
void Reader::ReadShape(ByteReader& r, int version) {
  const uint16_t id = r.U16();
  Character& ch = Define(r, id, CharacterKind::Shape);
  Charge(r, sizeof(Shape));
  auto shape = std::make_shared<Shape>();
  shape->bounds = r.ReadRect();
  ReadStyles(r, version, shape->fills, shape->lines, ch);
  ReadRecords(r, version, {&shape->edges, &shape->fills, &shape->lines}, &ch);
  ch.bounds = shape->bounds;
  ch.shape = std::move(shape);
}

// Follows ReadFillStyle's types, but with a start and an end value for each property and with
// alpha in all colours. Start and end stops alternate in the data, so both lists come out equally
// long and pair up by index.
MorphFillStyle Reader::ReadMorphFillStyle(ByteReader& r, Character& ch) {
  MorphFillStyle f;
  const uint8_t type = r.U8();
  if (type == 0x00) {
    f.kind = FillKind::Solid;
    f.start_color = r.ReadRGBA();
    f.end_color = r.ReadRGBA();
  } else if (type == 0x10 || type == 0x12) {
    f.kind = type == 0x10 ? FillKind::LinearGradient : FillKind::RadialGradient;
    f.start_matrix = r.ReadMatrix();
    f.end_matrix = r.ReadMatrix();
    const unsigned count = r.U8() & 0x0F;
    if (count == 0) r.Fail("gradient without stops");
    for (unsigned k = 0; k < count; ++k) {
      GradientStop s, e;
      s.ratio = r.U8();
      s.color = r.ReadRGBA();
      e.ratio = r.U8();
      e.color = r.ReadRGBA();
      f.start_stops.push_back(s);
      f.end_stops.push_back(e);
    }
  } else if (type >= 0x40 && type <= 0x43) {
    f.kind = FillKind::Bitmap;
    const uint16_t bid = r.U16();
    f.start_matrix = r.ReadMatrix();
    f.end_matrix = r.ReadMatrix();
    f.bitmap = BitmapFor(bid, ch);
    f.bitmap_repeat = (type & 1) == 0;
    f.bitmap_smooth = type < 0x42;
  } else {
    r.Fail("unknown morph fill style type " + std::to_string(type));
  }
  return f;
}

void Reader::ReadMorph(ByteReader& r) {
  const uint16_t id = r.U16();
  Character& ch = Define(r, id, CharacterKind::Morph);
  Charge(r, sizeof(MorphShape));
  auto morph = std::make_shared<MorphShape>();
  morph->start_bounds = r.ReadRect();
  morph->end_bounds = r.ReadRect();
  const uint32_t offset = r.U32();
  // The offset counts from the byte after its own field: a field at bytes 20 to 23 with the value
  // 100 gives 124. The position is not used before the test below has shown that it lies within
  // the tag.
  const size_t end_at = r.Pos() + offset;
  if (offset > r.Remaining())
    r.Fail("end edges offset " + std::to_string(offset) + " runs past the tag");
  size_t n = r.U8();
  if (n == 0xFF) n = r.U16();
  if (n * 9 > r.Remaining()) r.Fail(std::to_string(n) + " morph fill styles cannot fit in the tag");
  Charge(r, n * (sizeof(MorphFillStyle) + sizeof(FillStyle)));
  for (size_t i = 0; i < n; ++i) {
    morph->fills.push_back(ReadMorphFillStyle(r, ch));
    Charge(r, 2 * morph->fills.back().start_stops.size() * sizeof(GradientStop));
  }
  n = r.U8();
  if (n == 0xFF) n = r.U16();
  // A morph line style takes exactly 12 bytes: two widths of 2 bytes and two RGBA colours of 4.
  if (n * 12 > r.Remaining())
    r.Fail(std::to_string(n) + " morph line styles cannot fit in the tag");
  Charge(r, n * (sizeof(MorphLineStyle) + sizeof(LineStyle)));
  for (size_t i = 0; i < n; ++i) {
    MorphLineStyle l;
    l.start_width = r.U16();
    l.end_width = r.U16();
    l.start_color = r.ReadRGBA();
    l.end_color = r.ReadRGBA();
    morph->lines.push_back(l);
  }
  // Start edges: their style indices go straight into the morph's tables.
  {
    // These blank tables only lend their sizes to the index check: with 3 morph fills, index 3
    // passes and 4 is refused. Passing version 1 rules out new-styles records, so the tables
    // cannot grow past the morph's own.
    std::vector<FillStyle> fills(morph->fills.size());
    std::vector<LineStyle> lines(morph->lines.size());
    ReadRecords(r, 1, {&morph->start_edges, &fills, &lines}, &ch);
  }
  // Start edges that end before the offset are accepted, and the bytes between are passed over.
  // Only an overlap is refused.
  if (r.Pos() > end_at) r.Fail("start edges run past the end edges offset");
  // `r.Offset() - r.Pos()` is where the tag's data starts in the movie, so adding `end_at` makes
  // this reader report movie offsets too. ReadFont and ReadButtonActions build their inner readers
  // the same way.
  ByteReader end(r.Data().subspan(end_at), r.Offset() - r.Pos() + end_at, r.What());
  // Without tables StyleIndex hands the raw indices back unchecked. That does no harm here, as the
  // loop below overwrites them with those of the start edges.
  ReadRecords(end, 1, {&morph->end_edges, nullptr, nullptr}, nullptr);
  Charge(r, morph->start_edges.size() * sizeof(Edge));  // drawn, a morph is a shape of them
  // Edges of the two outlines are paired by index, so unequal counts would leave some without a
  // partner, and the loop below would index past the shorter list.
  if (morph->start_edges.size() != morph->end_edges.size()) {
    r.Fail("start outline has " + std::to_string(morph->start_edges.size()) +
           " edges, end outline " + std::to_string(morph->end_edges.size()));
  }
  for (size_t i = 0; i < morph->start_edges.size(); ++i) {
    Edge& s = morph->start_edges[i];
    Edge& e = morph->end_edges[i];
    // A pair must be of one type to be blended. If only one of the two is curved, the straight one
    // becomes a curve as well.
    if (s.curved != e.curved) s.curved = e.curved = true;  // control points sit at the middles
    e.fill0 = s.fill0;
    e.fill1 = s.fill1;
    e.line = s.line;
  }
  ch.bounds = morph->start_bounds;
  // The box takes in both the start and the end bounds.
  ch.bounds.xmin = std::min(ch.bounds.xmin, morph->end_bounds.xmin);
  ch.bounds.ymin = std::min(ch.bounds.ymin, morph->end_bounds.ymin);
  ch.bounds.xmax = std::max(ch.bounds.xmax, morph->end_bounds.xmax);
  ch.bounds.ymax = std::max(ch.bounds.ymax, morph->end_bounds.ymax);
  ch.morph = std::move(morph);
}

void Reader::ReadFont(ByteReader& r) {
  const uint16_t id = r.U16();
  Character& ch = Define(r, id, CharacterKind::Font);
  auto font = std::make_shared<Font>();
  // A tag that ends after the id defines a font without glyphs.
  if (!r.AtEnd()) {
    const size_t table_at = r.Pos();
    const size_t first = r.U16();
    // The first offset points just past the offset table and so gives the table's size: with 2
    // bytes an entry, 6 means 3 glyphs. An odd value or 0 cannot be such a size.
    if (first % 2 != 0 || first == 0)
      r.Fail("glyph offset table has odd size " + std::to_string(first));
    const size_t count = first / 2;
    // Two bytes are added back because the table's first entry has already been read.
    if (first > r.Remaining() + 2) r.Fail(std::to_string(count) + " glyphs cannot fit in the tag");
    std::vector<size_t> offsets{first};
    for (size_t i = 1; i < count; ++i) offsets.push_back(r.U16());
    const size_t tag_size = r.Data().size();
    for (size_t i = 0; i < count; ++i) {
      const size_t begin = table_at + offsets[i];
      // A glyph runs up to the next one's offset, and the last to the end of the tag. The test
      // below refuses offsets that fall back, which would otherwise make the length `end - begin`
      // wrap around.
      const size_t end = i + 1 < count ? table_at + offsets[i + 1] : tag_size;
      if (begin > end || end > tag_size) {
        r.Fail("glyph " + std::to_string(i) + " offset " + std::to_string(offsets[i]) +
               " lies outside the tag");
      }
      ByteReader g(r.Data().subspan(begin, end - begin), r.Offset() - r.Pos() + begin, r.What());
      Charge(r, sizeof(Shape) + sizeof(FillStyle));
      Shape shape;
      FillStyle ink;  // the text's colour replaces it when drawn
      shape.fills.push_back(ink);
      std::vector<LineStyle> no_lines;
      // A table of one fill lets glyph records use fill index 0 or 1, and the empty line table
      // leaves only line index 0. These are throwaway tables; the glyph's real fill is the one
      // pushed above.
      std::vector<FillStyle> one_fill(1);
      ReadRecords(g, 1, {&shape.edges, &one_fill, &no_lines}, &ch);
      shape.bounds = EdgeBounds(shape.edges);
      font->glyphs.push_back(std::move(shape));
    }
  }
  ch.font = std::move(font);
}

// Completes a font defined earlier by adding its name, flags and one character code per glyph, in
// glyph order. The font object is changed in place, so text runs that already share it see the
// codes. A second tag for the same font replaces them.
void Reader::ReadFontInfo(ByteReader& r) {
  const uint16_t id = r.U16();
  const Character& ch = Need(r, id);
  if (ch.kind != CharacterKind::Font) r.Fail("character " + std::to_string(id) + " is not a font");
  Font& font = *ch.font;
  font.name = r.FixedString(r.U8());
  font.flags = r.U8();
  // Bit 0 chooses 16-bit codes instead of 8-bit ones for the whole list.
  const bool wide = font.flags & 1;
  font.codes.clear();
  Charge(r, font.glyphs.size() * sizeof(uint16_t));
  for (size_t i = 0; i < font.glyphs.size(); ++i) font.codes.push_back(wide ? r.U16() : r.U8());
}

void Reader::ReadText(ByteReader& r, int version) {
  const uint16_t id = r.U16();
  Character& ch = Define(r, id, CharacterKind::Text);
  Charge(r, sizeof(Text));
  auto text = std::make_shared<Text>();
  text->bounds = r.ReadRect();
  text->matrix = r.ReadMatrix();
  const unsigned glyph_bits = r.U8();
  const unsigned advance_bits = r.U8();
  // Both widths come from a full byte, so they could be as large as 255, while the values are read
  // into 32-bit integers.
  if (glyph_bits > 32 || advance_bits > 32) r.Fail("glyph or advance field wider than 32 bits");
  std::shared_ptr<const Font> font;
  uint16_t font_id = 0;
  RGBA color;
  // Font, colour, position and height live outside the loop because a record states only what
  // changes. A run without an x of its own goes on where the last glyph's advance left off.
  float x = 0, y = 0, height = 240;
  for (;;) {
    const uint8_t flags = r.U8();
    if (flags == 0) break;
    if (!(flags & 0x80)) r.Fail("text record without its type bit");
    if (flags & 0x08) {
      font_id = r.U16();
      const Character& fc = Need(r, font_id);
      if (fc.kind != CharacterKind::Font)
        r.Fail("character " + std::to_string(font_id) + " is not a font");
      font = fc.font;
    }
    if (flags & 0x04) color = version >= 2 ? r.ReadRGBA() : r.ReadRGB();
    if (flags & 0x01) x = r.S16();
    if (flags & 0x02) y = r.S16();
    // The height shares its flag with the font but is stored after the position, so it cannot be
    // read together with the font id above.
    if (flags & 0x08) height = r.U16();
    TextRun run;
    run.font_id = font_id;
    run.font = font;
    run.color = color;
    run.x = x;
    run.y = y;
    run.height = height;
    const unsigned count = r.U8();
    Charge(r, sizeof(TextRun) + count * sizeof(TextGlyph));
    for (unsigned i = 0; i < count; ++i) {
      TextGlyph g;
      const uint32_t index = r.UBits(glyph_bits);
      g.advance = r.SBits(advance_bits);
      if (!font) r.Fail("glyphs before any font is chosen");
      // Checked here so that the bounds loop below can index the glyphs directly. The cast to 16
      // bits loses nothing: ReadFont takes the count from half of a 16-bit value, so it is at most
      // 32767.
      if (index >= font->glyphs.size()) {
        r.Fail("glyph " + std::to_string(index) + " is beyond the font's " +
               std::to_string(font->glyphs.size()));
      }
      g.index = static_cast<uint16_t>(index);
      x += static_cast<float>(g.advance);
      run.glyphs.push_back(g);
    }
    // Glyph entries are bit-packed, while the next record's flags start on a whole byte.
    r.Align();
    text->runs.push_back(std::move(run));
  }
  // Bounds from the glyph outlines, in the character's space (after the text matrix).
  BoundsBuilder box;
  // Repeats the advances from each run's start, as `x` above has already moved on. A run may have
  // no font, but then it has no glyphs either, so `run.font` is not touched.
  for (const TextRun& run : text->runs) {
    double gx = run.x;
    for (const TextGlyph& g : run.glyphs) {
      // 1024 glyph units make up the text height: at height 240, a glyph coordinate of 512 lands
      // at 120.
      const double s = run.height / 1024.0;
      box.Add(run.font->glyphs[g.index].bounds,
              Matrix::Concat(text->matrix, Matrix{s, 0, 0, s, gx, run.y}));
      gx += g.advance;
    }
  }
  // A text that adds nothing to the box keeps the bounds declared in its tag.
  ch.bounds = box.any ? Rect{Twips(std::floor(box.x0)), Twips(std::ceil(box.x1)),
                             Twips(std::floor(box.y0)), Twips(std::ceil(box.y1))}
                      : text->bounds;
  ch.text = std::move(text);
}

void Reader::ReadButtonRecords(ByteReader& r, int version, Button& button) {
  for (;;) {
    const uint8_t flags = r.U8();
    if (flags == 0) break;
    ButtonRecord rec;
    rec.states = flags & (kButtonUp | kButtonOver | kButtonDown | kButtonHitTest);
    rec.character = r.U16();
    // Need refuses an undefined id, which lets DrawnBounds index the dictionary without looking
    // again.
    const Character& target = Need(r, rec.character);
    if (target.kind == CharacterKind::Font || target.kind == CharacterKind::Button) {
      r.Fail("character " + std::to_string(rec.character) + " cannot be part of a button");
    }
    rec.depth = r.U16();
    rec.matrix = r.ReadMatrix();
    if (version >= 2) rec.cx = r.ReadCxform(true);
    Charge(r, sizeof(ButtonRecord));
    button.records.push_back(rec);
  }
  // The stable sort keeps records of equal depth in the order of the tag.
  std::stable_sort(button.records.begin(), button.records.end(),
                   [](const ButtonRecord& a, const ButtonRecord& b) { return a.depth < b.depth; });
}

// A first-version button has one action list, run on release; a second-version button has
// lists with their conditions from `actions_at` (0: none).
void ReadButtonActions(ByteReader& r, int version, size_t actions_at, Button& button) {
  const std::string what = std::string(r.What());
  if (version < 2) {
    ButtonAction a;
    a.conditions = kOverDownToOverUp;
    // Bytes after the end code are left out, since the checked list stops there.
    auto list = CheckActionList(r.Data().subspan(r.Pos()), r.Offset(), what);
    a.actions.assign(list.begin(), list.end());
    button.actions.push_back(std::move(a));
    return;
  }
  if (actions_at == 0) return;
  if (actions_at < r.Pos()) r.Fail("action offset points into the character records");
  size_t at = actions_at;
  for (;;) {
    // Each entry is a 16-bit size, 16-bit conditions and the actions. The size covers the whole
    // entry: 12 means 8 bytes of actions, with the next entry 12 bytes on. A size of 0 marks the
    // last entry, which may use the rest of the tag.
    ByteReader cr(r.Data().subspan(at), r.Offset() - r.Pos() + at, what);
    const uint16_t size = cr.U16();
    ButtonAction a;
    a.conditions = cr.U16();
    const size_t list_end = size == 0 ? cr.Data().size() : size;
    // A size below 4 would not cover the entry's own two fields, and `list_end - 4` would wrap
    // around. The test also makes `at` move forward on each pass, so the loop ends.
    if (size != 0 && (size < 4 || size > cr.Data().size())) {
      cr.Fail("action list size " + std::to_string(size) + " runs past the tag");
    }
    auto list = CheckActionList(cr.Data().subspan(4, list_end - 4), cr.Offset(), what);
    a.actions.assign(list.begin(), list.end());
    button.actions.push_back(std::move(a));
    if (size == 0) break;
    at += size;
  }
}

// Transforms all four corners of each record's bounds, since a rotation or mirroring can make any
// of them the outermost. Sprites are left out, as ReadSprite sets no bounds for them. Without a
// drawn record the result is a default Rect.
Rect Reader::DrawnBounds(const Button& button) const {
  bool any = false;
  Rect b;
  for (const ButtonRecord& rec : button.records) {
    if (!(rec.states & (kButtonUp | kButtonOver | kButtonDown))) continue;
    const Character& c = movie_.dictionary[rec.character];
    if (c.kind == CharacterKind::Sprite) continue;
    const Rect& cb = c.bounds;
    const Point ps[4] = {rec.matrix.Apply(cb.xmin, cb.ymin), rec.matrix.Apply(cb.xmax, cb.ymin),
                         rec.matrix.Apply(cb.xmin, cb.ymax), rec.matrix.Apply(cb.xmax, cb.ymax)};
    for (const Point& p : ps) {
      const int32_t x = Twips(p.x);
      const int32_t y = Twips(p.y);
      // The first corner starts the box, so that the origin is not drawn into it.
      if (!any) {
        b = {x, x, y, y};
        any = true;
      }
      b.xmin = std::min(b.xmin, x);
      // Twips drops the fraction, so the upper sides get one twip more: 10.7 becomes 10 and the
      // side 11. Its clamp at one thousand million leaves room for the addition.
      b.xmax = std::max(b.xmax, x + 1);
      b.ymin = std::min(b.ymin, y);
      b.ymax = std::max(b.ymax, y + 1);
    }
  }
  return b;
}

void Reader::ReadButton(ByteReader& r, int version) {
  const uint16_t id = r.U16();
  Character& ch = Define(r, id, CharacterKind::Button);
  auto button = std::make_shared<Button>();
  size_t actions_at = 0;
  if (version >= 2) {
    button->track_as_menu = r.U8() & 1;
    const size_t field_at = r.Pos();
    const uint16_t offset = r.U16();
    if (offset != 0) {
      // The offset counts from its own field, not from the start of the tag. The field stands at
      // position 3, after the id and the flag byte, so an offset of 20 gives position 23. A stored
      // 0 leaves `actions_at` at 0, meaning no actions.
      actions_at = field_at + offset;
      if (actions_at > r.Data().size())
        r.Fail("action offset " + std::to_string(offset) + " runs past the tag");
    }
  }
  // Records must be read first: ReadButtonActions continues from their end in version 1 and checks
  // its offset against it in version 2, and DrawnBounds needs the finished list.
  ReadButtonRecords(r, version, *button);
  ReadButtonActions(r, version, actions_at, *button);
  size_t action_bytes = sizeof(Button);
  for (const ButtonAction& a : button->actions) action_bytes += sizeof(a) + a.actions.size();
  Charge(r, action_bytes);
  ch.bounds = DrawnBounds(*button);
  ch.button = std::move(button);
}

void Reader::ReadBits(ByteReader& r, bool own_tables) {
  const uint16_t id = r.U16();
  Character& ch = Define(r, id, CharacterKind::Bitmap);
  auto image = std::make_shared<JpegImage>();
  image->bitmap = std::make_shared<Bitmap>();
  auto data = r.Bytes(r.Remaining());
  // The sum covers the image, its compressed bytes and the rectangle built below. The shared
  // tables count once per image that uses them, because each gets a copy.
  Charge(r, sizeof(JpegImage) + sizeof(Bitmap) + sizeof(Shape) + 4 * sizeof(Edge) +
                sizeof(FillStyle) + data.size() + (own_tables ? 0 : jpeg_tables_.size()));
  image->data.assign(data.begin(), data.end());
  if (!own_tables) image->tables = jpeg_tables_;
  int w = 0, h = 0;
  std::string error;
  if (!ProbeJpeg(image->tables, image->data, w, h, &error))
    r.Fail("unreadable JPEG image: " + error);
  if (const int scans = JpegScans(image->data); scans > budget::kJpegScans) {
    r.Fail("JPEG image of " + std::to_string(scans) + " scans, more than its budget of " +
           std::to_string(budget::kJpegScans));
  }
  // The side limits are tested before the product, which is formed only from positive sides within
  // the limit.
  if (w <= 0 || h <= 0 || w > budget::kImageSide || h > budget::kImageSide ||
      static_cast<size_t>(w) * static_cast<size_t>(h) > budget::kImagePixels) {
    r.Fail("JPEG image of " + std::to_string(w) + "x" + std::to_string(h) + " pixels is too large");
  }
  image->bitmap->width = w;
  image->bitmap->height = h;
  ch.bounds = {0, w * kTwipsPerPixel, 0, h * kTwipsPerPixel};
  // Placed on its own, an image draws as a rectangle of its size filled with it.
  auto shape = std::make_shared<Shape>();
  shape->bounds = ch.bounds;
  FillStyle fill;
  fill.kind = FillKind::Bitmap;
  // The matrix takes image pixels to twips, so the picture fills the rectangle exactly once.
  fill.matrix = Matrix::Scale(kTwipsPerPixel, kTwipsPerPixel);
  // The fill shares the image's bitmap object, so pixels decoded into it later show up here
  // without touching the shape.
  fill.bitmap = image->bitmap;
  fill.bitmap_repeat = false;
  shape->fills.push_back(std::move(fill));
  const float fw = static_cast<float>(w * kTwipsPerPixel),
              fh = static_cast<float>(h * kTwipsPerPixel);
  // Five corners for four edges: the last repeats the first and closes the outline.
  const float xs[5] = {0, fw, fw, 0, 0}, ys[5] = {0, 0, fh, fh, 0};
  for (int i = 0; i < 4; ++i) {
    Edge e;
    e.x0 = xs[i];
    e.y0 = ys[i];
    e.x1 = xs[i + 1];
    e.y1 = ys[i + 1];
    e.cx = (e.x0 + e.x1) / 2;
    e.cy = (e.y0 + e.y1) / 2;
    // Index 1 is the shape's only fill, as edges count styles from 1.
    e.fill1 = 1;
    shape->edges.push_back(e);
  }
  ch.shape = std::move(shape);
  // Lists the image as its own dependency, as BitmapFor does for shapes. The copy has to come
  // before the move below, which empties `image`.
  ch.images.push_back(image);
  ch.image = std::move(image);
}

void Reader::ReadSprite(ByteReader& r) {
  const uint16_t id = r.U16();
  Character& ch = Define(r, id, CharacterKind::Sprite);
  Charge(r, sizeof(Timeline));
  auto tl = std::make_shared<Timeline>();
  tl->frame_count = r.U16();
  ByteReader body(r.Data().subspan(r.Pos()), r.Offset(), r.What());
  // Set for the length of the ReadTags call, which uses it for its labels and for the tests in
  // CheckPlaceable. Sprite definitions inside a sprite are skipped, so one id and one nesting
  // count are enough.
  sprite_id_ = id;
  sprite_nesting_ = 0;
  ReadTags(body, *tl, true);
  sprite_id_ = -1;
  // A sprite that places no other sprite gets 1, and one that places it gets 2.
  movie_.dictionary[id].nesting = sprite_nesting_ + 1;
  if (sprite_nesting_ + 1 > budget::kSpriteNesting) {
    r.Fail("sprites nest " + std::to_string(sprite_nesting_ + 1) + " deep (at most " +
           std::to_string(budget::kSpriteNesting) + ")");
  }
  // `ch` may have moved if nested definitions grew the dictionary: look it up again.
  movie_.dictionary[id].sprite = std::move(tl);
  (void)ch;
}

void Reader::ReadDefinition(Tag code, ByteReader& r) {
  switch (code) {
    case Tag::DefineShape:
      ReadShape(r, 1);
      break;
    case Tag::DefineShape2:
      ReadShape(r, 2);
      break;
    case Tag::DefineShape3:
      ReadShape(r, 3);
      break;
    case Tag::DefineMorphShape:
      ReadMorph(r);
      break;
    case Tag::DefineFont:
      ReadFont(r);
      break;
    case Tag::DefineFontInfo:
      ReadFontInfo(r);
      break;
    case Tag::DefineText:
      ReadText(r, 1);
      break;
    case Tag::DefineText2:
      ReadText(r, 2);
      break;
    case Tag::DefineButton:
      ReadButton(r, 1);
      break;
    case Tag::DefineButton2:
      ReadButton(r, 2);
      break;
    case Tag::DefineBits:
      ReadBits(r, false);
      break;
    case Tag::DefineBitsJPEG2:
      ReadBits(r, true);
      break;
    case Tag::DefineSprite:
      ReadSprite(r);
      break;
    // Kept undecoded for the DefineBits images that follow; earlier images hold their own copies.
    case Tag::JPEGTables: {
      auto b = r.Bytes(r.Remaining());
      Charge(r, b.size());
      jpeg_tables_.assign(b.begin(), b.end());
      break;
    }
    case Tag::SetBackgroundColor:
      movie_.background = r.ReadRGB();
      break;
    default:
      Skip(r);  // anything else is skipped by its length
      break;
  }
}

void Reader::Skip(const ByteReader& t) {
  // Skipping costs little but reading the tag's header; a movie of millions of tags to skip
  // costs as much as one of millions to read: each is charged as a record, its bytes with it.
  Charge(t, sizeof(TagHeader) + t.Remaining());
}

TagHeader Reader::ReadTagHeader(ByteReader& r, bool in_sprite) const {
  TagHeader h;
  const size_t tag_at = r.Offset();
  const uint16_t head = r.U16();
  // The upper ten bits are the code and the lower six the length: 0x0243 is code 9 with 3 bytes. A
  // length field of 63 means that a 32-bit length follows, so a body of 63 bytes or more needs
  // that longer form.
  h.code = static_cast<Tag>(head >> 6);
  h.length = head & 0x3F;
  if (h.length == 0x3F) h.length = r.U32();
  h.label = TagLabel(h.code, tag_at);
  // Inserted before the closing parenthesis, giving for example "PlaceObject2 (tag at byte 120 in
  // sprite 7)".
  if (in_sprite) h.label.insert(h.label.size() - 1, " in sprite " + std::to_string(sprite_id_));
  if (h.length > r.Remaining()) {
    throw MovieError(h.label + ": length " + std::to_string(h.length) +
                     " runs past the end of the data (" + std::to_string(r.Remaining()) +
                     " bytes left)");
  }
  h.body_at = r.Offset();
  return h;
}

PlaceCommand Reader::ReadPlaceObject(ByteReader& t) {
  PlaceCommand c;
  c.character = t.U16();
  CheckPlaceable(t, *c.character);
  c.depth = t.U16();
  c.matrix = t.ReadMatrix();
  // The colour transform is optional and has no flag; bytes left in the tag are the only sign of
  // it.
  if (!t.AtEnd()) c.cx = t.ReadCxform(false);
  c.serial = next_serial_++;
  return c;
}

// A flag bit tells whether each optional field is present, and the fields must be read in this
// order. An absent one stays an empty optional, so "not given" differs from a given value of 0;
// only `clip_depth` uses 0 for absent.
PlaceCommand Reader::ReadPlaceObject2(ByteReader& t) {
  PlaceCommand c;
  const uint8_t flags = t.U8();
  c.move = flags & 0x01;
  c.depth = t.U16();
  if (flags & 0x02) {
    c.character = t.U16();
    CheckPlaceable(t, *c.character);
  }
  if (flags & 0x04) c.matrix = t.ReadMatrix();
  if (flags & 0x08) c.cx = t.ReadCxform(true);
  if (flags & 0x10) c.ratio = t.U16();
  if (flags & 0x20) c.name = t.CString();
  if (flags & 0x40) c.clip_depth = t.U16();
  // A move may leave the character out, because it changes the object already at the depth.
  // Without the move flag there would be nothing to place.
  if (!c.move && !c.character)
    t.Fail("placement without a character at depth " + std::to_string(c.depth));
  c.serial = next_serial_++;
  return c;
}

PlaceCommand Reader::ReadRemoveObject(ByteReader& t, Tag code) {
  PlaceCommand c;
  c.op = PlaceCommand::Op::Remove;
  // The older tag has a character id before the depth. It is read only to get past it; the command
  // goes by depth alone.
  if (code == Tag::RemoveObject) (void)t.U16();
  c.depth = t.U16();
  c.serial = next_serial_++;
  return c;
}

bool Reader::ReadControlTag(Tag code, ByteReader& t, Timeline& tl, Frame& frame) {
  switch (code) {
    case Tag::PlaceObject:
      Charge(t, sizeof(PlaceCommand));
      frame.commands.push_back(ReadPlaceObject(t));
      return true;
    case Tag::PlaceObject2:
      Charge(t, sizeof(PlaceCommand));
      frame.commands.push_back(ReadPlaceObject2(t));
      if (frame.commands.back().name) Charge(t, frame.commands.back().name->size());
      return true;
    case Tag::RemoveObject:
    case Tag::RemoveObject2:
      Charge(t, sizeof(PlaceCommand));
      frame.commands.push_back(ReadRemoveObject(t, code));
      return true;
    case Tag::DoAction: {
      auto list = CheckActionList(t.Data(), t.Offset(), std::string(t.What()));
      Charge(t, sizeof(std::vector<uint8_t>) + list.size());
      frame.actions.emplace_back(list.begin(), list.end());
      return true;
    }
    case Tag::FrameLabel:
      frame.label = t.CString();
      Charge(t, 2 * frame.label.size() + 64);  // the label and its entry in the table
      // The frame being gathered is not in `frames` yet, so its number is one more than their
      // count: after two finished frames the label points to 3. When a label occurs twice, emplace
      // keeps the first frame.
      tl.labels.emplace(frame.label, static_cast<int>(tl.frames.size()) + 1);
      return true;
    default:
      return false;
  }
}

// Gathers control tags into `pending` until ShowFrame closes the frame. Each tag gets a reader
// over its own body while `r` moves past the whole of it, so bytes that a tag's reader leaves
// unread do not disturb the next tag.
void Reader::ReadTags(ByteReader& r, Timeline& tl, bool in_sprite) {
  Frame pending;
  bool pending_used = false;
  for (;;) {
    if (r.AtEnd()) {
      if (in_sprite) r.Fail("sprite ends without its End tag");
      break;  // a main timeline without End: take what is there
    }
    const TagHeader h = ReadTagHeader(r, in_sprite);
    ByteReader t(r.Bytes(h.length), h.body_at, h.label);
    if (h.code == Tag::End) break;
    if (h.code == Tag::ShowFrame) {
      Charge(t, sizeof(Frame) + sizeof(int));  // the frame and its place in the busy index
      tl.frames.push_back(std::move(pending));
      pending = Frame{};
      pending_used = false;
    } else if (ReadControlTag(h.code, t, tl, pending)) {
      pending_used = true;
    } else if (!in_sprite) {
      ReadDefinition(h.code, t);
    } else {
      Skip(t);  // definitions inside a sprite are skipped
    }
  }
  // Changes after the last ShowFrame still make a frame, while an empty remainder does not.
  if (pending_used) {
    Charge(r, sizeof(Frame) + sizeof(int));
    tl.frames.push_back(std::move(pending));
  }
  // Raises the declared count when there are more frames than stated; a larger declared count
  // stands. The busy index is built last because it needs the complete list of frames.
  tl.frame_count = std::max(tl.frame_count, static_cast<int>(tl.frames.size()));
  tl.IndexBusyFrames();
}

Movie Reader::Read() {
  if (bytes_.size() < 8)
    throw MovieError("movie header at byte offset 0: only " + std::to_string(bytes_.size()) +
                     " bytes");
  const bool compressed = bytes_[0] == 'C';
  if (!((bytes_[0] == 'F' || compressed) && bytes_[1] == 'W' && bytes_[2] == 'S')) {
    throw MovieError("movie header at byte offset 0: signature is neither FWS nor CWS");
  }
  movie_.version = bytes_[3];
  // The stated length is little-endian and covers the unpacked file with its 8 header bytes, which
  // are never compressed.
  const uint32_t length =
      static_cast<uint32_t>(bytes_[4]) | (static_cast<uint32_t>(bytes_[5]) << 8) |
      (static_cast<uint32_t>(bytes_[6]) << 16) | (static_cast<uint32_t>(bytes_[7]) << 24);
  std::vector<uint8_t> inflated;
  std::span<const uint8_t> body = bytes_.subspan(8);
  if (compressed) {
    if (length < 8) {
      throw MovieError("movie header at byte offset 4: file length " + std::to_string(length) +
                       " is not plausible");
    }
    if (length - 8 > budget::kInflatedBytes) {
      throw MovieError("movie header at byte offset 4: the compressed body inflates to " +
                       std::to_string(length - 8) + " bytes, past its budget of " +
                       Size(budget::kInflatedBytes));
    }
    // Grow the output as data arrives: a header that promises much costs nothing until the
    // compressed stream delivers it.
    const size_t want = length - 8;
    // The first size is a guess of eight times the input plus 64 KiB, capped at `want`. It is
    // never 0 when the loop runs, so doubling it makes progress.
    inflated.resize(std::min(want, body.size() * 8 + 65536));
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
      throw MovieError("movie body at byte offset 8: cannot start decompression");
    z.next_in = const_cast<Bytef*>(body.data());
    z.avail_in = static_cast<uInt>(body.size());
    size_t produced = 0;
    int rc = Z_OK;
    while (produced < want) {
      // Grown only when full. `next_out` is set again on each pass because a resize can move the
      // buffer.
      if (produced == inflated.size()) inflated.resize(std::min(want, inflated.size() * 2));
      z.next_out = inflated.data() + produced;
      z.avail_out = static_cast<uInt>(inflated.size() - produced);
      rc = inflate(&z, Z_NO_FLUSH);
      produced = inflated.size() - z.avail_out;
      if (rc != Z_OK) break;
    }
    const size_t consumed = body.size() - z.avail_in;
    inflateEnd(&z);
    // Z_OK means that the wanted bytes arrived before the stream's end, and Z_BUF_ERROR that the
    // input ran out. In the latter case the tags are read from what was unpacked; other codes are
    // refused as corrupt.
    if (rc != Z_STREAM_END && rc != Z_BUF_ERROR && rc != Z_OK) {
      throw MovieError("compressed movie body at byte offset " + std::to_string(8 + consumed) +
                       ": corrupt data");
    }
    inflated.resize(produced);
    // `body` now views `inflated`, which therefore has to outlive the readers below. It is cut to
    // the bytes produced first, so that unused space is not read as tags.
    body = inflated;
  } else if (length < bytes_.size()) {
    body = bytes_.subspan(8, length >= 8 ? length - 8 : 0);  // ignore bytes past the stated end
  }
  // Offsets start at 8 to count the header. For a compressed movie they are positions in the
  // unpacked file, not in the compressed one.
  ByteReader r(body, 8, "movie header");
  movie_.stage = r.ReadRect();
  const uint16_t rate = r.U16();
  // The rate is fixed point with 8 fraction bits: 3072 gives 12 frames a second. A stored 0 falls
  // back to 12.
  movie_.frame_rate = rate / 256.0;
  if (movie_.frame_rate <= 0) movie_.frame_rate = 12;
  movie_.main.frame_count = r.U16();
  ByteReader tags(body.subspan(r.Pos()), 8 + r.Pos(), "movie tags");
  ReadTags(tags, movie_.main, false);
  // A movie without frames still reports one, so its frame count is at least 1.
  if (movie_.main.frame_count == 0) movie_.main.frame_count = 1;
  movie_.model_bytes = model_bytes_;
  return std::move(movie_);
}

}  // namespace

// Checks lengths only and does not look at what an action means. For the bytes 81 02 00 05 06 00
// the first action takes 3 bytes and its 2 operand bytes, the end code is found at position 5, and
// all 6 bytes are returned. The result views `data`, so callers copy it to keep it.
std::span<const uint8_t> CheckActionList(std::span<const uint8_t> data, size_t base,
                                         const std::string& what) {
  size_t pos = 0;
  for (;;) {
    if (pos >= data.size()) {
      throw MovieError(what + " at byte offset " + std::to_string(base + pos) +
                       ": action list ends without its end code");
    }
    const uint8_t op = data[pos];
    if (op == static_cast<uint8_t>(ActionCode::End)) return data.subspan(0, pos + 1);
    if (HasOperands(op)) {
      // The opcode and its length field must fit before the length is read, and the operands are
      // checked after that. `pos` moves by at least 1 each time, so the walk ends at the end code
      // or with an exception.
      if (pos + 3 > data.size()) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "0x%02x", op);
        throw MovieError(what + " at byte offset " + std::to_string(base + pos) + ": action " +
                         hex + " is cut short");
      }
      const size_t len = data[pos + 1] | (data[pos + 2] << 8);
      if (pos + 3 + len > data.size()) {
        throw MovieError(what + " at byte offset " + std::to_string(base + pos) +
                         ": action length " + std::to_string(len) +
                         " runs past the end of the data");
      }
      pos += 3 + len;
    } else {
      pos += 1;
    }
  }
}

Movie ReadMovie(std::span<const uint8_t> bytes) {
  return Reader(bytes).Read();
}

}  // namespace ws::player::format
