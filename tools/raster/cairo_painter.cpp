/*
 * Draws the Shape model through Cairo straight into the caller's frame buffer. Begin or BeginOver
 * calls Start, which wraps the target's pixels in a surface and sets the clip; DrawShape then
 * paints, and End flushes and releases both Cairo objects. Shapes store loose edges with a fill
 * index on either side, so each fill's boundary is gathered, turned to run one way and chained
 * into contours before filling. Points are transformed to pixels here, and Cairo's own matrix
 * stays at identity apart from the surface offset.
 */
#include "tools/raster/cairo_painter.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

namespace ws::player {
namespace {

// The determinant is tested for finiteness as well, since finite entries can still overflow when
// multiplied. A near-zero one means the shape collapses to a line or point and the matrix has no
// usable inverse.
bool Usable(const Matrix& m) {
  for (double v : {m.a, m.b, m.c, m.d, m.tx, m.ty})
    if (!std::isfinite(v)) return false;
  const double det = m.Determinant();
  return std::isfinite(det) && std::fabs(det) > 1e-12;
}

cairo_matrix_t ToCairo(const Matrix& m) {
  cairo_matrix_t cm;
  cairo_matrix_init(&cm, m.a, m.b, m.c, m.d, m.tx, m.ty);
  return cm;
}

void SetColor(cairo_pattern_t* pattern, double offset, RGBA c, const ColorTransform& cx,
              bool stop) {
  // The transform is applied to the stop itself, so Cairo interpolates between already transformed
  // colours.
  const RGBA t = cx.Apply(c);
  if (stop) {
    cairo_pattern_add_color_stop_rgba(pattern, offset, t.r / 255.0, t.g / 255.0, t.b / 255.0,
                                      t.a / 255.0);
  }
}

// An edge in pixel coordinates, turned so that the fill being outlined lies on the same side of
// each edge in the list. The control point c counts only when curved is set.
struct DirectedEdge {
  Point p0, c, p1;
  bool curved;
};

class CairoPainter final : public Painter {
 public:
  explicit CairoPainter(Quality quality) : quality_(quality) {}
  // Releases the surface and context if the owner drops the painter in the middle of a frame.
  ~CairoPainter() override { End(); }

  using Painter::Begin;
  void Begin(FrameBuffer& target, const Region& clip, RGBA background) override {
    if (!Start(target, clip)) return;
    // SOURCE replaces what the clipped pixels held, alpha included, so a translucent background
    // does not mix with the previous frame. Shapes need OVER again afterwards.
    cairo_set_operator(cr_, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr_, background.r / 255.0, background.g / 255.0, background.b / 255.0,
                          background.a / 255.0);
    cairo_paint(cr_);
    cairo_set_operator(cr_, CAIRO_OPERATOR_OVER);
  }

  // Leaves the existing pixels as the backdrop. A new Cairo context already composes with OVER, so
  // no operator is set.
  void BeginOver(FrameBuffer& target, const Region& clip) override { (void)Start(target, clip); }

  void DrawShape(const Shape& shape, const Matrix& to_pixels, const ColorTransform& cx,
                 const RGBA* solid) override {
    // The context is null outside a frame and after a Begin on an empty target, and drawing is
    // then a no-op.
    if (cr_ == nullptr || !Usable(to_pixels)) return;
    // Fills: several fills of one shape add up before they land, so shared edges close.
    std::vector<size_t> used;
    for (size_t f = 1; f <= shape.fills.size(); ++f) {
      for (const Edge& e : shape.edges) {
        // Fill indices count from 1. An edge with the same fill on both sides is interior and
        // bounds nothing, so a fill counts as used once some edge has it on exactly one side.
        if ((e.fill0 == f) != (e.fill1 == f)) {
          used.push_back(f);
          break;
        }
      }
    }
    // Where two fills share an edge through a pixel, each covers half of it. ADD gives 0.5 + 0.5 =
    // 1, while OVER would give 0.5 + 0.5 * 0.5 = 0.75 and let the backdrop show as a seam.
    const bool group = used.size() > 1 && solid == nullptr;
    if (group) {
      cairo_push_group(cr_);
      cairo_set_operator(cr_, CAIRO_OPERATOR_ADD);
    }
    if (solid != nullptr) {
      // Every fill paints the same colour: one path of every boundary between filled and
      // unfilled.
      cairo_new_path(cr_);
      AppendSolidOutline(shape, to_pixels);
      SetSolid(*solid, cx);
      cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
      cairo_fill(cr_);
    } else {
      for (size_t f : used) {
        cairo_new_path(cr_);
        AppendFillOutline(shape, f, to_pixels);
        // A fill without a usable source is skipped, and the path already built for it is thrown
        // away by the next cairo_new_path.
        if (!SetFillSource(shape.fills[f - 1], to_pixels, cx)) continue;
        cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
        cairo_fill(cr_);
      }
    }
    cairo_new_path(cr_);
    if (group) {
      // The summed fills land on the target in a single OVER, so translucent fills blend with the
      // backdrop once.
      cairo_pop_group_to_source(cr_);
      cairo_set_operator(cr_, CAIRO_OPERATOR_OVER);
      cairo_paint(cr_);
    }
    // Lines, one style after another, over the fills.
    const double scale = std::sqrt(std::fabs(to_pixels.Determinant()));
    for (size_t l = 1; l <= shape.lines.size(); ++l) {
      cairo_new_path(cr_);
      bool any = false;
      for (const Edge& e : shape.edges) {
        if (e.line != l) continue;
        any = true;
        const Point p0 = to_pixels.Apply(e.x0, e.y0), p1 = to_pixels.Apply(e.x1, e.y1);
        // Each edge is a subpath of its own, so edges may come in any order and need not connect.
        cairo_move_to(cr_, p0.x, p0.y);
        if (e.curved) {
          const Point c = to_pixels.Apply(e.cx, e.cy);
          CurveTo(p0, c, p1);
        } else {
          cairo_line_to(cr_, p1.x, p1.y);
        }
      }
      if (!any) continue;
      SetSolid(shape.lines[l - 1].color, cx);
      // The points are already in pixels, so the width is scaled by hand with the matrix's mean
      // scale. A width of 20 at scale 0.15 gives 3 pixels; at 0.01 it would be 0.2 and is raised
      // to 1, so thin lines stay visible.
      cairo_set_line_width(cr_, std::max(1.0, shape.lines[l - 1].width * scale));
      // Neighbouring edges are separate subpaths and get no join between them; the round caps fill
      // the corner where they meet.
      cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
      cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
      cairo_stroke(cr_);
    }
    cairo_new_path(cr_);
  }

  // The flush makes pending drawing reach the caller's pixels before the surface goes. Clearing
  // the pointers lets End run again from the destructor or the next Start without effect.
  void End() override {
    if (cr_ != nullptr) {
      cairo_destroy(cr_);
      cr_ = nullptr;
    }
    if (surface_ != nullptr) {
      cairo_surface_flush(surface_);
      cairo_surface_destroy(surface_);
      surface_ = nullptr;
    }
  }

 private:
  // The surface over the target, clipped. False when there is nothing to draw into.
  bool Start(FrameBuffer& target, const Region& clip) {
    // A frame left open is closed first, otherwise its surface and context would leak.
    End();
    target_ = target;
    if (target.pixels == nullptr || target.width <= 0 || target.height <= 0) return false;
    // The surface draws into the target's own memory, which must therefore stay valid until End.
    // Stride is in pixels and Cairo wants bytes, hence the factor 4.
    surface_ = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(target.pixels),
                                                   CAIRO_FORMAT_ARGB32, target.width, target.height,
                                                   target.stride * 4);
    // Drawing is in view pixels; the target holds them from (x0, y0) on.
    cairo_surface_set_device_offset(surface_, -target.x0, -target.y0);
    cr_ = cairo_create(surface_);
    cairo_set_antialias(cr_,
                        quality_ == Quality::High ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
    // The clip is the union of the region's rectangles (none: an empty clip).
    cairo_rectangle(cr_, 0, 0, 0, 0);
    for (const Region::Band& band : clip.bands())
      for (const Region::Span& s : clip.SpansOf(band))
        cairo_rectangle(cr_, s.x0, band.y0, s.x1 - s.x0, band.y1 - band.y0);
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
    // Clipping also clears the path, so the rectangles do not leak into the first fill.
    cairo_clip(cr_);
    // For an empty clip the context still exists, so later draw calls run but change no pixel;
    // only the background paint is skipped.
    return !clip.Empty();
  }

  // Cairo has only cubic curves, so the quadratic is raised a degree by placing both controls two
  // thirds of the way to c. With ends at 0 and c at 3 both controls are at 2, and the midpoint is
  // 1.5 either way.
  void CurveTo(Point p0, Point c, Point p1) {
    cairo_curve_to(cr_, p0.x + 2.0 / 3.0 * (c.x - p0.x), p0.y + 2.0 / 3.0 * (c.y - p0.y),
                   p1.x + 2.0 / 3.0 * (c.x - p1.x), p1.y + 2.0 / 3.0 * (c.y - p1.y), p1.x, p1.y);
  }

  // Chains directed edges end to start into contours and appends them to the path.
  void AppendContours(std::vector<DirectedEdge>& edges) {
    // Ends are matched by exact equality. That works because equal shape coordinates pass through
    // the same matrix and give identical doubles. Several edges may start at one point, hence a
    // multimap.
    std::multimap<std::pair<double, double>, size_t> by_start;
    for (size_t i = 0; i < edges.size(); ++i)
      by_start.emplace(std::make_pair(edges[i].p0.x, edges[i].p0.y), i);
    std::vector<bool> done(edges.size(), false);
    for (size_t first = 0; first < edges.size(); ++first) {
      if (done[first]) continue;
      size_t cur = first;
      cairo_move_to(cr_, edges[cur].p0.x, edges[cur].p0.y);
      while (true) {
        done[cur] = true;
        const DirectedEdge& e = edges[cur];
        if (e.curved) {
          CurveTo(e.p0, e.c, e.p1);
        } else {
          cairo_line_to(cr_, e.p1.x, e.p1.y);
        }
        auto range = by_start.equal_range({e.p1.x, e.p1.y});
        size_t next = edges.size();
        for (auto it = range.first; it != range.second; ++it) {
          // Taking only unused edges puts each edge in exactly one contour and guarantees that the
          // walk ends.
          if (!done[it->second]) {
            next = it->second;
            break;
          }
        }
        if (next == edges.size()) break;
        cur = next;
      }
      // If no edge continues the chain, the contour is closed with a straight line back to its
      // start.
      cairo_close_path(cr_);
    }
  }

  static DirectedEdge Directed(const Edge& e, const Matrix& m, bool reversed) {
    DirectedEdge d;
    d.p0 = m.Apply(reversed ? e.x1 : e.x0, reversed ? e.y1 : e.y0);
    d.p1 = m.Apply(reversed ? e.x0 : e.x1, reversed ? e.y0 : e.y1);
    // A quadratic curve keeps its control point when run backwards, so only the ends are swapped.
    d.c = m.Apply(e.cx, e.cy);
    d.curved = e.curved;
    return d;
  }

  // Edges with f as fill1 run as stored and those with f as fill0 run backwards, which puts the
  // fill on the same side of each. Without the reversal the ends would not chain and the winding
  // rule could cancel areas.
  void AppendFillOutline(const Shape& shape, size_t f, const Matrix& m) {
    std::vector<DirectedEdge> edges;
    for (const Edge& e : shape.edges) {
      if (e.fill0 == f && e.fill1 == f) continue;
      if (e.fill1 == f) edges.push_back(Directed(e, m, false));
      if (e.fill0 == f) edges.push_back(Directed(e, m, true));
    }
    AppendContours(edges);
  }

  void AppendSolidOutline(const Shape& shape, const Matrix& m) {
    const size_t n = shape.fills.size();
    std::vector<DirectedEdge> edges;
    for (const Edge& e : shape.edges) {
      // An index beyond the fill list counts as unfilled. Edges between two filled areas drop out,
      // so no seam appears inside the single-colour silhouette.
      const bool in0 = e.fill0 != 0 && e.fill0 <= n, in1 = e.fill1 != 0 && e.fill1 <= n;
      if (in0 == in1) continue;
      edges.push_back(Directed(e, m, in0));
    }
    AppendContours(edges);
  }

  void SetSolid(RGBA color, const ColorTransform& cx) {
    const RGBA c = cx.Apply(color);
    cairo_set_source_rgba(cr_, c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0);
  }

  // Sets the context's source for one fill, or returns false when the fill cannot be painted, in
  // which case the source is left as it was.
  bool SetFillSource(const FillStyle& fill, const Matrix& to_pixels, const ColorTransform& cx) {
    switch (fill.kind) {
      case FillKind::Solid:
        SetSolid(fill.color, cx);
        return true;
      case FillKind::LinearGradient:
      case FillKind::RadialGradient: {
        if (fill.stops.empty()) return false;
        Matrix inv;
        const Matrix full = Matrix::Concat(to_pixels, fill.matrix);
        // Cairo's pattern matrix maps from the drawing to the pattern, the opposite of the fill's
        // matrix, so the combined matrix has to be inverted.
        if (!Usable(full) || !full.Invert(inv)) return false;
        cairo_pattern_t* p = fill.kind == FillKind::LinearGradient
                                 ? cairo_pattern_create_linear(-16384, 0, 16384, 0)
                                 : cairo_pattern_create_radial(0, 0, 0, 0, 0, 16384);
        // Ratios of 0 to 255 become offsets of 0 to 1. In a radial gradient a ratio of 128
        // therefore sits at radius 16384 * 128 / 255, about 8224.
        for (const GradientStop& s : fill.stops) SetColor(p, s.ratio / 255.0, s.color, cx, true);
        cairo_pattern_set_extend(p, CAIRO_EXTEND_PAD);
        const cairo_matrix_t cm = ToCairo(inv);
        cairo_pattern_set_matrix(p, &cm);
        cairo_set_source(cr_, p);
        // The context holds its own reference to the pattern, so ours can be dropped at once.
        cairo_pattern_destroy(p);
        return true;
      }
      case FillKind::Bitmap: {
        const Bitmap* bmp = fill.bitmap.get();
        // The pixel count is checked too, because the copy below reads width times height entries.
        if (bmp == nullptr || bmp->width <= 0 || bmp->height <= 0 ||
            bmp->pixels.size() < static_cast<size_t>(bmp->width) * bmp->height)
          return false;
        Matrix inv;
        const Matrix full = Matrix::Concat(to_pixels, fill.matrix);
        if (!Usable(full) || !full.Invert(inv)) return false;
        // The image, colour-transformed per pixel on straight colour.
        image_.assign(bmp->pixels.begin(),
                      bmp->pixels.begin() + static_cast<ptrdiff_t>(bmp->width) * bmp->height);
        if (!cx.IsIdentity()) {
          for (uint32_t& p : image_) {
            const uint32_t a = p >> 24;
            RGBA c{0, 0, 0, static_cast<uint8_t>(a)};
            if (a != 0) {
              c.r = static_cast<uint8_t>(
                  std::min<uint32_t>(255, (((p >> 16) & 255) * 255 + a / 2) / a));
              c.g = static_cast<uint8_t>(
                  std::min<uint32_t>(255, (((p >> 8) & 255) * 255 + a / 2) / a));
              c.b = static_cast<uint8_t>(std::min<uint32_t>(255, ((p & 255) * 255 + a / 2) / a));
            }
            // A fully transparent pixel has no colour to recover and stays zero unless the
            // transform adds alpha; in that case it starts from black.
            const RGBA t = (a == 0 && cx.aa <= 0) ? RGBA{0, 0, 0, 0} : cx.Apply(c);
            // Multiplies alpha back in, as the ARGB32 format requires: 200 at alpha 128 gives
            // (25600 + 127) / 255 = 100.
            auto mul = [&](uint32_t v) { return (v * t.a + 127) / 255; };
            p = (uint32_t{t.a} << 24) | (mul(t.r) << 16) | (mul(t.g) << 8) | mul(t.b);
          }
        }
        cairo_surface_t* img = cairo_image_surface_create_for_data(
            reinterpret_cast<unsigned char*>(image_.data()), CAIRO_FORMAT_ARGB32, bmp->width,
            bmp->height, bmp->width * 4);
        cairo_pattern_t* p = cairo_pattern_create_for_surface(img);
        cairo_pattern_set_extend(p, fill.bitmap_repeat ? CAIRO_EXTEND_REPEAT : CAIRO_EXTEND_PAD);
        const bool smooth = fill.bitmap_smooth && quality_ == Quality::High;
        cairo_pattern_set_filter(p, smooth ? CAIRO_FILTER_BILINEAR : CAIRO_FILTER_NEAREST);
        const cairo_matrix_t cm = ToCairo(inv);
        cairo_pattern_set_matrix(p, &cm);
        cairo_set_source(cr_, p);
        cairo_pattern_destroy(p);
        cairo_surface_destroy(img);
        return true;
      }
    }
    return false;
  }

  Quality quality_;
  FrameBuffer target_;
  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
  // Pixels behind the current bitmap source. Cairo reads them during the fill without copying them
  // first, so they must outlive SetFillSource and may change only after that fill is done.
  std::vector<uint32_t> image_;
};

}  // namespace

std::unique_ptr<Painter> MakeCairoPainter(Quality quality) {
  return std::make_unique<CairoPainter>(quality);
}

}  // namespace ws::player
