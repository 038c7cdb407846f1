/*
 * Paints a watch dial with cairo: a gold disc, a smaller light disc that leaves a rim of it
 * showing, then twelve hour marks.
 */
#include "movie/clock/photos/paint.h"

namespace ws::movie::photos {

void DrawMilrose(cairo_t* cr, const DialPlane& dial) {
  cairo_save(cr);
  EnterDial(cr, dial);
  Circle(cr, 0, 0, 215);
  SetPattern(cr, Gold(-215, -215, 215, 215));
  cairo_fill(cr);
  Circle(cr, 0, 0, 185);
  SetColour(cr, Hex(0xf4f1ea));
  cairo_fill(cr);
  SetColour(cr, Hex(0x222222));
  // The loop gathers twelve separate segments in one path, which a single stroke then draws.
  for (int h = 0; h < 12; ++h) {
    const Point a = OnDial(h * 5, 175), b = OnDial(h * 5, 150);
    cairo_move_to(cr, a.x, a.y);
    cairo_line_to(cr, b.x, b.y);
  }
  cairo_set_line_width(cr, 6);
  cairo_stroke(cr);
  cairo_restore(cr);
}

}  // namespace ws::movie::photos
