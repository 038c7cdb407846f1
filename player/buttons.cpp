// Pointer input: which button the pointer is over (hit testing through the buttons' hit
// shapes, topmost first) and the button state machine (idle, over-up, over-down, out-down;
// buttons that track as a menu hand the press on to the button the pointer enters).
#include <algorithm>
#include <vector>

#include "player/budgets.h"
#include "player/player_impl.h"

namespace ws::player {
namespace {

using format::CharacterKind;
using timeline::ButtonState;
using timeline::Instance;

// Whether `p` (shape space) lies in a fill or on a stroke of `shape`.
bool PointInShape(const Shape& shape, Point p, std::vector<uint8_t>& parity) {
  // One slot per fill, which edges number from 1. Slot 0 stands for "no fill": it is flipped like
  // the others, but the loop at the end starts at 1 and never reads it.
  parity.assign(shape.fills.size() + 1, 0);
  bool on_line = false;
  auto segment = [&](double x0, double y0, double x1, double y1, const Edge& e) {
    // Counts a segment only when exactly one end has y above p.y, so a corner shared by two
    // segments is not counted twice. Level segments never pass, which keeps the division below
    // from dividing by zero.
    if ((y0 > p.y) != (y1 > p.y)) {
      const double xi = x0 + (p.y - y0) * (x1 - x0) / (y1 - y0);
      // Even-odd test along a ray towards +x. For a square from x 0 to 100, a point at x 50
      // crosses only the side at 100 and its fill turns odd (inside); a point at -10 crosses both
      // sides and it turns even again.
      if (xi > p.x && e.fill0 != e.fill1) {
        if (e.fill0 < parity.size()) parity[e.fill0] ^= 1;
        if (e.fill1 < parity.size()) parity[e.fill1] ^= 1;
      }
    }
    if (e.line && e.line <= shape.lines.size()) {
      // Lines are numbered from 1, with 0 for none. The width counts as at least 20, so a hairline
      // can still be hit within 10 units of its centre.
      const double half = std::max(shape.lines[e.line - 1].width, uint16_t{20}) / 2.0;
      const double dx = x1 - x0, dy = y1 - y0;
      const double len2 = dx * dx + dy * dy;
      // The nearest point of the segment, clamped to its ends; a segment of no length is tested as
      // a point.
      double t = len2 > 0 ? ((p.x - x0) * dx + (p.y - y0) * dy) / len2 : 0;
      t = std::clamp(t, 0.0, 1.0);
      const double ex = x0 + t * dx - p.x, ey = y0 + t * dy - p.y;
      if (ex * ex + ey * ey <= half * half) on_line = true;
    }
  };
  for (const Edge& e : shape.edges) {
    if (!e.curved) {
      segment(e.x0, e.y0, e.x1, e.y1, e);
      continue;
    }
    double px = e.x0, py = e.y0;
    // Curves are tested as eight chords. The last step has t = 1 and lands exactly on the edge's
    // end, so the outline stays closed for the parity count.
    constexpr int kSteps = 8;
    for (int i = 1; i <= kSteps; ++i) {
      const double t = static_cast<double>(i) / kSteps, u = 1 - t;
      const double x = u * u * e.x0 + 2 * u * t * e.cx + t * t * e.x1;
      const double y = u * u * e.y0 + 2 * u * t * e.cy + t * t * e.y1;
      segment(px, py, x, y, e);
      px = x;
      py = y;
    }
  }
  if (on_line) return true;
  for (size_t f = 1; f < parity.size(); ++f)
    if (parity[f]) return true;
  return false;
}

bool Contains(const Rect& r, Point p) {
  return p.x >= r.xmin && p.x <= r.xmax && p.y >= r.ymin && p.y <= r.ymax;
}

}  // namespace

void PlayerImpl::PointerMove(float x, float y) {
  RunBurst([&] {
    pointer_in_ = true;
    UpdatePointer(view_inverse_.Apply(x, y));
  });
}

void PlayerImpl::PointerDown(float x, float y) {
  RunBurst([&] {
    pointer_in_ = true;
    const Point p = view_inverse_.Apply(x, y);
    // Must run before pressed_ is set: it takes an idle button under the pointer to OverUp, the
    // only state the press below accepts.
    UpdatePointer(p);
    pressed_ = true;
    if (auto h = hover_.lock(); h && !h->removed && h->button_state == ButtonState::OverUp) {
      Transition(*h, ButtonState::OverDown, format::kOverUpToOverDown);
      pressed_button_ = h;
    }
  });
}

void PlayerImpl::PointerUp(float x, float y) {
  RunBurst([&] {
    const Point p = view_inverse_.Apply(x, y);
    // Runs while the press is still held, so that the pressed button is OverDown or OutDown
    // according to where the release happens.
    UpdatePointer(p);
    pressed_ = false;
    if (auto b = pressed_button_.lock(); b && !b->removed) {
      if (b->button_state == ButtonState::OverDown) {
        Transition(*b, ButtonState::OverUp, format::kOverDownToOverUp);
        // The press may have been handed on from another menu button, leaving hover_ on that one;
        // hover_ must name the button now in OverUp, or leaving it would not return it to Idle.
        hover_ = b;
      } else if (b->button_state == ButtonState::OutDown) {
        Transition(*b, ButtonState::Idle, format::kOutDownToIdle);
      }
    }
    pressed_button_.reset();
    // Once more without the press: after dragging from one plain button to another, the first has
    // just gone Idle and the second now becomes OverUp.
    UpdatePointer(p);
  });
}

void PlayerImpl::PointerLeave() {
  RunBurst([&] {
    pointer_in_ = false;
    // pressed_button_ is kept, so a later release still reaches the button, and coming back over
    // it returns it to OverDown.
    if (auto b = pressed_button_.lock();
        b && !b->removed && b->button_state == ButtonState::OverDown) {
      Transition(*b, ButtonState::OutDown, format::kOverDownToOutDown);
    }
    if (auto h = hover_.lock(); h && !h->removed && h->button_state == ButtonState::OverUp) {
      Transition(*h, ButtonState::Idle, format::kOverUpToIdle);
    }
    hover_.reset();
  });
}

Instance* PlayerImpl::HitButton(Instance& clip, const Matrix& m, Point p) {
  // Collect lists children first to last and later ones paint over earlier ones, so walking
  // backwards meets the topmost first. Only buttons are tested: a plain shape lying above one does
  // not block it.
  for (size_t i = clip.children.size(); i-- > 0;) {
    if (hit_edges_left_ == 0) {
      ReportOnce(reported_hits_, "pointer tests cut off: one pointer event spent the budget of " +
                                     std::to_string(budget::kHitTestEdges) +
                                     " edges tested; buttons beyond are not hit");
      return nullptr;
    }
    Instance& c = *clip.children[i];
    if (!c.visible || c.clip_depth) continue;
    const Matrix cm = Matrix::Concat(m, c.matrix);
    if (c.IsClip()) {
      if (Instance* hit = HitButton(c, cm, p)) return hit;
    } else if (c.kind == CharacterKind::Button && HitTest(c, cm, p)) {
      return &c;
    }
  }
  return nullptr;
}

bool PlayerImpl::HitTest(const Instance& button, const Matrix& m, Point p) {
  for (const format::ButtonRecord& rec : button.def->button->records) {
    if (!(rec.states & format::kButtonHitTest)) continue;
    const format::Character* def = movie_->Find(rec.character);
    if (!def) continue;
    Matrix inv;
    // A matrix without an inverse squeezes the record flat, leaving no area to hit.
    if (!Matrix::Concat(m, rec.matrix).Invert(inv)) continue;
    const Point local = inv.Apply(p);
    const size_t edges = def->shape   ? def->shape->edges.size()
                         : def->morph ? def->morph->start_edges.size()
                                      : 1;
    if (edges > hit_edges_left_) {
      hit_edges_left_ = 0;  // the next button met reports it
      return false;
    }
    // Charged before the test, whether or not it hits, so the budget bounds the work of one search
    // over the whole tree.
    hit_edges_left_ -= edges;
    switch (def->kind) {
      case CharacterKind::Shape:
        if (PointInShape(*def->shape, local, parity_)) return true;
        break;
      case CharacterKind::Morph:
        // Ratio 0, the same form in which Draw shows a morph inside a button.
        MorphAt(*def->morph, 0, morph_scratch_);
        if (PointInShape(morph_scratch_, local, parity_)) return true;
        break;
      case CharacterKind::Text:
      case CharacterKind::Bitmap:
        if (Contains(def->bounds, local)) return true;
        break;
      default:
        break;
    }
  }
  return false;
}

void PlayerImpl::Transition(Instance& b, ButtonState to, uint16_t condition) {
  b.button_state = to;
  if (!b.parent) return;
  // A script may remove the button or its parent. Both are held because the loop goes on reading
  // the button's actions; the rest are skipped once the parent is removed. The new state is
  // already set when the scripts run.
  const std::shared_ptr<Instance> hold = b.shared_from_this();
  const std::shared_ptr<Instance> owner = b.parent->shared_from_this();
  for (const format::ButtonAction& a : b.def->button->actions) {
    if ((a.conditions & condition) && !owner->removed) machine_.Run(*owner, a.actions);
  }
}

void PlayerImpl::UpdatePointer(Point p) {
  // Button scripts run inside the transitions and may remove buttons: hold what we use.
  hit_edges_left_ = budget::kHitTestEdges;
  Instance* hit = pointer_in_ ? HitButton(stage_.root(), Matrix{}, p) : nullptr;
  peak_hit_edges_ = std::max(peak_hit_edges_, budget::kHitTestEdges - hit_edges_left_);
  const std::shared_ptr<Instance> over = hit ? hit->shared_from_this() : nullptr;
  auto alive = [](const std::shared_ptr<Instance>& i) { return i && !i->removed; };
  // While a button holds the press, only it and a menu button being entered change state; hover_
  // is left alone until the release.
  if (auto b = pressed_button_.lock(); alive(b)) {
    const bool menu = b->def->button->track_as_menu;
    if (over == b && b->button_state == ButtonState::OutDown) {
      Transition(*b, ButtonState::OverDown, format::kOutDownToOverDown);
    } else if (over != b && b->button_state == ButtonState::OverDown) {
      // A menu button gives the press up for good, while a plain one keeps it as OutDown and can
      // take it back.
      if (menu) {
        Transition(*b, ButtonState::Idle, format::kOverDownToIdle);
        pressed_button_.reset();
      } else {
        Transition(*b, ButtonState::OutDown, format::kOverDownToOutDown);
      }
    }
    if (menu && alive(over) && over != b && over->def->button->track_as_menu &&
        over->button_state == ButtonState::Idle) {
      Transition(*over, ButtonState::OverDown, format::kIdleToOverDown);
      pressed_button_ = over;
    }
    return;
  }
  // The pointer is down but no button holds the press, as when it went down on empty stage: a menu
  // button entered now takes it.
  if (pressed_ && alive(over) && over->def->button->track_as_menu &&
      over->button_state == ButtonState::Idle) {
    Transition(*over, ButtonState::OverDown, format::kIdleToOverDown);
    pressed_button_ = over;
    hover_ = over;
    return;
  }
  auto h = hover_.lock();
  // The old button is left before the new one is entered, so its scripts run first. They may
  // remove the new one, hence the repeated alive checks below.
  if (h && h != over) {
    if (alive(h) && h->button_state == ButtonState::OverUp)
      Transition(*h, ButtonState::Idle, format::kOverUpToIdle);
    hover_.reset();
  }
  if (alive(over) && !pressed_ && over->button_state == ButtonState::Idle) {
    Transition(*over, ButtonState::OverUp, format::kIdleToOverUp);
  }
  if (alive(over)) hover_ = over;
}

}  // namespace ws::player
