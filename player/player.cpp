// The engine behind Player: the reader's movie, the display tree, the action machine, buttons
// and drawing.
//
// Order of a tick: the main timeline steps first (if playing), then its child clips in depth
// order, each stepping before its own children; clips created during this tick (by a frame
// just entered) do not step until the next tick. Display-list changes happen while stepping;
// the frame scripts they queue run afterwards, in the order they were queued (parents before
// children; a new sprite's frame-1 scripts right after those of the frame that placed it).
// A script's go-to queues the destination frame's scripts behind the running ones.
#include "player/player.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "player/actions/machine.h"
#include "player/format/movie.h"
#include "player/timeline/stage.h"

namespace ws::player {
namespace {

using format::CharacterKind;
using timeline::ButtonState;
using timeline::Instance;

const char* KindName(CharacterKind k) {
  switch (k) {
    case CharacterKind::Shape:
      return "shape";
    case CharacterKind::Morph:
      return "morph";
    case CharacterKind::Sprite:
      return "sprite";
    case CharacterKind::Text:
      return "text";
    case CharacterKind::Button:
      return "button";
    case CharacterKind::Bitmap:
      return "bitmap";
    case CharacterKind::Font:
      return "font";
    default:
      return "none";
  }
}

int ClampToInt(double v) {
  if (!(v > -1e8)) return -100000000;
  if (v > 1e8) return 100000000;
  return static_cast<int>(v);
}

IntRect Union(const IntRect& a, const IntRect& b) {
  return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

IntRect Intersect(const IntRect& a, const IntRect& b) {
  return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

long Area(const IntRect& r) {
  return r.Empty() ? 0 : static_cast<long>(r.Width()) * r.Height();
}

bool Touch(const IntRect& a, const IntRect& b) {
  return a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1;
}

// Pixel box of `b` under `m`, grown by `pad` pixels for anti-aliasing and strokes.
IntRect BoxOf(const Rect& b, const Matrix& m, double pad) {
  const Point ps[4] = {m.Apply(b.xmin, b.ymin), m.Apply(b.xmax, b.ymin), m.Apply(b.xmin, b.ymax),
                       m.Apply(b.xmax, b.ymax)};
  double x0 = ps[0].x, x1 = x0, y0 = ps[0].y, y1 = y0;
  for (const Point& p : ps) {
    x0 = std::min(x0, p.x);
    x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y);
    y1 = std::max(y1, p.y);
  }
  return {ClampToInt(std::floor(x0 - pad)), ClampToInt(std::floor(y0 - pad)),
          ClampToInt(std::ceil(x1 + pad)), ClampToInt(std::ceil(y1 + pad))};
}

// Merges rectangles: overlapping or touching ones always, then the cheapest pairs until at
// most `max_count` remain.
void MergeRects(std::vector<IntRect>& r, size_t max_count) {
  r.erase(std::remove_if(r.begin(), r.end(), [](const IntRect& x) { return x.Empty(); }), r.end());
  if (r.size() > 64) {
    IntRect all = r[0];
    for (const IntRect& x : r) all = Union(all, x);
    r.assign(1, all);
    return;
  }
  bool changed = true;
  while (changed) {
    changed = false;
    for (size_t i = 0; i < r.size() && !changed; ++i) {
      for (size_t j = i + 1; j < r.size(); ++j) {
        if (Touch(r[i], r[j])) {
          r[i] = Union(r[i], r[j]);
          r.erase(r.begin() + static_cast<long>(j));
          changed = true;
          break;
        }
      }
    }
  }
  while (r.size() > max_count) {
    size_t bi = 0, bj = 1;
    long best = -1;
    for (size_t i = 0; i < r.size(); ++i) {
      for (size_t j = i + 1; j < r.size(); ++j) {
        const long cost = Area(Union(r[i], r[j])) - Area(r[i]) - Area(r[j]);
        if (best < 0 || cost < best) {
          best = cost;
          bi = i;
          bj = j;
        }
      }
    }
    r[bi] = Union(r[bi], r[bj]);
    r.erase(r.begin() + static_cast<long>(bj));
  }
}

double StrokePad(const format::Character& def, const Matrix& m) {
  double w = 0;
  if (def.shape) {
    for (const LineStyle& l : def.shape->lines) w = std::max(w, static_cast<double>(l.width));
  } else if (def.morph) {
    for (const MorphLineStyle& l : def.morph->lines)
      w = std::max({w, static_cast<double>(l.start_width), static_cast<double>(l.end_width)});
  }
  const double scale = std::sqrt(std::fabs(m.Determinant()));
  return 2.0 + w * scale / 2.0;
}

// Whether `p` (shape space) lies in a fill or on a stroke of `shape`.
bool PointInShape(const Shape& shape, Point p, std::vector<uint8_t>& parity) {
  parity.assign(shape.fills.size() + 1, 0);
  bool on_line = false;
  auto segment = [&](double x0, double y0, double x1, double y1, const Edge& e) {
    if ((y0 > p.y) != (y1 > p.y)) {
      const double xi = x0 + (p.y - y0) * (x1 - x0) / (y1 - y0);
      if (xi > p.x && e.fill0 != e.fill1) {
        if (e.fill0 < parity.size()) parity[e.fill0] ^= 1;
        if (e.fill1 < parity.size()) parity[e.fill1] ^= 1;
      }
    }
    if (e.line && e.line <= shape.lines.size()) {
      const double half = std::max(shape.lines[e.line - 1].width, uint16_t{20}) / 2.0;
      const double dx = x1 - x0, dy = y1 - y0;
      const double len2 = dx * dx + dy * dy;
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

class PlayerImpl final : public Player {
 public:
  PlayerImpl(std::shared_ptr<format::Movie> movie, const Settings& settings,
             CommandHandler on_command)
      : movie_(std::move(movie)),
        settings_(settings),
        on_command_(std::move(on_command)),
        stage_(movie_),
        machine_(stage_, Hooks(), movie_->version) {
    machine_.high_quality = settings_.quality == Quality::High;
  }

  void Start() {
    Entry entry(*this);
    machine_.NewBurst();
    stage_.Start(settings_.play);
    machine_.RunPending();
  }

  double FrameRate() const override { return movie_->frame_rate; }
  RGBA Background() const override { return settings_.background.value_or(movie_->background); }
  int StageWidthTwips() const override { return movie_->stage.xmax - movie_->stage.xmin; }
  int StageHeightTwips() const override { return movie_->stage.ymax - movie_->stage.ymin; }

  void SetViewSize(int width_px, int height_px) override {
    view_w_ = std::max(0, width_px);
    view_h_ = std::max(0, height_px);
    const double sw = StageWidthTwips() / 20.0, sh = StageHeightTwips() / 20.0;
    double sx = 1, sy = 1;
    if (sw > 0 && sh > 0) {
      const double fx = view_w_ / sw, fy = view_h_ / sh;
      switch (settings_.scale) {
        case ScaleMode::NoBorder:
          sx = sy = std::max(fx, fy);
          break;
        case ScaleMode::ShowAll:
          sx = sy = std::min(fx, fy);
          break;
        case ScaleMode::ExactFit:
          sx = fx, sy = fy;
          break;
        case ScaleMode::NoScale:
          sx = sy = 1;
          break;
      }
    }
    view_.a = sx / 20.0;
    view_.d = sy / 20.0;
    view_.b = view_.c = 0;
    view_.tx = (view_w_ - sw * sx) / 2.0 - movie_->stage.xmin * view_.a;
    view_.ty = (view_h_ - sh * sy) / 2.0 - movie_->stage.ymin * view_.d;
    if (!view_.Invert(view_inverse_)) view_inverse_ = Matrix{};
    full_redraw_ = true;
  }

  void Tick() override {
    Entry entry(*this);
    stage_.set_tick(stage_.tick() + 1);
    machine_.time_ms = static_cast<double>(stage_.tick()) * 1000.0 / movie_->frame_rate;
    machine_.NewBurst();
    Advance(stage_.root());
    machine_.RunPending();
  }

  void GotoFrame(std::string_view path, int32_t index) override {
    Instance* clip = stage_.ResolveHost(path);
    if (!clip || !clip->IsClip() || clip->removed) return;
    if (index < 0 || index >= clip->FrameCount()) return;
    Entry entry(*this);
    machine_.NewBurst();
    clip->playing = false;
    stage_.GotoFrame(*clip, index + 1);
    machine_.RunPending();
  }

  void PointerMove(float x, float y) override {
    Entry entry(*this);
    machine_.NewBurst();
    pointer_in_ = true;
    UpdatePointer(view_inverse_.Apply(x, y));
    machine_.RunPending();
  }

  void PointerDown(float x, float y) override {
    Entry entry(*this);
    machine_.NewBurst();
    pointer_in_ = true;
    const Point p = view_inverse_.Apply(x, y);
    UpdatePointer(p);
    pressed_ = true;
    if (auto h = hover_.lock(); h && !h->removed && h->button_state == ButtonState::OverUp) {
      Transition(*h, ButtonState::OverDown, format::kOverUpToOverDown);
      pressed_button_ = h;
    }
    machine_.RunPending();
  }

  void PointerUp(float x, float y) override {
    Entry entry(*this);
    machine_.NewBurst();
    const Point p = view_inverse_.Apply(x, y);
    UpdatePointer(p);
    pressed_ = false;
    if (auto b = pressed_button_.lock(); b && !b->removed) {
      if (b->button_state == ButtonState::OverDown) {
        Transition(*b, ButtonState::OverUp, format::kOverDownToOverUp);
        hover_ = b;
      } else if (b->button_state == ButtonState::OutDown) {
        Transition(*b, ButtonState::Idle, format::kOutDownToIdle);
      }
    }
    pressed_button_.reset();
    UpdatePointer(p);
    machine_.RunPending();
  }

  void PointerLeave() override {
    Entry entry(*this);
    machine_.NewBurst();
    pointer_in_ = false;
    if (auto b = pressed_button_.lock();
        b && !b->removed && b->button_state == ButtonState::OverDown) {
      Transition(*b, ButtonState::OutDown, format::kOverDownToOutDown);
    }
    if (auto h = hover_.lock(); h && !h->removed && h->button_state == ButtonState::OverUp) {
      Transition(*h, ButtonState::Idle, format::kOverUpToIdle);
    }
    hover_.reset();
    machine_.RunPending();
  }

  void Render(FrameBuffer& target, Painter& painter, std::vector<IntRect>& dirty) override {
    dirty.clear();
    leaves_.clear();
    rects_.clear();
    ColorTransform none;
    Collect(stage_.root(), view_, none, true);
    auto& removed = stage_.removed_rects();
    rects_.insert(rects_.end(), removed.begin(), removed.end());
    removed.clear();
    const IntRect view{0, 0, std::min(view_w_, target.width), std::min(view_h_, target.height)};
    if (full_redraw_) {
      rects_.assign(1, view);
      full_redraw_ = false;
    }
    for (IntRect& r : rects_) r = Intersect(r, view);
    MergeRects(rects_, 4);
    const RGBA bg = Background();
    for (const IntRect& r : rects_) {
      painter.Begin(target, r, bg);
      for (const Leaf& leaf : leaves_) {
        if (Intersect(leaf.box, r).Empty()) continue;
        Draw(painter, *leaf.inst, leaf.m, leaf.cx);
      }
      painter.End();
    }
    dirty = rects_;
  }

  void ForceRedraw() override { full_redraw_ = true; }

  std::vector<InstanceInfo> Inspect() const override {
    std::vector<InstanceInfo> out;
    InspectInto(stage_.root(), out);
    return out;
  }

  std::optional<bool> IsShown(std::string_view path) const override {
    const Instance* i = stage_.ResolveHost(path);
    if (!i) return std::nullopt;
    for (; i; i = i->parent)
      if (!i->visible) return false;
    return true;
  }

  std::optional<InstanceInfo> Find(std::string_view path) const override {
    const Instance* i = stage_.ResolveHost(path);
    if (!i) return std::nullopt;
    return Info(*i);
  }

 private:
  // Every call that runs scripts holds an Entry. Commands that scripts raise are handed to the
  // host when the outermost call ends, in order: the host may call back into the player from
  // its handler without meeting a half-run script.
  class Entry {
   public:
    explicit Entry(PlayerImpl& p) : p_(p) { ++p_.entry_depth_; }
    ~Entry() {
      if (--p_.entry_depth_ == 0) p_.DeliverCommands();
    }
    Entry(const Entry&) = delete;
    Entry& operator=(const Entry&) = delete;

   private:
    PlayerImpl& p_;
  };

  void DeliverCommands() {
    while (!commands_.empty()) {
      std::vector<std::pair<std::string, std::string>> batch;
      batch.swap(commands_);
      for (const auto& [c, a] : batch) on_command_(c, a);
    }
  }

  struct Leaf {
    Instance* inst = nullptr;
    Matrix m;
    ColorTransform cx;
    IntRect box;
  };

  actions::MachineHooks Hooks() {
    actions::MachineHooks h;
    h.command = [this](const std::string& c, const std::string& a) {
      if (on_command_) commands_.emplace_back(c, a);
    };
    h.diagnostic = [this](const std::string& m) { Diagnose(m); };
    return h;
  }

  void Diagnose(const std::string& m) const {
    if (settings_.on_diagnostic) {
      settings_.on_diagnostic(m);
    } else {
      std::fprintf(stderr, "player: %s\n", m.c_str());
    }
  }

  void Advance(Instance& clip) {
    if (clip.playing) stage_.Step(clip, settings_.loop);
    for (size_t i = 0; i < clip.children.size(); ++i) {
      Instance& c = *clip.children[i];
      if (c.IsClip() && !c.removed && c.born_tick != stage_.tick()) Advance(c);
    }
  }

  // --- Buttons ---

  Instance* HitButton(Instance& clip, const Matrix& m, Point p) {
    for (size_t i = clip.children.size(); i-- > 0;) {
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

  bool HitTest(const Instance& button, const Matrix& m, Point p) {
    for (const format::ButtonRecord& rec : button.def->button->records) {
      if (!(rec.states & format::kButtonHitTest)) continue;
      const format::Character* def = movie_->Find(rec.character);
      if (!def) continue;
      Matrix inv;
      if (!Matrix::Concat(m, rec.matrix).Invert(inv)) continue;
      const Point local = inv.Apply(p);
      switch (def->kind) {
        case CharacterKind::Shape:
          if (PointInShape(*def->shape, local, parity_)) return true;
          break;
        case CharacterKind::Morph:
          if (InterpolateMorph(*def->morph, 0) && PointInShape(morph_scratch_, local, parity_))
            return true;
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

  void Transition(Instance& b, ButtonState to, uint16_t condition) {
    b.button_state = to;
    if (!b.parent) return;
    const std::shared_ptr<Instance> hold = b.shared_from_this();
    const std::shared_ptr<Instance> owner = b.parent->shared_from_this();
    for (const format::ButtonAction& a : b.def->button->actions) {
      if ((a.conditions & condition) && !owner->removed) machine_.Run(*owner, a.actions);
    }
  }

  void UpdatePointer(Point p) {
    // Button scripts run inside the transitions and may remove buttons: hold what we use.
    Instance* hit = pointer_in_ ? HitButton(stage_.root(), Matrix{}, p) : nullptr;
    const std::shared_ptr<Instance> over = hit ? hit->shared_from_this() : nullptr;
    auto alive = [](const std::shared_ptr<Instance>& i) { return i && !i->removed; };
    if (auto b = pressed_button_.lock(); alive(b)) {
      const bool menu = b->def->button->track_as_menu;
      if (over == b && b->button_state == ButtonState::OutDown) {
        Transition(*b, ButtonState::OverDown, format::kOutDownToOverDown);
      } else if (over != b && b->button_state == ButtonState::OverDown) {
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
    if (pressed_ && alive(over) && over->def->button->track_as_menu &&
        over->button_state == ButtonState::Idle) {
      Transition(*over, ButtonState::OverDown, format::kIdleToOverDown);
      pressed_button_ = over;
      hover_ = over;
      return;
    }
    auto h = hover_.lock();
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

  // --- Drawing ---

  void Collect(Instance& clip, const Matrix& m, const ColorTransform& cx, bool shown) {
    for (auto& child : clip.children) {
      Instance& c = *child;
      const Matrix cm = Matrix::Concat(m, c.matrix);
      const ColorTransform ccx = ColorTransform::Concat(cx, c.cx);
      const bool cs = shown && c.visible && c.clip_depth == 0;  // masks are not drawn
      if (c.IsClip()) {
        Collect(c, cm, ccx, cs);
        continue;
      }
      const bool drawable = c.kind == CharacterKind::Shape || c.kind == CharacterKind::Morph ||
                            c.kind == CharacterKind::Text || c.kind == CharacterKind::Button ||
                            c.kind == CharacterKind::Bitmap;
      if (!cs || !drawable) {
        if (c.has_drawn) rects_.push_back(c.drawn);
        c.has_drawn = false;
        continue;
      }
      Leaf leaf{&c, cm, ccx, BoxOf(c.def->bounds, cm, StrokePad(*c.def, cm))};
      const bool same = c.has_drawn && c.drawn_matrix == cm && c.drawn_cx == ccx &&
                        c.drawn_ratio == c.ratio && c.drawn_def == c.def &&
                        c.drawn_state == c.button_state;
      if (!same) {
        if (c.has_drawn) rects_.push_back(c.drawn);
        rects_.push_back(leaf.box);
      }
      c.has_drawn = true;
      c.drawn = leaf.box;
      c.drawn_matrix = cm;
      c.drawn_cx = ccx;
      c.drawn_ratio = c.ratio;
      c.drawn_def = c.def;
      c.drawn_state = c.button_state;
      leaves_.push_back(leaf);
    }
  }

  bool InterpolateMorph(const MorphShape& morph, uint16_t ratio) {
    MorphAt(morph, ratio, morph_scratch_);
    return true;
  }

  void EnsureImages(const format::Character& def) {
    for (const auto& img : def.images) {
      if (img->decoded) continue;
      std::string error;
      if (!format::DecodeJpeg(*img, &error)) Diagnose("image cannot be decoded: " + error);
    }
  }

  void DrawCharacter(Painter& painter, const format::Character& def, uint16_t ratio,
                     const Matrix& m, const ColorTransform& cx) {
    switch (def.kind) {
      case CharacterKind::Shape:
      case CharacterKind::Bitmap:  // drawn through the rectangle the reader made for it
        EnsureImages(def);
        painter.DrawShape(*def.shape, m, cx);
        break;
      case CharacterKind::Morph:
        EnsureImages(def);
        if (InterpolateMorph(*def.morph, ratio)) painter.DrawShape(morph_scratch_, m, cx);
        break;
      case CharacterKind::Text: {
        const Text& text = *def.text;
        const Matrix tm = Matrix::Concat(m, text.matrix);
        for (const TextRun& run : text.runs) {
          if (!run.font) continue;
          const double s = run.height / 1024.0;
          double x = run.x;
          for (const TextGlyph& g : run.glyphs) {
            const Matrix gm = Matrix::Concat(tm, Matrix{s, 0, 0, s, x, run.y});
            painter.DrawShape(run.font->glyphs[g.index], gm, cx, &run.color);
            x += g.advance;
          }
        }
        break;
      }
      default:
        break;
    }
  }

  void Draw(Painter& painter, const Instance& inst, const Matrix& m, const ColorTransform& cx) {
    if (inst.kind != CharacterKind::Button) {
      DrawCharacter(painter, *inst.def, inst.ratio, m, cx);
      return;
    }
    uint8_t bit = format::kButtonUp;
    if (inst.button_state == ButtonState::OverUp) bit = format::kButtonOver;
    if (inst.button_state == ButtonState::OverDown) bit = format::kButtonDown;
    for (const format::ButtonRecord& rec : inst.def->button->records) {
      if (!(rec.states & bit)) continue;
      const format::Character* def = movie_->Find(rec.character);
      if (!def) continue;
      DrawCharacter(painter, *def, 0, Matrix::Concat(m, rec.matrix),
                    ColorTransform::Concat(cx, rec.cx));
    }
  }

  // --- Inspection ---

  InstanceInfo Info(const Instance& i) const {
    InstanceInfo info;
    info.path = timeline::Stage::HostPath(i);
    info.name = i.name;
    info.depth = i.depth;
    info.character = i.character;
    info.kind = i.parent ? KindName(i.kind) : "sprite";
    info.matrix = i.matrix;
    info.cx = i.cx;
    info.ratio = i.ratio;
    info.current_frame = i.IsClip() ? i.frame : 0;
    info.frame_count = i.IsClip() ? i.FrameCount() : 0;
    info.playing = i.IsClip() && i.playing;
    info.visible = i.visible;
    info.rotation = i.Rotation();
    return info;
  }

  void InspectInto(const Instance& i, std::vector<InstanceInfo>& out) const {
    out.push_back(Info(i));
    for (const auto& c : i.children) InspectInto(*c, out);
  }

  std::shared_ptr<format::Movie> movie_;
  Settings settings_;
  CommandHandler on_command_;
  timeline::Stage stage_;
  actions::Machine machine_;

  int view_w_ = 0, view_h_ = 0;
  Matrix view_;
  Matrix view_inverse_;
  bool full_redraw_ = true;

  int entry_depth_ = 0;
  std::vector<std::pair<std::string, std::string>> commands_;

  bool pointer_in_ = false;
  bool pressed_ = false;
  std::weak_ptr<Instance> hover_;
  std::weak_ptr<Instance> pressed_button_;

  std::vector<Leaf> leaves_;
  std::vector<IntRect> rects_;
  std::vector<uint8_t> parity_;
  Shape morph_scratch_;
};

}  // namespace

std::unique_ptr<Player> Player::Create(std::span<const uint8_t> movie, const Settings& settings,
                                       CommandHandler on_command) {
  auto m = std::make_shared<format::Movie>(format::ReadMovie(movie));
  auto p = std::make_unique<PlayerImpl>(std::move(m), settings, std::move(on_command));
  p->SetViewSize(p->StageWidthTwips() / 20, p->StageHeightTwips() / 20);
  p->Start();
  return p;
}

}  // namespace ws::player
