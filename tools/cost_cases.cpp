#include "tools/cost_cases.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include "player/budgets.h"
#include "testing/jpeg_bytes.h"
#include "testing/swf_bytes.h"

namespace ws::costs {
namespace {

using player::test::BitWriter;
using player::test::Bytes;
using player::test::MovieBytes;
using player::test::Mx;
using player::test::Place;
using player::test::Script;
using player::test::U16Bytes;
using A = player::format::ActionCode;
using T = player::format::Tag;

void Append(Bytes& out, const Bytes& more) {
  out.insert(out.end(), more.begin(), more.end());
}

// A tag's header, always in the long form, for bodies written in pieces.
Bytes TagHeader(T code, size_t length) {
  BitWriter w;
  w.U16(static_cast<uint16_t>((static_cast<uint16_t>(code) << 6) | 0x3F));
  w.U32(static_cast<uint32_t>(length));
  return w.bytes();
}

Bytes Tag(T code, const Bytes& body) {
  Bytes out;
  MovieBytes::AppendTag(out, code, body);
  return out;
}

// A DefineSprite body: id, frame count, tags.
Bytes SpriteBody(uint16_t id, uint16_t frames, const Bytes& tags) {
  Bytes b = U16Bytes(id);
  Append(b, U16Bytes(frames));
  Append(b, tags);
  return b;
}

// Streaming compression of a movie's body, for movies far larger inflated than on disk.
class Deflater {
 public:
  Deflater() {
    if (deflateInit(&z_, 9) != Z_OK) throw std::runtime_error("cannot start compression");
  }
  ~Deflater() { deflateEnd(&z_); }
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;

  void Add(const Bytes& b) { Feed(b.data(), b.size(), Z_NO_FLUSH); }
  // `chunk` `times` times over, fed in large blocks.
  void Repeat(const Bytes& chunk, size_t times) {
    const size_t per_block = std::max<size_t>(1, (size_t{1} << 20) / chunk.size());
    Bytes block;
    for (size_t i = 0; i < per_block; ++i) Append(block, chunk);
    for (; times >= per_block; times -= per_block) Add(block);
    for (; times > 0; --times) Add(chunk);
  }
  uint64_t fed() const { return fed_; }
  Bytes Finish() {
    Feed(nullptr, 0, Z_FINISH);
    return std::move(out_);
  }

 private:
  void Feed(const uint8_t* p, size_t n, int flush) {
    z_.next_in = const_cast<Bytef*>(p);
    z_.avail_in = static_cast<uInt>(n);
    fed_ += n;
    for (;;) {
      const size_t at = out_.size();
      out_.resize(at + 65536);
      z_.next_out = out_.data() + at;
      z_.avail_out = 65536;
      const int rc = deflate(&z_, flush);
      out_.resize(at + 65536 - z_.avail_out);
      if (flush == Z_FINISH ? rc == Z_STREAM_END : z_.avail_in == 0 && z_.avail_out != 0) break;
    }
  }

  z_stream z_{};
  Bytes out_;
  uint64_t fed_ = 0;
};

// A compressed movie of `frames` frames whose tags `write_tags` feeds in.
template <typename WriteTags>
Bytes CompressedMovie(uint16_t frames, WriteTags&& write_tags) {
  const Bytes plain_head = MovieBytes(frames).Build();  // signature, length, header, no tags
  Deflater d;
  d.Add(Bytes(plain_head.begin() + 8, plain_head.end()));
  write_tags(d);
  const uint64_t length = 8 + d.fed();
  if (length > 0xFFFFFFFFu) throw std::runtime_error("movie too long for its length field");
  Bytes out{'C', 'W', 'S', 4};
  BitWriter len;
  len.U32(static_cast<uint32_t>(length));
  Append(out, len.bytes());
  Append(out, d.Finish());
  return out;
}

Bytes Rect(uint16_t id, int x, int y, int w, int h) {
  return player::test::RectShape(id, x, y, w, h, 40, 90, 200);
}

Bytes Place2(const Place& p) {
  return Tag(T::PlaceObject2, player::test::PlaceObject2(p));
}

// Script helpers: a loop that jumps back to its own start forever; the engine cuts it off.
Bytes Forever(const Script& body) {
  Script s;
  s.Append(body);
  const auto back = -static_cast<int>(body.bytes().size() + 5);
  s.Jump(static_cast<int16_t>(back));
  return s.Done();
}

// A JPEG in interchange form (its own tables): a uniform grey `w` x `h` picture, sequential or
// progressive.
Bytes GreyJpeg(int w, int h, bool progressive = false) {
  jpeg_compress_struct c;
  jpeg_error_mgr e;
  c.err = jpeg_std_error(&e);
  jpeg_create_compress(&c);
  c.image_width = static_cast<JDIMENSION>(w);
  c.image_height = static_cast<JDIMENSION>(h);
  c.input_components = 1;
  c.in_color_space = JCS_GRAYSCALE;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 50, TRUE);
  if (progressive) jpeg_simple_progression(&c);
  unsigned char* buf = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &buf, &size);
  jpeg_start_compress(&c, TRUE);
  std::vector<uint8_t> row(static_cast<size_t>(w), 128);
  while (c.next_scanline < c.image_height) {
    JSAMPROW p = row.data();
    jpeg_write_scanlines(&c, &p, 1);
  }
  jpeg_finish_compress(&c);
  Bytes out(buf, buf + size);
  std::free(buf);
  jpeg_destroy_compress(&c);
  return out;
}

// ---- the cases ----

// A sprite that places the sprite below it eight times, ten levels deep: 8^10 instances.
Bytes SpriteBreadth() {
  MovieBytes m(1);
  m.Tag(T::DefineShape, Rect(1, 0, 0, 200, 200));
  for (uint16_t level = 1; level <= 10; ++level) {
    const uint16_t id = static_cast<uint16_t>(level + 1);
    Bytes tags;
    for (uint16_t d = 1; d <= 8; ++d) {
      const Mx at{1, 0, 0, 1, 40 * d, 30 * d};
      Append(tags, Place2({.depth = d, .character = id - 1, .matrix = &at}));
    }
    Append(tags, Tag(T::ShowFrame, {}));
    Append(tags, Tag(T::End, {}));
    m.Tag(T::DefineSprite, SpriteBody(id, 1, tags));
  }
  m.Tag(T::PlaceObject2, player::test::PlaceObject2({.depth = 1, .character = 11}));
  return m.ShowFrame().End().Build();
}

// Thirty million two-byte frame tags, compressed into a few tens of kilobytes.
Bytes FrameTags() {
  return CompressedMovie(1, [](Deflater& d) {
    d.Repeat(Tag(T::ShowFrame, {}), 30'000'000);
    d.Add(Tag(T::End, {}));
  });
}

// Thirty million two-byte tags that the reader passes over (a code no version defines), at
// the top level and, as many again, inside one sprite.
Bytes SkippedTags() {
  const Bytes skipped = Tag(static_cast<T>(63), {});
  constexpr size_t kTags = 15'000'000;
  return CompressedMovie(1, [&](Deflater& d) {
    d.Repeat(skipped, kTags);
    // The sprite's body, written as it is deflated: id, frame count, the tags, ShowFrame, End.
    d.Add(TagHeader(T::DefineSprite, 4 + kTags * skipped.size() + 4));
    d.Add(U16Bytes(1));
    d.Add(U16Bytes(1));
    d.Repeat(skipped, kTags);
    d.Add(Tag(T::ShowFrame, {}));
    d.Add(Tag(T::End, {}));
    d.Add(Tag(T::ShowFrame, {}));
    d.Add(Tag(T::End, {}));
  });
}

// One shape of forty million ten-bit edges (horizontal steps of one twip, back and forth).
Bytes EdgeRecords() {
  constexpr size_t kBlocks = 5'000'000;  // eight edges each
  BitWriter head;
  head.U16(1);
  player::test::WriteRect(head, 0, 4000, 0, 4000);
  head.Byte(1);  // one solid fill
  head.Byte(0x00);
  head.Byte(200), head.Byte(40), head.Byte(40);
  head.Byte(0);  // no lines
  head.U(1, 4);  // fill index bits
  head.U(0, 4);  // line index bits
  // Style change: move to (0, 0), fill1 = 1.
  head.U(0, 1), head.U(0, 1), head.U(0, 1), head.U(1, 1), head.U(0, 1), head.U(1, 1);
  head.U(1, 5), head.S(0, 1), head.S(0, 1);
  head.U(1, 1);
  auto edge = [](BitWriter& w, int dx) {
    w.U(1, 1), w.U(1, 1), w.U(0, 4), w.U(0, 1), w.U(0, 1), w.S(dx, 2);
  };
  edge(head, 1);  // 22 bits of records so far, one 10-bit edge makes them whole bytes
  BitWriter block;
  for (int i = 0; i < 8; ++i) edge(block, i % 2 == 0 ? -1 : 1);
  if (block.bytes().size() != 10) throw std::logic_error("edge block is not 10 bytes");
  const Bytes end{0x00};  // the end record, padded
  const size_t body = head.bytes().size() + kBlocks * 10 + end.size();
  return CompressedMovie(1, [&](Deflater& d) {
    d.Add(TagHeader(T::DefineShape, body));
    d.Add(head.bytes());
    d.Repeat(block.bytes(), kBlocks);
    d.Add(end);
    d.Add(Place2({.depth = 1, .character = 1}));
    d.Add(Tag(T::ShowFrame, {}));
    d.Add(Tag(T::End, {}));
  });
}

// One text that draws a 5,000-edge glyph (a star whose edges cross the whole em square) two
// million times, every copy at the same place.
Bytes GlyphRepeats() {
  constexpr int kEdges = 5000;
  std::vector<std::pair<int, int>> pts;
  for (int i = 0; i < kEdges; ++i) {
    const double a = 2 * std::numbers::pi * static_cast<double>(i) * 2499.0 / kEdges;
    pts.emplace_back(static_cast<int>(std::lround(500 + 480 * std::cos(a))),
                     static_cast<int>(std::lround(-500 + 480 * std::sin(a))));
  }
  player::test::ShapeRecords glyph(1, 0);
  glyph.Style(pts[0].first, pts[0].second, 1, -1, -1);
  for (int i = 0; i < kEdges; ++i) {
    const auto& [x0, y0] = pts[static_cast<size_t>(i)];
    const auto& [x1, y1] = pts[static_cast<size_t>((i + 1) % kEdges)];
    glyph.Line(x1 - x0, y1 - y0);
  }
  BitWriter font;
  font.U16(1);
  font.U16(2);  // one glyph: its records start after the one offset
  font.Append(glyph.End());

  constexpr int kRuns = 7843, kPerRun = 255;  // 1,999,965 glyphs
  BitWriter text;
  text.U16(2);
  player::test::WriteRect(text, 0, 12800, 0, 9600);
  player::test::WriteMatrix(text, Mx{});
  text.Byte(1);  // glyph index bits
  text.Byte(1);  // advance bits
  for (int run = 0; run < kRuns; ++run) {
    if (run == 0) {
      text.Byte(0x80 | 0x08 | 0x04 | 0x01 | 0x02);
      text.U16(1);  // font
      text.Byte(20), text.Byte(20), text.Byte(20);
      text.U16(1600);  // x
      text.U16(9000);  // y, the baseline
      text.U16(8000);  // height
    } else {
      text.Byte(0x80);
    }
    text.Byte(kPerRun);
    for (int g = 0; g < kPerRun; ++g) text.U(0, 1), text.S(0, 1);
    text.Align();
  }
  text.Byte(0);
  MovieBytes m(1);
  m.Tag(T::DefineFont, font.bytes()).Tag(T::DefineText, text.bytes());
  m.Tag(T::PlaceObject2, player::test::PlaceObject2({.depth = 1, .character = 2}));
  return m.ShowFrame().End().Build();
}

// Thirty thousand fill and line styles, each on an edge of its own: vertical lines across the
// stage that close nothing, so each fill reaches from its edge to the right side.
Bytes StyleFlood() {
  constexpr int kStyles = 30000;
  BitWriter t;
  t.U16(1);
  player::test::WriteRect(t, 0, 12800, 0, 9600);
  t.Byte(0xFF);
  t.U16(kStyles);
  for (int i = 0; i < kStyles; ++i) {
    t.Byte(0x00);
    t.Byte(static_cast<uint8_t>(i)), t.Byte(static_cast<uint8_t>(i >> 8)), t.Byte(90);
  }
  t.Byte(0xFF);
  t.U16(kStyles);
  for (int i = 0; i < kStyles; ++i) {
    t.U16(40);
    t.Byte(static_cast<uint8_t>(i >> 7)), t.Byte(30), t.Byte(static_cast<uint8_t>(i));
  }
  t.U(15, 4), t.U(15, 4);
  for (int i = 0; i < kStyles; ++i) {
    // Style change: line, fill0 and a move to (x, 0).
    t.U(0, 1), t.U(0, 1), t.U(1, 1), t.U(0, 1), t.U(1, 1), t.U(1, 1);
    const int x = i * 12800 / kStyles;
    t.U(16, 5), t.S(x, 16), t.S(0, 16);
    t.U(static_cast<uint32_t>(i + 1), 15);  // fill0
    t.U(static_cast<uint32_t>(i + 1), 15);  // line
    // A vertical edge down the stage.
    t.U(1, 1), t.U(1, 1), t.U(14, 4), t.U(0, 1), t.U(1, 1), t.S(9600, 16);
  }
  t.U(0, 6);
  t.Align();
  MovieBytes m(1);
  m.Tag(T::DefineShape2, t.bytes());
  m.Tag(T::PlaceObject2, player::test::PlaceObject2({.depth = 1, .character = 1}));
  return m.ShowFrame().End().Build();
}

// A script that doubles a string for as long as it is let run.
Bytes StringDoubling() {
  Script body;
  body.Push("s").Push("s").Op(A::GetVariable).Push("s").Op(A::GetVariable).Op(A::StringAdd);
  body.Op(A::SetVariable);
  Script s;
  s.Push("s").Push("doubled").Op(A::SetVariable);
  const Bytes loop = Forever(body);
  Bytes code = s.bytes();
  Append(code, loop);
  MovieBytes m(1);
  m.Tag(T::DoAction, code);
  return m.ShowFrame().End().Build();
}

// A 32 KiB string stored under one new variable name after another, on every pass of a
// two-frame main timeline.
Bytes VariableFlood() {
  Script s;
  s.Push("s").Push("ab").Op(A::SetVariable);
  for (int i = 0; i < 14; ++i) {  // 2 bytes doubled 14 times
    s.Push("s").Push("s").Op(A::GetVariable).Push("s").Op(A::GetVariable).Op(A::StringAdd);
    s.Op(A::SetVariable);
  }
  Script body;
  // "v" + n = s; n = n + 1
  body.Push("v").Push("n").Op(A::GetVariable).Op(A::StringAdd).Push("s").Op(A::GetVariable);
  body.Op(A::SetVariable);
  body.Push("n").Push("n").Op(A::GetVariable).Push("1").Op(A::Add).Op(A::SetVariable);
  Bytes code = s.bytes();
  Append(code, Forever(body));
  MovieBytes m(2);
  m.Tag(T::DoAction, code);
  return m.ShowFrame().ShowFrame().End().Build();
}

// A script that traces as long as it may.
Bytes TraceFlood() {
  Script body;
  body.Push("tick").Op(A::Trace);
  MovieBytes m(2);
  m.Tag(T::DoAction, Forever(body));
  return m.ShowFrame().ShowFrame().End().Build();
}

// Every action pushes 32,000 values.
Bytes PushFlood() {
  Bytes payload(32000, 2);  // 2: a null value, one byte each
  Script body;
  body.With(A::Push, payload);
  MovieBytes m(1);
  m.Tag(T::DoAction, Forever(body));
  return m.ShowFrame().End().Build();
}

// A clip of eight squares cloned for as long as the budget lasts on every pass of a two-frame
// main timeline, each copy at a depth of its own, so copies pile up tick after tick.
Bytes CloneFlood() {
  MovieBytes m(2);
  m.Tag(T::DefineShape, Rect(1, 0, 0, 300, 300));
  Bytes sprite;
  for (uint16_t d = 1; d <= 8; ++d) {
    const Mx at{1, 0, 0, 1, 400 * d, 0};
    Append(sprite, Place2({.depth = d, .character = 1, .matrix = &at}));
  }
  Append(sprite, Tag(T::ShowFrame, {}));
  Append(sprite, Tag(T::End, {}));
  m.Tag(T::DefineSprite, SpriteBody(2, 1, sprite));
  m.Tag(T::PlaceObject2, player::test::PlaceObject2({.depth = 1, .character = 2, .name = "src"}));
  Script body;
  // clone "src" as "c" + n at depth n; n = n + 1
  body.Push("src").Push("c").Push("n").Op(A::GetVariable).Op(A::StringAdd);
  body.Push("n").Op(A::GetVariable).Op(A::CloneSprite);
  body.Push("n").Push("n").Op(A::GetVariable).Push("1").Op(A::Add).Op(A::SetVariable);
  m.Tag(T::DoAction, Forever(body));
  return m.ShowFrame().ShowFrame().End().Build();
}

// Go-tos back and forth between the last two frames of a 65,535-frame clip, each backward one
// rebuilding the clip from its first frame.
Bytes GotoThrash() {
  constexpr int kFrames = 65535;
  return CompressedMovie(1, [&](Deflater& d) {
    d.Add(Tag(T::DefineShape, Rect(1, 0, 0, 400, 400)));
    Bytes tags;
    Append(tags, Place2({.depth = 1, .character = 1}));
    for (int f = 1; f <= kFrames; ++f) {
      const Mx at{1, 0, 0, 1, f % 4000, 0};
      if (f > 1) Append(tags, Place2({.depth = 1, .move = true, .matrix = &at}));
      Append(tags, Tag(T::ShowFrame, {}));
    }
    Append(tags, Tag(T::End, {}));
    const Bytes body = SpriteBody(2, kFrames, tags);
    d.Add(TagHeader(T::DefineSprite, body.size()));
    d.Add(body);
    d.Add(Place2({.depth = 1, .character = 2, .name = "clip"}));
    Script s;
    s.SetTarget("clip");
    Script loop;
    loop.GotoFrame(kFrames - 1).GotoFrame(kFrames - 2);
    Bytes code = s.bytes();
    Append(code, Forever(loop));
    d.Add(Tag(T::DoAction, code));
    d.Add(Tag(T::ShowFrame, {}));
    d.Add(Tag(T::End, {}));
  });
}

// Forty images of 4096 x 4096 pixels (the most one image may have), all on stage.
Bytes ImageFlood() {
  const Bytes jpeg = GreyJpeg(4096, 4096);
  return CompressedMovie(1, [&](Deflater& d) {
    for (uint16_t id = 1; id <= 40; ++id) {
      Bytes body = U16Bytes(id);
      Append(body, jpeg);
      d.Add(TagHeader(T::DefineBitsJPEG2, body.size()));
      d.Add(body);
      const Mx small{0.02, 0, 0, 0.02, 300 * id, 200 * id};
      d.Add(Place2({.depth = id, .character = id, .matrix = &small}));
    }
    d.Add(Tag(T::ShowFrame, {}));
    d.Add(Tag(T::End, {}));
  });
}

// A progressive 4096 x 4096 grey JPEG of `scans` scans in all: its own, then empty first passes
// over the AC coefficients of its one component before its end. They hold no data, but a
// decoder that takes one visits every one of the picture's 262,144 blocks for it.
Bytes ProgressiveJpegOfScans(int scans) {
  Bytes jpeg = GreyJpeg(4096, 4096, true);
  int own = 0;
  for (size_t i = 0; i + 1 < jpeg.size(); ++i) own += jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA;
  const Bytes empty_scan = {0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x01, 0x3F, 0x00};
  Bytes more;
  for (int i = own; i < scans; ++i) Append(more, empty_scan);
  jpeg.insert(jpeg.end() - 2, more.begin(), more.end());  // before the end of image
  return jpeg;
}

// One such picture on stage, small.
Bytes ProgressiveMovie(int scans) {
  const Bytes jpeg = ProgressiveJpegOfScans(scans);
  return CompressedMovie(1, [&](Deflater& d) {
    Bytes body = U16Bytes(1);
    Append(body, jpeg);
    d.Add(TagHeader(T::DefineBitsJPEG2, body.size()));
    d.Add(body);
    const Mx small{0.05, 0, 0, 0.05, 200, 200};
    d.Add(Place2({.depth = 1, .character = 1, .matrix = &small}));
    d.Add(Tag(T::ShowFrame, {}));
    d.Add(Tag(T::End, {}));
  });
}

// A shape whose edges use thirty thousand bitmap fills of one 4096 x 4096 image.
Bytes BitmapFillFlood() {
  constexpr int kFills = 30000;
  const Bytes jpeg = GreyJpeg(4096, 4096);
  BitWriter t;
  t.U16(2);
  player::test::WriteRect(t, 0, 12800, 0, 9600);
  t.Byte(0xFF);
  t.U16(kFills);
  for (int i = 0; i < kFills; ++i) {
    t.Byte(0x41);  // clipped bitmap
    t.U16(1);
    player::test::WriteMatrix(t, Mx{});
  }
  t.Byte(0);  // no lines
  t.U(15, 4), t.U(0, 4);
  for (int i = 0; i < kFills; ++i) {
    t.U(0, 1), t.U(0, 1), t.U(0, 1), t.U(1, 1), t.U(0, 1), t.U(1, 1);
    t.U(16, 5), t.S(i * 12800 / kFills, 16), t.S(0, 16);
    t.U(static_cast<uint32_t>(i + 1), 15);  // fill1
    t.U(1, 1), t.U(1, 1), t.U(14, 4), t.U(0, 1), t.U(1, 1), t.S(9600, 16);
  }
  t.U(0, 6);
  t.Align();
  return CompressedMovie(1, [&](Deflater& d) {
    Bytes image = U16Bytes(1);
    Append(image, jpeg);
    d.Add(TagHeader(T::DefineBitsJPEG2, image.size()));
    d.Add(image);
    d.Add(TagHeader(T::DefineShape2, t.bytes().size()));
    d.Add(t.bytes());
    d.Add(Place2({.depth = 1, .character = 2}));
    d.Add(Tag(T::ShowFrame, {}));
    d.Add(Tag(T::End, {}));
  });
}

// The start of a DefineShape (version 1) body of character 1 within (0, 0)-(x1, y1) twips, with
// no fills and one dark line style `width` twips wide; its shape records follow.
BitWriter OneLineShape(int32_t x1, int32_t y1, uint16_t width) {
  BitWriter t;
  t.U16(1);
  player::test::WriteRect(t, 0, x1, 0, y1);
  t.Byte(0);  // no fills
  t.Byte(1);  // one line style
  t.U16(width);
  t.Byte(10), t.Byte(10), t.Byte(10);
  return t;
}

// Ten thousand short steps of one line as wide as the format allows: every round cap and
// every segment covers the whole view.
Bytes ThickLines() {
  constexpr int kEdges = 10000;
  BitWriter t = OneLineShape(12800, 9600, 65535);
  player::test::ShapeRecords s(0, 1);
  s.Style(6400, 4800, -1, -1, 1);
  for (int i = 0; i < kEdges; ++i) s.Line(i % 2 == 0 ? 20 : -20, i % 4 < 2 ? 20 : -20);
  t.Append(s.End());
  MovieBytes m(1);
  m.Tag(T::DefineShape, t.bytes());
  m.Tag(T::PlaceObject2, player::test::PlaceObject2({.depth = 1, .character = 1}));
  return m.ShowFrame().End().Build();
}

// A wide tree of sprites whose drawn width a script asks for over and over.
Bytes WidthOfAWideTree() {
  MovieBytes m(2);
  m.Tag(T::DefineShape, Rect(1, 0, 0, 100, 100));
  for (uint16_t level = 1; level <= 5; ++level) {
    const uint16_t id = static_cast<uint16_t>(level + 1);
    Bytes tags;
    for (uint16_t d = 1; d <= 8; ++d) {
      const Mx at{1, 0, 0, 1, 50 * d, 10 * d};
      Append(tags, Place2({.depth = d, .character = id - 1, .matrix = &at}));
    }
    Append(tags, Tag(T::ShowFrame, {}));
    Append(tags, Tag(T::End, {}));
    m.Tag(T::DefineSprite, SpriteBody(id, 1, tags));
  }
  m.Tag(T::PlaceObject2, player::test::PlaceObject2({.depth = 1, .character = 6}));
  Script body;
  body.Push("").Push("8").Op(A::GetProperty).Op(A::Pop);
  m.Tag(T::DoAction, Forever(body));
  return m.ShowFrame().ShowFrame().End().Build();
}

// Nine thousand copies of a clip that turns a 1,000-edge zigzag as tall as the stage back and
// forth every frame: what changed each frame is the old and new outline of every copy, each
// edge crossing every row.
Bytes OutlineFlood() {
  constexpr int kEdges = 1000;
  BitWriter t = OneLineShape(10 * kEdges, 9600, 20);
  player::test::ShapeRecords s(0, 1);
  s.Style(0, 0, -1, -1, 1);
  for (int i = 0; i < kEdges; ++i) s.Line(10, i % 2 == 0 ? 9600 : -9600);
  t.Append(s.End());
  Bytes tags;
  const Mx turned[2] = {{1, 0, 0, 1, 0, 0}, {0.9998, 0.0175, -0.0175, 0.9998, 0, 0}};
  for (int f = 0; f < 2; ++f) {
    Append(
        tags,
        Place2({.depth = 1, .character = f == 0 ? 1 : -1, .move = f != 0, .matrix = &turned[f]}));
    Append(tags, Tag(T::ShowFrame, {}));
  }
  Append(tags, Tag(T::End, {}));
  return CompressedMovie(1, [&](Deflater& d) {
    d.Add(TagHeader(T::DefineShape, t.bytes().size()));
    d.Add(t.bytes());
    d.Add(Tag(T::DefineSprite, SpriteBody(2, 2, tags)));
    for (uint16_t depth = 1; depth <= 9000; ++depth)
      d.Add(Place2({.depth = depth, .character = 2}));
    d.Add(Tag(T::ShowFrame, {}));
    d.Add(Tag(T::End, {}));
  });
}

// Two hundred buttons whose hit area is a ring of 100,000 edges around a hole in the middle of
// the stage: every pointer move tests every edge of every button.
Bytes HitTestFlood() {
  constexpr int kEdges = 100000;
  BitWriter t;
  t.U16(1);
  player::test::WriteRect(t, 0, 12800, 0, 9600);
  t.Byte(1);
  t.Byte(0x00), t.Byte(0), t.Byte(0), t.Byte(0);
  t.Byte(0);
  // A fan of thin spikes around the hole, each a triangle out and back.
  player::test::ShapeRecords s(1, 0);
  s.Style(6400 + 2000, 4800, -1, 1, -1);
  std::pair<int, int> cur{6400 + 2000, 4800};
  for (int i = 1; i <= kEdges; ++i) {
    const double a = 2 * std::numbers::pi * i / kEdges;
    const int r = i % 2 == 0 ? 2000 : 4700;
    const std::pair<int, int> next{
        i == kEdges ? 6400 + 2000 : static_cast<int>(std::lround(6400 + r * std::cos(a))),
        i == kEdges ? 4800 : static_cast<int>(std::lround(4800 + r * std::sin(a)))};
    s.Line(next.first - cur.first, next.second - cur.second);
    cur = next;
  }
  t.Append(s.End());
  BitWriter button;
  button.U16(2);
  button.Byte(0);
  button.U16(0);  // no actions
  button.Byte(player::format::kButtonHitTest);
  button.U16(1);
  button.U16(1);
  player::test::WriteMatrix(button, Mx{});
  player::test::WriteCx(button, player::test::Cx{});
  button.Byte(0);
  return CompressedMovie(1, [&](Deflater& d) {
    d.Add(TagHeader(T::DefineShape, t.bytes().size()));
    d.Add(t.bytes());
    d.Add(Tag(T::DefineButton2, button.bytes()));
    for (uint16_t depth = 1; depth <= 200; ++depth) d.Add(Place2({.depth = depth, .character = 2}));
    d.Add(Tag(T::ShowFrame, {}));
    d.Add(Tag(T::End, {}));
  });
}

// Thirty-two thousand small images and one shape with a bitmap fill of each.
Bytes BitmapIds() {
  constexpr int kImages = 32000;
  const player::test::JpegPair tiny = player::test::EncodeJpeg(8, 8, 10, 200, 30);
  BitWriter t;
  t.U16(kImages + 1);
  player::test::WriteRect(t, 0, 12800, 0, 9600);
  t.Byte(0xFF);
  t.U16(kImages);
  for (int i = 0; i < kImages; ++i) {
    t.Byte(0x41);
    t.U16(static_cast<uint16_t>(i + 1));
    player::test::WriteMatrix(t, Mx{});
  }
  t.Byte(0);
  t.U(15, 4), t.U(0, 4);
  for (int i = 0; i < kImages; ++i) {
    t.U(0, 1), t.U(0, 1), t.U(0, 1), t.U(1, 1), t.U(0, 1), t.U(1, 1);
    t.U(16, 5), t.S(i * 12800 / kImages, 16), t.S(0, 16);
    t.U(static_cast<uint32_t>(i + 1), 15);
    t.U(1, 1), t.U(1, 1), t.U(14, 4), t.U(0, 1), t.U(1, 1), t.S(9600, 16);
  }
  t.U(0, 6);
  t.Align();
  return CompressedMovie(1, [&](Deflater& d) {
    d.Add(Tag(T::JPEGTables, tiny.tables));
    for (int i = 1; i <= kImages; ++i) {
      Bytes body = U16Bytes(static_cast<uint16_t>(i));
      Append(body, tiny.image);
      d.Add(Tag(T::DefineBits, body));
    }
    d.Add(TagHeader(T::DefineShape2, t.bytes().size()));
    d.Add(t.bytes());
    d.Add(Place2({.depth = 1, .character = kImages + 1}));
    d.Add(Tag(T::ShowFrame, {}));
    d.Add(Tag(T::End, {}));
  });
}

}  // namespace

const std::vector<CostCase>& CostCases() {
  static const std::vector<CostCase> cases = {
      {"sprite_breadth", "instances: a sprite placing the one below it 8 times, 10 deep",
       SpriteBreadth},
      {"frame_tags", "reader records: 30 million two-byte frame tags", FrameTags},
      {"skipped_tags", "reader records: 30 million two-byte tags to pass over, half in a sprite",
       SkippedTags},
      {"edge_records", "reader records: 40 million ten-bit edges", EdgeRecords},
      {"glyph_repeats", "drawing: a 5,000-edge glyph drawn 2 million times", GlyphRepeats},
      {"style_flood", "drawing: 30,000 fill and line styles over as many edges", StyleFlood},
      {"string_doubling", "scripts: a string doubled again and again", StringDoubling},
      {"push_flood", "scripts: 32,000 values pushed by every action", PushFlood},
      {"variable_flood", "scripts: a 32 KiB string kept under ever new names", VariableFlood},
      {"trace_flood", "reports: a script that traces without end", TraceFlood},
      {"clone_flood", "clones: thousands of copies made every other tick", CloneFlood},
      {"goto_thrash", "script work: go-tos between the last frames of a 65,535-frame clip",
       GotoThrash},
      {"image_flood", "images: forty of 16 megapixels each", ImageFlood},
      {"bitmap_fill_flood", "drawing: 30,000 bitmap fills of one 16-megapixel image",
       BitmapFillFlood},
      {"thick_lines", "drawing: 10,000 segments of the widest line", ThickLines},
      {"width_of_a_wide_tree", "script work: the width of a tree of 37,449 sprites, asked again",
       WidthOfAWideTree},
      {"outline_flood", "damage: 9,000 turning 1,000-edge outlines as tall as the stage",
       OutlineFlood},
      {"hit_test_flood", "pointer: 200 buttons with a 100,000-edge hit area", HitTestFlood},
      {"bitmap_ids", "reader: one shape with bitmap fills of 32,000 images", BitmapIds},
      {"progressive_scans", "decoding: a 16-megapixel progressive JPEG with 100,000 empty scans",
       [] { return ProgressiveMovie(100000); }},
      {"progressive_at_budget",
       "decoding: a 16-megapixel progressive JPEG with as many scans as its budget allows",
       [] { return ProgressiveMovie(player::budget::kJpegScans); }},
  };
  return cases;
}

Played PlayMovie(std::span<const uint8_t> movie, int frames, int width, int height) {
  Played out;
  player::Settings settings;
  settings.play = true;
  settings.on_diagnostic = [&out](const std::string& m) { out.diagnostics.push_back(m); };
  auto p =
      player::Player::Create(movie, settings, [&out](const std::string& c, const std::string&) {
        if (out.commands.size() < 1000) out.commands.push_back(c);
      });
  p->SetViewSize(width, height);
  auto painter = player::MakePainter(player::Quality::High);
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
  gfx::FrameBuffer fb{pixels.data(), width, height, width};
  std::vector<gfx::IntRect> dirty;
  for (int f = 0; f < frames; ++f) {
    if (f > 0) p->Tick();
    std::vector<std::pair<std::string, int>> clips;
    for (const player::InstanceInfo& i : p->Inspect())
      if (i.kind == "sprite" && !i.name.empty()) clips.emplace_back(i.path, i.frame_count);
    for (const auto& [path, count] : clips) {
      p->GotoFrame(path, count - 1);
      p->GotoFrame(path, 0);
    }
    const float fx = static_cast<float>(width), fy = static_cast<float>(height);
    p->PointerMove(fx / 2, fy / 2);
    p->PointerDown(fx / 4 + static_cast<float>(f), fy / 3);
    p->PointerUp(fx / 4 + static_cast<float>(f), fy / 3);
    p->PointerMove(fx * 3 / 4, fy * 2 / 3);
    p->PointerLeave();
    p->Render(fb, *painter, dirty);
  }
  out.usage = p->Usage();
  out.frame_budget =
      player::budget::FrameWork(static_cast<uint64_t>(width) * static_cast<uint64_t>(height));
  return out;
}

const CostCase* FindCostCase(std::string_view name) {
  for (const CostCase& c : CostCases())
    if (c.name == name) return &c;
  return nullptr;
}

}  // namespace ws::costs
