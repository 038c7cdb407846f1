/*
 * Builds the whole movie in memory as one stream of SWF tags, from the tables of hands and watches
 * and the drawing helpers below them. BuildClockMovie takes ids from a Dictionary and defines
 * parts before the clips that place them: photographs, fade clips, hands, fonts and day numbers,
 * then the watch clips and the main timeline. Small scripts in the frames turn the hands and
 * switch the watches. The order of definition fixes the ids, and a final count checks their
 * number. Lengths in the movie are in twips, 20 to a pixel.
 */
#include "authoring/clock_movie/clock_movie.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "authoring/clock_movie/glyphs.h"
#include "authoring/clock_movie/hands.h"
#include "authoring/clock_movie/outline.h"

namespace ws::authoring::clock_movie {
namespace {

using swf::ColorTransform;
using swf::Matrix;
using swf::Rgba;

constexpr Rgba kWhite{255, 255, 255, 255};
constexpr Rgba kBlack{0, 0, 0, 255};
constexpr Rgba kRed{255, 0, 0, 255};
constexpr int32_t kOne = 65536;  // 1.0 in 16.16

// ---- the description ----

enum class Hand { kHour, kMinute, kSeconds };

// One hand of one watch. The row's place in the table matters twice: it sets the ids of the hand's
// three characters, and the finished clips are kept in the same order for the lookup by watch and
// hand.
struct HandTable {
  Watch watch;
  Hand hand;
  uint16_t frames;    // 60 or 1,440
  uint16_t scripted;  // frames 1..scripted carry the rotation script
  HandDesign look;
};

Rgba Hex(uint32_t rgb) {
  // The casts keep the low byte: 0x8f6f3a gives 143, 111 and 58, fully opaque.
  return {static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
          static_cast<uint8_t>(rgb), 255};
}

// A pair that is missing here, such as Milrose with a seconds hand, makes the lookup in
// BuildClockMovie throw as soon as a watch asks for it.
const std::vector<HandTable>& Hands() {
  static const std::vector<HandTable> kHands = {
      {Watch::kQuenby,
       Hand::kHour,
       1440,
       121,
       {"Quenby hour", 32, 79.2, 16, HandLook::kPlain, {Hex(0x8f6f3a)}}},
      {Watch::kQuenby,
       Hand::kMinute,
       60,
       60,
       {"Quenby minute",
        20,
        120,
        10,
        HandLook::kGradientTail,
        {Hex(0xa27d42), Hex(0xacacac), Hex(0x9b7028)}}},
      {Watch::kQuenby,
       Hand::kSeconds,
       60,
       60,
       {"Quenby seconds", 14.4, 36, 7.2, HandLook::kPlain, {Hex(0xa27d42)}}},
      {Watch::kMilrose,
       Hand::kHour,
       1440,
       121,
       {"Milrose hour", 43.2, 100, 40, HandLook::kFaceted, {Hex(0xcba551), Hex(0x68522d)}}},
      {Watch::kMilrose,
       Hand::kMinute,
       60,
       60,
       {"Milrose minute", 40, 150, 40, HandLook::kFaceted, {Hex(0xcba551), Hex(0x68522d)}}},
      {Watch::kTarnvik,
       Hand::kHour,
       1440,
       121,
       {"Tarnvik hour",
        28.9,
        120,
        10.5,
        HandLook::kFacetedTail,
        {Hex(0xe1e2d3), Hex(0x9c9c9c), Hex(0x7c7c7c)}}},
      {Watch::kTarnvik,
       Hand::kMinute,
       60,
       60,
       {"Tarnvik minute",
        30.7,
        153.6,
        15.4,
        HandLook::kFacetedTail,
        {Hex(0xe1e2d3), Hex(0xb7b4b5), Hex(0x858585)}}},
      {Watch::kTarnvik,
       Hand::kSeconds,
       60,
       60,
       {"Tarnvik seconds", 20, 170, 60.5, HandLook::kPlain, {Hex(0xcccccc)}}},
      {Watch::kVeloria,
       Hand::kHour,
       1440,
       121,
       {"Veloria hour", 20, 120, 10, HandLook::kLumeInset, {Hex(0x000000), Hex(0xccffcc)}}},
      {Watch::kVeloria,
       Hand::kMinute,
       60,
       60,
       {"Veloria minute", 20, 170, 10, HandLook::kLumeInset, {Hex(0x000000), Hex(0xccffcc)}}},
      {Watch::kVeloria,
       Hand::kSeconds,
       60,
       60,
       {"Veloria seconds", 20, 171, 68, HandLook::kOutline, {Hex(0x000000)}}},
  };
  return kHands;
}

// Colour transforms of the watch clips' children.
ColorTransform Shade(int16_t grey, int16_t alpha) {
  // A factor of 0 drops the child's own colour and the added grey replaces it, so one clip serves
  // as both hand and shadow. Alpha counts in 256ths: 102 is about 0.4, and 256 leaves it
  // unchanged.
  ColorTransform cx;
  cx.mr = cx.mg = cx.mb = 0;
  cx.ma = alpha;
  cx.ar = cx.ag = cx.ab = grey;
  return cx;
}

// One placement in frame 1 of a watch clip: a hand clip (or its shadow) or the date wheel.
struct WatchChild {
  uint16_t depth;
  const char* name;
  std::optional<Hand> hand;  // nullopt: the date wheel
  // Where the child's origin lands in the watch clip. A shadow lies a little off its hand:
  // Quenby's hour shadow is 4474 - 4438 = 36 twips to the right and as far below.
  int32_t x, y;
  std::optional<ColorTransform> cx;
};

struct WatchTable {
  Watch watch;
  uint16_t main_depth;
  int32_t x, y;     // on the main timeline, at scale 0.5
  // Shared by all children of the watch: a hand turns in its own flat clip, and this matrix then
  // skews it to fit the dial in the picture. Quenby's a is 28782 / 65536, about 0.44.
  int32_t dial[4];  // a, b, c, d in 16.16
  std::vector<WatchChild> children;
  // Must lie above the depths of all children, with one depth to spare when the watch has a
  // vignette.
  uint16_t cover_depth;
  bool vignette;  // at depth cover_depth - 1
};

// Lower depths are drawn first, so each shadow needs a smaller depth than the hand it belongs to.
const std::vector<WatchTable>& Watches() {
  static const std::vector<WatchTable> kWatches = {
      {Watch::kQuenby,
       1,
       7415,
       3510,
       {28782, 25024, -30257, 33397},
       {{2, "heure shadow", Hand::kHour, 4474, 5188, Shade(0, 102)},
        {4, "minute shadow", Hand::kMinute, 4474, 5188, Shade(0, 51)},
        {6, "seconde shadow", Hand::kSeconds, 3615, 6095, Shade(0, 102)},
        {8, "heure", Hand::kHour, 4438, 5152, std::nullopt},
        {10, "minute", Hand::kMinute, 4402, 5116, std::nullopt},
        {12, "seconde", Hand::kSeconds, 3584, 6064, std::nullopt}},
       14,
       false},
      {Watch::kMilrose,
       16,
       215,
       281,
       {22115, 8910, -9238, 27636},
       {{2, "minute shadow", Hand::kMinute, 3310, 5600, Shade(0, 51)},
        {4, "heure shadow", Hand::kHour, 3310, 5600, Shade(0, 102)},
        {6, "heure", Hand::kHour, 3283, 5600, std::nullopt},
        {8, "minute", Hand::kMinute, 3256, 5600, std::nullopt}},
       10,
       false},
      {Watch::kTarnvik,
       27,
       7415,
       310,
       {47761, -6709, -6920, 50365},
       {{2, "date", std::nullopt, 6148, 4796, Shade(124, 256)},
        {4, "seconde shadow", Hand::kSeconds, 4084, 4994, Shade(0, 26)},
        {6, "minute shadow", Hand::kMinute, 4084, 4994, Shade(0, 51)},
        {8, "heure shadow", Hand::kHour, 4084, 4994, Shade(0, 102)},
        {10, "heure", Hand::kHour, 4000, 4926, std::nullopt},
        {12, "minute", Hand::kMinute, 3953, 4888, std::nullopt},
        {14, "seconde", Hand::kSeconds, 3898, 4843, std::nullopt}},
       16,
       false},
      {Watch::kVeloria,
       44,
       215,
       3510,
       {35405, 26529, -29518, 60455},
       {{2, "seconde shadow", Hand::kSeconds, 3789, 5434, Shade(51, 26)},
        {4, "heure shadow", Hand::kHour, 3789, 5434, Shade(51, 77)},
        {6, "minute shadow", Hand::kMinute, 3789, 5434, Shade(51, 51)},
        {8, "heure", Hand::kHour, 3704, 5391, std::nullopt},
        {10, "minute", Hand::kMinute, 3623, 5351, std::nullopt},
        {12, "seconde", Hand::kSeconds, 3495, 5288, std::nullopt}},
       15,
       true},
  };
  return kWatches;
}

// Watches in the order that the main timeline shows them.
constexpr Watch kCycle[4] = {Watch::kVeloria, Watch::kTarnvik, Watch::kMilrose, Watch::kQuenby};
// Where the wordmark stands on main frames 1 to 4.
constexpr int32_t kWordmarkAt[4][2] = {{8576, 3663}, {6000, 800}, {5695, 8849}, {3838, 1885}};

// Tops of the 18 bars of the fade clips.
constexpr int32_t kBarTops[18] = {0,    637,  1274, 1912, 2549, 3186, 3825, 4461,  5098,
                                  5737, 6374, 7010, 7649, 8286, 8923, 9561, 10198, 10835};
// A bar is 400 high, so this factor makes it 765 and, with tops about 637 apart, lets neighbours
// overlap by some 128. The last one ends at 10835 + 765 = 11600, the height of the cover.
constexpr int32_t kBarScaleY = 125324;    // 1.91229248046875
// The square is 800 high, twice the bar, so it needs half the factor to reach the same 765.
constexpr int32_t kSquareScaleY = 62662;  // 0.956146240234375
// Morph ratios out of 65535. These are 0.36, 0.64, 0.84 and 0.96, which is 1 - (1 - t)^2 for t =
// 0.2 to 0.8, so the motion starts fast and slows down.
constexpr uint16_t kMorphIn[4] = {23593, 41943, 55051, 62915};
// Here the ratios follow t^2 (0.04, 0.16, 0.36 and 0.64), so the motion gathers speed.
constexpr uint16_t kMorphOut[4] = {2621, 10485, 23593, 41943};

const char* WatchName(Watch w) {
  return kWatchNames[static_cast<size_t>(w)];
}
// The path by which scripts reach a watch; it works only while the main timeline places the clip
// under the same WatchName.
std::string RootPath(Watch w) {
  return std::string("/") + WatchName(w);
}

// ---- drawing helpers ----

Contour Polygon(std::initializer_list<PointF> pts) {
  // Needs at least one point. The last edge returns to the first point, so callers list each
  // corner once.
  Contour c{*pts.begin(), {}};
  for (auto it = pts.begin() + 1; it != pts.end(); ++it) c.LineTo(it->x, it->y);
  c.LineTo(pts.begin()->x, pts.begin()->y);
  return c;
}

Contour RectContour(double x0, double y0, double x1, double y1) {
  return Polygon({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
}

swf::Shape FilledShape(swf::FillStyle fill, const Contour& c) {
  swf::Shape s;
  s.fills = {std::move(fill)};
  // Fill styles count from 1 in SWF, so 1 is the single fill above and 0 stands for none.
  s.records = RegionRecords({Region{{c}, 1, 0}});
  return s;
}

// Closed polygon as morph records: a move, then straight edges. `fill` selects fill style 1
// on the right of the edges (0 for the end outline, which carries no styles).
std::vector<swf::ShapeRecord> MorphOutline(const std::vector<swf::Point>& pts, bool fill) {
  std::vector<swf::ShapeRecord> r;
  swf::ShapeRecord sc = swf::ShapeRecord::Move(pts[0]);
  if (fill) {
    sc.has_fill1 = true;
    sc.fill1 = 1;
  }
  r.push_back(sc);
  for (size_t i = 0; i < pts.size(); ++i) {
    // The modulo closes the outline: four corners give four edges, the last from corner 3 back to
    // corner 0. Edges are stored as differences, not as positions.
    const swf::Point a = pts[i], b = pts[(i + 1) % pts.size()];
    r.push_back(swf::ShapeRecord::Line(b.x - a.x, b.y - a.y));
  }
  return r;
}

swf::MorphShape Morph(const std::vector<swf::Point>& from, const std::vector<swf::Point>& to) {
  // A morph blends the two outlines edge by edge, so they need equal counts. Two empty lists pass
  // and leave both outlines without records.
  if (from.size() != to.size()) throw swf::WriteError("morph outlines differ in edge count");
  swf::MorphShape m;
  m.fills = {{swf::FillStyle::Solid(kRed), swf::FillStyle::Solid(kRed)}};
  if (!from.empty()) {
    m.start = MorphOutline(from, true);
    m.end = MorphOutline(to, false);
  }
  return m;
}

const std::vector<swf::Point> kFullBar = {{0, 0}, {10400, 0}, {10400, 400}, {0, 400}};
// The triangle with a fourth corner halfway along its diagonal, to match the full bar's four.
const std::vector<swf::Point> kTriangle4 = {{0, 0}, {10400, 0}, {10400, 400}, {5200, 200}};
// Three corners here, not four, because this outline is paired with the sliver, which has three.
const std::vector<swf::Point> kTriangle = {{0, 0}, {10400, 0}, {10400, 400}};
const std::vector<swf::Point> kSliver = {{4968, 26}, {10400, 0}, {10400, 116}};

// This helper and those after it return a placement by value, so calls can be nested. Each sets a
// value together with the flag that marks it as present.
swf::Placement Place(uint16_t depth, uint16_t character) {
  swf::Placement p;
  p.depth = depth;
  p.has_character = true;
  p.character = character;
  return p;
}
swf::Placement WithMatrix(swf::Placement p, const Matrix& m) {
  p.has_matrix = true;
  p.matrix = m;
  return p;
}
swf::Placement WithName(swf::Placement p, std::string name) {
  p.has_name = true;
  p.name = std::move(name);
  return p;
}
swf::Placement WithCx(swf::Placement p, const ColorTransform& cx) {
  p.has_cxform = true;
  p.cxform = cx;
  return p;
}
swf::Placement WithRatio(swf::Placement p, uint16_t ratio) {
  p.has_ratio = true;
  p.ratio = ratio;
  return p;
}
// With a character, a move replaces the object at that depth; without one, it alters the object
// already there.
swf::Placement Moved(swf::Placement p) {
  p.move = true;
  return p;
}
// Leaves out character and matrix, so the object at that depth keeps both while its ratio changes.
swf::Placement MoveRatio(uint16_t depth, uint16_t ratio) {
  swf::Placement p;
  p.depth = depth;
  p.move = true;
  return WithRatio(p, ratio);
}

Matrix BarMatrix(int bar) {
  return Matrix::Scale(kOne, kBarScaleY, 0, kBarTops[bar]);
}

// The frames of a fade clip: every frame does the same to all 18 bars; the last frame stops.
class FadeFrames {
 public:
  // Must equal the length of kBarTops, which BarMatrix reads without a check. The bars take depths
  // 1 to 18.
  static constexpr int kBars = 18;
  // A frame in which every bar shows `character` (replacing what stood there when `replace`),
  // at `ratio` for a morph shape.
  void Show(uint16_t character, bool replace, std::optional<uint16_t> ratio) {
    for (int b = 0; b < kBars; ++b) {
      swf::Placement p = WithMatrix(Place(Depth(b), character), BarMatrix(b));
      if (ratio) p = WithRatio(p, *ratio);
      s_.PlaceObject2(replace ? Moved(p) : p);
    }
    s_.ShowFrame();
  }
  // One frame per ratio, each moving every bar's morph to it.
  void Ratios(const uint16_t (&ratios)[4]) {
    for (uint16_t r : ratios) {
      for (int b = 0; b < kBars; ++b) s_.PlaceObject2(MoveRatio(Depth(b), r));
      s_.ShowFrame();
    }
  }
  // Every bar drawn as the 800 x 800 square stretched over the full bar.
  void ShowSquares(uint16_t square) {
    // The square is centred on its origin, so it is moved by half its drawn size: 800 x 13 = 10400
    // wide around x 5200, and 765 high around a point 382 below the bar's top.
    for (int b = 0; b < kBars; ++b)
      s_.PlaceObject2(
          Moved(WithMatrix(Place(Depth(b), square),
                           Matrix::Scale(13 * kOne, kSquareScaleY, 5200, kBarTops[b] + 382))));
    closing_ = true;
  }
  void RemoveAll() {
    for (int b = 0; b < kBars; ++b) s_.RemoveObject2(Depth(b));
    closing_ = true;
  }
  void Empty() { s_.ShowFrame(); }
  // The last frame: what ShowSquares or RemoveAll put there, and Stop.
  const swf::TagStream& Finish() {
    // ShowSquares and RemoveAll leave their frame open for the Stop added here. The returned
    // stream lives in this object, so it must be used before the object goes.
    if (!closing_) throw swf::WriteError("a fade clip ends with its bars full or removed");
    s_.DoAction(swf::Actions().Stop());
    s_.ShowFrame();
    return s_;
  }

 private:
  static uint16_t Depth(int bar) { return static_cast<uint16_t>(bar + 1); }
  swf::TagStream s_;
  bool closing_ = false;
};

// ---- fonts and texts ----

struct Font {
  uint16_t id = 0;
  // Indexed by the character's place in the code list given to LoadFont, as are the two lists
  // below.
  std::vector<std::vector<swf::ShapeRecord>> glyphs;  // 1024 em square, y down
  std::vector<double> advances;                       // em units of 1024
  std::vector<swf::Rect> bounds;
};

Font LoadFont(const FontFile& file, std::u32string_view codes, double squeeze_to_advance) {
  Font f;
  const double em = 1024.0 / file.UnitsPerEm();
  for (char32_t c : codes) {
    const GlyphOutline g = file.Glyph(c);
    // Glyphs wider than the limit are narrowed, in x alone. With 2048 units to the em, an advance
    // of 1100 is 550 of 1024, so a limit of 512 gives sx = 512 / 1100 and an advance of 512. A
    // limit of 0 turns this off.
    double sx = em;
    if (squeeze_to_advance > 0 && g.advance * em > squeeze_to_advance)
      sx = squeeze_to_advance / g.advance;
    // The font has y up and the movie y down, hence the negative y factor.
    const auto records = LeftFilledRecords(g.contours, Affine{sx, -em, 0, 0});
    swf::Shape s;
    s.records = records;
    f.bounds.push_back(swf::ShapeBounds(s));
    f.glyphs.push_back(records);
    f.advances.push_back(g.advance * sx);
  }
  return f;
}

// Bounds of a line of glyphs drawn at `height` twips from a text origin, baseline at y.
swf::Rect TextBounds(const Font& f, const std::vector<swf::GlyphEntry>& glyphs, int32_t height,
                     int32_t x, int32_t y) {
  // Starts inside out, so that the first glyph sets all four sides; a line without glyphs would
  // come back that way. Below, sides are rounded outward so that the box does not cut into a
  // glyph.
  swf::Rect r{INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN};
  const double k = height / 1024.0;
  for (const auto& g : glyphs) {
    const swf::Rect& b = f.bounds[g.index];
    r.xmin = std::min(r.xmin, x + static_cast<int32_t>(std::floor(b.xmin * k)));
    r.xmax = std::max(r.xmax, x + static_cast<int32_t>(std::ceil(b.xmax * k)));
    r.ymin = std::min(r.ymin, y + static_cast<int32_t>(std::floor(b.ymin * k)));
    r.ymax = std::max(r.ymax, y + static_cast<int32_t>(std::ceil(b.ymax * k)));
    x += g.advance;
  }
  return r;
}

// ---- the wordmark: two lines of letters turned into one outline shape ----

constexpr std::u32string_view kWordmarkLine1 = U"ORVELAIN";
constexpr std::u32string_view kWordmarkLine2 = U"MONTRES DE PRÉCISION";
constexpr int32_t kWordmarkWidth = 4537, kWordmarkHeight = 556;

// Lays out `text` in font units (y up) with extra letter spacing, centred on x 0, baseline at
// `baseline`, scaled by `scale`; appends the contours.
void LayOutLine(const FontFile& f, std::u32string_view text, double scale, double spacing,
                double baseline, std::vector<Contour>& out) {
  std::vector<GlyphOutline> glyphs;
  double width = 0;
  for (char32_t c : text) {
    // A space keeps its advance but adds no contours.
    glyphs.push_back(c == U' ' ? GlyphOutline{{}, f.Glyph(c).advance} : f.Glyph(c));
    width += glyphs.back().advance + spacing;
  }
  // The gap after the last letter is taken off again, or the line would stand half a gap to the
  // left of the centre.
  width -= spacing;
  double x = -width / 2;
  for (const auto& g : glyphs) {
    // The pen position x is in font units and has to be scaled here; the baseline is already in
    // output units.
    const Affine t{scale, scale, x * scale, baseline};
    for (const auto& c : g.contours) {
      Contour m{t(c.start), {}};
      for (const auto& s : c.segments) m.segments.push_back({s.curve, t(s.control), t(s.to)});
      out.push_back(m);
    }
    x += g.advance + spacing;
  }
}

swf::Shape Wordmark(const FontFile& serif, const FontFile& sans) {
  std::vector<Contour> contours;
  const double em1 = serif.UnitsPerEm(), em2 = sans.UnitsPerEm();
  LayOutLine(serif, kWordmarkLine1, 1.0, 0.32 * em1, 0, contours);
  // The second line's em becomes 0.36 of the first's, whatever units the two fonts use, and its
  // baseline lies 0.62 of the first's em lower.
  LayOutLine(sans, kWordmarkLine2, 0.36 * em1 / em2, 0.12 * em2, -0.62 * em1, contours);
  double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
  auto grow = [&](PointF p) {
    x0 = std::min(x0, p.x);
    x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y);
    y1 = std::max(y1, p.y);
  };
  for (const auto& c : contours) {
    grow(c.start);
    for (const auto& s : c.segments) {
      // Control points count toward the box too, so a curve at the edge that stays short of its
      // control point leaves a small margin.
      if (s.curve) grow(s.control);
      grow(s.to);
    }
  }
  // Fit the box exactly: x into -2268..2269, y (flipped) into -278..278.
  const double left = -(kWordmarkWidth / 2), top = -(kWordmarkHeight / 2);
  // Width and height are fitted separately, so other words or fonts would be stretched into the
  // same box. sy is negative to turn y down, which is why the top edge is reckoned from y1.
  const double sx = kWordmarkWidth / (x1 - x0), sy = -kWordmarkHeight / (y1 - y0);
  const Affine t{sx, sy, left - sx * x0, top - sy * y1};
  swf::Shape s;
  s.fills = {swf::FillStyle::Solid(kBlack)};
  s.records = LeftFilledRecords(contours, t);
  return s;
}

// ---- scripts ----

swf::Actions RotationScript() {
  // SetProperty takes the target, the property and the value in the order pushed, so the first two
  // wait on the stack while the value is worked out: current frame x 6 - 6, in degrees. Frame 1
  // gives 0, frame 16 gives 90 and frame 60 gives 354.
  swf::Actions a;
  a.PushString("aiguille")
      .PushFloat(10)
      .PushString("")
      .PushString("4")
      .GetProperty()
      .PushString("6")
      .Multiply()
      .PushString("6")
      .Subtract()
      .SetProperty();
  return a;
}

swf::Actions MainScript(int frame_index) {
  swf::Actions a;
  if (frame_index == 0) a.Stop().GetURL("FSCommand:fullscreen", "true");
  // k = 0 is this frame's own watch, the one made visible (property 7); the other three are
  // hidden. At index 1 the visible one is Tarnvik.
  for (int k = 0; k < 4; ++k) {
    const Watch w = kCycle[(frame_index + k) % 4];
    a.PushString(RootPath(w)).PushFloat(7).PushString(k == 0 ? "1" : "0").SetProperty();
  }
  // Adding 3 modulo 4 steps back one place without going below 0: at index 0 it picks kCycle[3],
  // Quenby, the last watch of the round.
  a.SetTarget(RootPath(kCycle[(frame_index + 3) % 4])).GoToLabel("fade-out").SetTarget("");
  a.SetTarget(RootPath(kCycle[frame_index])).GoToLabel("fade-in");
  return a;
}

// Hands out character ids, counting up from 1. Next uses up an id at once, so a call without a
// definition after it would leave a gap and still count in last().
class Dictionary {
 public:
  explicit Dictionary(swf::TagStream& tags) : tags_(tags) {}
  uint16_t Next() { return ++last_; }
  swf::TagStream& tags() { return tags_; }
  uint16_t last() const { return last_; }

 private:
  swf::TagStream& tags_;
  uint16_t last_ = 0;
};

uint16_t DefineShape(Dictionary& d, const swf::Shape& s, int version) {
  const uint16_t id = d.Next();
  d.tags().DefineShape(id, s, version);
  return id;
}

uint16_t DefineSprite(Dictionary& d, uint16_t frames, const swf::TagStream& control) {
  const uint16_t id = d.Next();
  d.tags().DefineSprite(id, frames, control);
  return id;
}

}  // namespace

swf::Bytes BuildClockMovie(const MovieInputs& in) {
  swf::TagStream tags;
  tags.SetBackgroundColor(kWhite);
  Dictionary dict(tags);

  // Photographs and their rectangles.
  tags.JPEGTables(in.jpeg_tables);
  // DefineBits images share the coding tables of the JPEGTables tag, so that tag is written before
  // them.
  uint16_t bits[4], photo[4];
  for (size_t w = 0; w < 4; ++w) {
    bits[w] = dict.Next();
    tags.DefineBits(bits[w], in.photos[w]);
  }
  for (size_t w = 0; w < 4; ++w) {
    // The factor of 20 turns bitmap pixels into twips; the rectangle is 10340 / 20 = 517 pixels
    // wide and 11560 / 20 = 578 high.
    photo[w] = DefineShape(
        dict,
        FilledShape(swf::FillStyle::ClippedBitmap(bits[w], Matrix::Scale(20 * kOne, 20 * kOne)),
                    RectContour(0, 0, 10340, 11560)),
        1);
  }

  const uint16_t cover = DefineShape(
      dict, FilledShape(swf::FillStyle::Solid(kWhite), RectContour(0, 0, 10400, 11600)), 1);
  // White with alpha 0, so that the gradient changes in opacity and not in colour. The alpha is
  // why this shape is defined as version 3.
  Rgba clear = kWhite;
  clear.a = 0;
  const uint16_t vignette = DefineShape(
      dict,
      FilledShape(swf::FillStyle::Radial(Matrix{17407, -17407, 25061, 25061, 6004, 6510},
                                         {{0, clear}, {211, kWhite}}),
                  RectContour(0, 0, 10340, 11560)),
      3);
  const uint16_t square = DefineShape(
      dict, FilledShape(swf::FillStyle::Solid(kRed), RectContour(-400, -400, 400, 400)), 1);
  const uint16_t sliver = DefineShape(
      dict,
      FilledShape(swf::FillStyle::Solid(kRed), Polygon({{4968, 26}, {10400, 0}, {10400, 116}})), 1);

  // Reveal clip.
  const uint16_t full_to_triangle = dict.Next();
  tags.DefineMorphShape(full_to_triangle, Morph(kFullBar, kTriangle4));
  const uint16_t triangle_to_sliver = dict.Next();
  tags.DefineMorphShape(triangle_to_sliver, Morph(kTriangle, kSliver));
  uint16_t reveal = 0;
  {
    FadeFrames s;
    // The calls must add up to the 12 frames declared below: the full bars, four ratios, the
    // change to the second morph, four ratios, the sliver, and the last frame with the bars
    // removed.
    s.Show(full_to_triangle, false, 0);
    s.Ratios(kMorphIn);
    s.Show(triangle_to_sliver, true, 0);
    s.Ratios(kMorphOut);
    s.Show(sliver, true, std::nullopt);
    s.RemoveAll();
    reveal = DefineSprite(dict, 12, s.Finish());
  }

  // Cover clip.
  const uint16_t sliver_to_triangle = dict.Next();
  tags.DefineMorphShape(sliver_to_triangle, Morph(kSliver, kTriangle));
  const uint16_t empty_morph = dict.Next();
  tags.DefineMorphShape(empty_morph, Morph({}, {}));
  uint16_t cover_clip = 0;
  {
    FadeFrames s;
    // The first frame draws nothing. With two Shows, eight ratios and the closing frame of squares
    // this makes 12 again.
    s.Empty();
    s.Show(sliver_to_triangle, false, 0);
    s.Ratios(kMorphIn);
    s.Show(empty_morph, true, 0);
    s.Ratios(kMorphOut);
    s.ShowSquares(square);
    cover_clip = DefineSprite(dict, 12, s.Finish());
  }

  // Hands: drawing, one-frame graphic, hand clip.
  std::vector<uint16_t> hand_clip;
  const swf::Actions rotation = RotationScript();
  // Each hand takes three layers. The drawing sits in a one-frame graphic, which is placed under
  // the name that the rotation script turns, and the outer clip holds the frames that carry the
  // script.
  for (const auto& h : Hands()) {
    const HandDrawing drawing = DrawHand(h.look);
    const uint16_t shape = DefineShape(dict, drawing.shape, drawing.version);
    swf::TagStream g;
    g.PlaceObject2(Place(1, shape));
    g.ShowFrame();
    const uint16_t graphic = DefineSprite(dict, 1, g);
    swf::TagStream c;
    c.PlaceObject2(WithName(Place(1, graphic), "aiguille"));
    for (uint16_t f = 1; f <= h.frames; ++f) {
      // A frame without the script does not touch the rotation, so the hand stays as the last
      // script left it.
      if (f <= h.scripted) c.DoAction(rotation);
      c.ShowFrame();
    }
    hand_clip.push_back(DefineSprite(dict, h.frames, c));
  }
  auto clip_of = [&](Watch w, Hand hand) {
    for (size_t i = 0; i < Hands().size(); ++i)
      if (Hands()[i].watch == w && Hands()[i].hand == hand) return hand_clip[i];
    throw swf::WriteError(std::string(WatchName(w)) + " has no such hand");
  };

  // Fonts.
  const FontFile serif(in.digits_font_file), sans(in.letters_font_file);
  // At height 560 the limit of 512 comes to 512 x 560 / 1024 = 280 twips, which is kDayAdvance, so
  // a wide digit is narrowed to the space it gets.
  Font digits = LoadFont(serif, U"0123456789", 512);
  digits.id = dict.Next();
  tags.DefineFont(digits.id, digits.glyphs);
  tags.DefineFontInfo(digits.id, "Times New Roman", {},
                      {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'});
  // The order of these letters fixes their glyph numbers; the font info below and the timer's code
  // string must list them the same way.
  Font letters = LoadFont(sans, U"eimrt", 0);
  letters.id = dict.Next();
  tags.DefineFont(letters.id, letters.glyphs);
  swf::TagStream::FontInfoFlags bold;
  bold.bold = true;
  tags.DefineFontInfo(letters.id, "Arial Black", bold, {'e', 'i', 'm', 'r', 't'});

  // Day numbers and the date wheel.
  constexpr int32_t kDayHeight = 560, kDayBaseline = 499, kDayAdvance = 280;
  uint16_t day_text[32] = {};
  for (int day = 1; day <= 31; ++day) {
    const std::string digits_of = std::to_string(day);
    swf::TextRecord r;
    r.has_font = true;
    r.font = digits.id;
    r.height = kDayHeight;
    r.has_color = true;
    r.color = kBlack;
    r.has_y = true;
    r.y = kDayBaseline;
    for (size_t i = 0; i < digits_of.size(); ++i) {
      // The two 1s of day 11 stand 21 twips closer than other pairs, and the date wheel gives that
      // day its own offset.
      const int32_t advance = (day == 11 && i == 0) ? 259 : kDayAdvance;
      r.glyphs.push_back({static_cast<uint32_t>(digits_of[i] - '0'), advance});
    }
    day_text[day] = dict.Next();
    tags.DefineText(day_text[day], false, TextBounds(digits, r.glyphs, kDayHeight, 0, kDayBaseline),
                    Matrix{}, {r});
  }
  uint16_t date_wheel = 0;
  {
    swf::TagStream s;
    for (int day = 1; day <= 31; ++day) {
      const int32_t x = day <= 9 ? -162 : day == 11 ? -273 : -282;
      swf::Placement p = WithMatrix(Place(1, day_text[day]), Matrix::Translate(x, -310));
      // Later days replace the number at the same depth, so frame n of the wheel shows day n
      // alone.
      s.PlaceObject2(day == 1 ? p : Moved(p));
      s.ShowFrame();
    }
    date_wheel = DefineSprite(dict, 31, s);
  }

  // Watch clips.
  uint16_t watch_clip[4] = {};
  for (const auto& w : Watches()) {
    const size_t wi = static_cast<size_t>(w.watch);
    swf::TagStream s;
    s.PlaceObject2(Place(1, photo[wi]));
    for (const auto& c : w.children) {
      const uint16_t character = c.hand ? clip_of(w.watch, *c.hand) : date_wheel;
      const Matrix m{w.dial[0], w.dial[1], w.dial[2], w.dial[3], c.x, c.y};
      swf::Placement p = WithName(WithMatrix(Place(c.depth, character), m), c.name);
      if (c.cx) p = WithCx(p, *c.cx);
      s.PlaceObject2(p);
    }
    if (w.vignette) s.PlaceObject2(Place(static_cast<uint16_t>(w.cover_depth - 1), vignette));
    s.PlaceObject2(Place(w.cover_depth, cover));
    // Frame 1 keeps the watch behind the white cover and stops there; the main timeline's scripts
    // send the clip to one of the two labels.
    s.DoAction(swf::Actions().Stop());
    s.ShowFrame();
    // Makes the red fade bars white: their own colour is multiplied by 0 and 255 is added.
    const ColorTransform white = Shade(255, 256);
    s.FrameLabel("fade-in");
    // A placement without the move flag needs an empty depth, so the cover has to go first.
    s.RemoveObject2(w.cover_depth);
    s.PlaceObject2(WithCx(WithMatrix(Place(w.cover_depth, reveal), Matrix{}), white));
    s.ShowFrame();
    s.FrameLabel("fade-out");
    s.RemoveObject2(w.cover_depth);
    s.PlaceObject2(WithCx(WithMatrix(Place(w.cover_depth, cover_clip), Matrix{}), white));
    s.ShowFrame();
    watch_clip[wi] = DefineSprite(dict, 3, s);
  }

  const uint16_t wordmark = DefineShape(dict, Wordmark(serif, sans), 1);

  // Timer clip.
  uint16_t timer_clip = 0;
  {
    constexpr int32_t kTimerHeight = 2000;
    swf::TextRecord r;
    r.has_font = true;
    r.font = letters.id;
    r.height = kTimerHeight;
    r.has_color = true;
    r.color = Rgba{255, 0, 0, 128};
    r.has_y = true;
    r.y = 1520;
    const std::string word = "timer", codes = "eimrt";
    for (char ch : word) {
      const auto index = static_cast<uint32_t>(codes.find(ch));
      r.glyphs.push_back({index, static_cast<int32_t>(std::lround(letters.advances[index] *
                                                                  kTimerHeight / 1024.0))});
    }
    const uint16_t text = dict.Next();
    tags.DefineText(text, true, TextBounds(letters, r.glyphs, kTimerHeight, 0, r.y), Matrix{}, {r});
    swf::TagStream s;
    s.PlaceObject2(WithMatrix(Place(1, text), Matrix::Translate(-2890, -1410)));
    for (int f = 1; f <= 660; ++f) {
      // 660 frames at 25 a second take 26.4 seconds. The last one runs the script of the main
      // timeline's frame labelled "timer", which is a NextFrame.
      if (f == 660) s.DoAction(swf::Actions().PushString("/:timer").Call());
      s.ShowFrame();
    }
    timer_clip = DefineSprite(dict, 660, s);
  }

  // Quadrant button.
  const uint16_t button = dict.Next();
  {
    // The hit state is the only one with a shape, so the button reacts to the pointer but draws
    // nothing.
    swf::ButtonRecord hit;
    hit.hit = true;
    hit.character = square;
    hit.depth = 1;
    swf::ButtonAction quit;
    // Either change sets it off: the pointer moving onto the button, or a press while it is there.
    quit.conditions = swf::cond::kIdleToOverUp | swf::cond::kOverUpToOverDown;
    quit.actions.GetURL("FSCommand:Quit", "");
    tags.DefineButton2(button, false, {hit}, {quit});
  }

  // Main timeline.
  for (const auto& w : Watches()) {
    tags.PlaceObject2(
        WithName(WithMatrix(Place(w.main_depth, watch_clip[static_cast<size_t>(w.watch)]),
                            Matrix::Scale(kOne / 2, kOne / 2, w.x, w.y)),
                 WatchName(w.watch)));
  }
  tags.PlaceObject2(
      WithMatrix(Place(86, wordmark), Matrix::Translate(kWordmarkAt[0][0], kWordmarkAt[0][1])));
  // The text starts at x 16169 - 2890 = 13279, to the right of the 12800 wide stage, so the clip
  // runs out of view.
  tags.PlaceObject2(WithMatrix(Place(87, timer_clip), Matrix::Translate(16169, 4511)));
  // The 800 x 800 square becomes 6400 x 4800 around each of these centres, a quarter of the 12800
  // x 9600 stage, so the four cover it. Their depths put them above everything else.
  constexpr struct {
    uint16_t depth;
    int32_t x, y;
  } kButtons[4] = {{89, 3200, 2400}, {91, 9600, 2400}, {93, 3200, 7200}, {95, 9600, 7200}};
  for (const auto& b : kButtons)
    tags.PlaceObject2(
        WithMatrix(Place(b.depth, button), Matrix::Scale(8 * kOne, 6 * kOne, b.x, b.y)));
  tags.DoAction(MainScript(0));
  tags.ShowFrame();
  for (int f = 1; f < 4; ++f) {
    // The wordmark stays placed and just gets a new position; the script of the frame then
    // switches the watch.
    swf::Placement p;
    p.depth = 86;
    p.move = true;
    tags.PlaceObject2(WithMatrix(p, Matrix::Translate(kWordmarkAt[f][0], kWordmarkAt[f][1])));
    tags.DoAction(MainScript(f));
    tags.ShowFrame();
  }
  tags.RemoveObject2(86);
  tags.RemoveObject2(87);
  // Frame 5 closes the round: GotoFrame counts from 0, so this leads back to frame 1.
  tags.DoAction(swf::Actions().GotoFrame(0));
  tags.ShowFrame();
  // Frame 5 jumps away before this one, which serves as the script that the timer clip calls by
  // its label.
  tags.FrameLabel("timer");
  tags.DoAction(swf::Actions().NextFrame());
  tags.ShowFrame();
  // Empty frames that bring the timeline to 11, the count given in the header.
  for (int f = 7; f <= 11; ++f) tags.ShowFrame();
  tags.End();

  // Photographs, cover and fades take 18 ids, the 11 hands 33, the fonts 2, the days 31, the date
  // wheel 1, the watch clips 4, the wordmark 1, the timer 2 and the button 1, together 93. Whoever
  // adds or drops a character must change this number.
  if (dict.last() != 93)
    throw swf::WriteError("the dictionary holds " + std::to_string(dict.last()) +
                          " characters, not 93");
  swf::MovieHeader h;
  h.version = 4;
  h.stage = {0, 12800, 0, 9600};
  // 8.8 fixed point: 0x19 is 25, so 25.0 frames a second.
  h.frame_rate_8_8 = 0x1900;
  h.frame_count = 11;
  return swf::WriteMovie(h, tags);
}

}  // namespace ws::authoring::clock_movie
