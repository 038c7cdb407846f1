/*
 * Turns characters of a font file into contours in unscaled font units. The constructor opens the
 * library and the face, which stay open as long as the object lives. Glyph loads one character
 * into the face's glyph slot, then FreeType walks the outline and the callbacks append each piece
 * to the contour list passed as the user pointer.
 */
#include "authoring/clock_movie/glyphs.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

namespace ws::authoring::clock_movie {

struct FontFile::Impl {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  std::string path;
  ~Impl() {
    // The face goes first, because closing the library also frees its faces. The null checks cover
    // a constructor that threw halfway.
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
};

FontFile::FontFile(const std::string& path) : impl_(std::make_unique<Impl>()) {
  impl_->path = path;
  if (FT_Init_FreeType(&impl_->library) != 0) throw FontError("cannot start FreeType");
  if (FT_New_Face(impl_->library, path.c_str(), 0, &impl_->face) != 0)
    throw FontError(path + ": cannot open as a font");
  if (!FT_IS_SCALABLE(impl_->face)) throw FontError(path + ": not an outline font");
}

FontFile::~FontFile() = default;

double FontFile::UnitsPerEm() const {
  return impl_->face->units_per_EM;
}

namespace {
PointF ToF(const FT_Vector* v) {
  return {static_cast<double>(v->x), static_cast<double>(v->y)};
}

int MoveTo(const FT_Vector* to, void* user) {
  auto* out = static_cast<std::vector<Contour>*>(user);
  // FreeType starts each contour with a move, so the other callbacks can rely on back() existing.
  out->push_back(Contour{ToF(to), {}});
  return 0;
}
int LineTo(const FT_Vector* to, void* user) {
  auto* out = static_cast<std::vector<Contour>*>(user);
  const PointF p = ToF(to);
  out->back().LineTo(p.x, p.y);
  return 0;
}
int ConicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
  auto* out = static_cast<std::vector<Contour>*>(user);
  const PointF c = ToF(control), p = ToF(to);
  out->back().CurveTo(c.x, c.y, p.x, p.y);
  return 0;
}
// A cubic is stood in for by one quadratic through the same end points.
int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
  auto* out = static_cast<std::vector<Contour>*>(user);
  const PointF p0 = out->back().End(), a = ToF(c1), b = ToF(c2), p = ToF(to);
  // This control point keeps the cubic's midpoint: heights 0, 40, 40, 0 give (3 * 80) / 4 = 60,
  // and both curves pass through 30 halfway.
  const PointF c{(3 * (a.x + b.x) - p0.x - p.x) / 4, (3 * (a.y + b.y) - p0.y - p.y) / 4};
  out->back().CurveTo(c.x, c.y, p.x, p.y);
  return 0;
}
}  // namespace

GlyphOutline FontFile::Glyph(char32_t code) const {
  FT_Face face = impl_->face;
  const FT_UInt index = FT_Get_Char_Index(face, code);
  // Index 0 is the font's missing-glyph entry, which would otherwise be drawn as a box or blank.
  if (index == 0) throw FontError(impl_->path + ": no glyph for code " + std::to_string(code));
  // Without scaling, no pixel size has to be set first.
  if (FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0 ||
      face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
    throw FontError(impl_->path + ": cannot load the outline of code " + std::to_string(code));
  GlyphOutline g;
  FT_Outline_Funcs funcs{};
  funcs.move_to = MoveTo;
  funcs.line_to = LineTo;
  funcs.conic_to = ConicTo;
  funcs.cubic_to = CubicTo;
  if (FT_Outline_Decompose(&face->glyph->outline, &funcs, &g.contours) != 0)
    throw FontError(impl_->path + ": cannot read the outline of code " + std::to_string(code));
  g.advance = static_cast<double>(face->glyph->metrics.horiAdvance);
  // Close every contour explicitly.
  for (auto& c : g.contours) {
    const PointF e = c.End();
    if (e.x != c.start.x || e.y != c.start.y) c.LineTo(c.start.x, c.start.y);
  }
  return g;
}

}  // namespace ws::authoring::clock_movie
