// Properties: an instance's position, scale, size, rotation, alpha, visibility and name, its
// playhead, and the settings shared by the whole player.
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "player/actions/action_run.h"
#include "player/timeline/bounds.h"

namespace ws::player::actions {
namespace {

using P = Property;

double NormalizeDegrees(double deg) {
  double r = std::fmod(deg, 360.0);
  if (r > 180) r -= 360;
  if (r <= -180) r += 360;
  return r;
}

// Drawn width (or height) in pixels under the instance's matrix; 0 when it draws nothing. The
// instances looked at count as the stage's work.
double DrawnSize(const timeline::Stage& stage, const Instance& t, bool width) {
  uint64_t visited = 0;
  const BoundsBuilder box = timeline::ContentBounds(t, t.matrix, &visited);
  stage.AddWork(visited);
  if (!box.any) return 0;
  return (width ? box.x1 - box.x0 : box.y1 - box.y0) / kTwipsPerPixel;
}

// Scales the x (or y) axis of the matrix to `scale`, keeping its direction; an axis squashed
// to nothing takes the direction of the instance's rotation.
void SetScale(Instance& t, bool x, double scale) {
  Matrix& m = t.matrix;
  const double rot = t.Rotation() * std::numbers::pi / 180.0;
  double& p = x ? m.a : m.c;
  double& q = x ? m.b : m.d;
  const double cur = std::hypot(p, q);
  if (cur > 0) {
    p *= scale / cur;
    q *= scale / cur;
  } else if (x) {
    p = scale * std::cos(rot);
    q = scale * std::sin(rot);
  } else {
    p = -scale * std::sin(rot);
    q = scale * std::cos(rot);
  }
}

// Stretches the x (or y) axis so that the drawing is `size` pixels wide (or high).
void SetSize(const timeline::Stage& stage, Instance& t, bool width, double size) {
  const double cur = DrawnSize(stage, t, width);
  if (cur <= 0) return;
  const double f = size / cur;
  Matrix& m = t.matrix;
  if (width) {
    m.a *= f;
    m.b *= f;
  } else {
    m.c *= f;
    m.d *= f;
  }
}

void SetRotation(Instance& t, double degrees) {
  Matrix& m = t.matrix;
  const double deg = NormalizeDegrees(degrees);
  const double sx = std::hypot(m.a, m.b);
  const double sy = std::hypot(m.c, m.d);
  const double r = deg * std::numbers::pi / 180.0;
  // Exact values at the quarter turns keep hands crisp.
  double cs = std::cos(r), sn = std::sin(r);
  if (deg == 0) cs = 1, sn = 0;
  if (deg == 90) cs = 0, sn = 1;
  if (deg == 180) cs = -1, sn = 0;
  if (deg == -90) cs = 0, sn = -1;
  m.a = sx * cs;
  m.b = sx * sn;
  m.c = -sy * sn;
  m.d = sy * cs;
  t.rotation = deg;
}

// The instance a property action names: "" is the current target.
Instance* PropertyTarget(ActionRun& s, const std::string& path) {
  Instance* base = s.Base();
  return path.empty() ? base : s.stage().Resolve(base, path);
}

}  // namespace

Value Machine::GetProperty(Instance& t, Property p) const {
  const Matrix& m = t.matrix;
  switch (p) {
    case P::X:
      return Value::Num(m.tx / kTwipsPerPixel);
    case P::Y:
      return Value::Num(m.ty / kTwipsPerPixel);
    case P::XScale:
      return Value::Num(std::hypot(m.a, m.b) * 100.0);
    case P::YScale:
      return Value::Num(std::hypot(m.c, m.d) * 100.0);
    case P::CurrentFrame:
      return Value::Num(t.IsClip() ? t.frame : 1);
    case P::TotalFrames:
    case P::FramesLoaded:
      return Value::Num(t.IsClip() ? t.FrameCount() : 1);
    case P::Alpha:
      return Value::Num(static_cast<double>(t.cx.am) * 100.0);
    case P::Visible:
      return Value::Bool(t.visible);
    case P::Width:
    case P::Height:
      return Value::Num(DrawnSize(stage_, t, p == P::Width));
    case P::Rotation:
      return Value::Num(t.Rotation());
    case P::Target:
      return Value::Str(timeline::Stage::TargetPath(t));
    case P::Name:
      return Value::Str(t.name);
    case P::HighQuality:
      return Value::Bool(high_quality);
    case P::FocusRect:
      return Value::Num(focus_rect);
    case P::SoundBufTime:
      return Value::Num(sound_buffer_time);
    default:
      return Value::Str("");  // drop target and URL are empty; unknown numbers too
  }
}

void Machine::SetProperty(Instance& t, Property p, const Value& v) {
  const double n = v.ToNumber();
  if (p == P::Name) {
    t.name = v.ToString();
    return;
  }
  if (p == P::Visible) {
    t.visible = std::isfinite(n) ? n != 0 : false;
    return;
  }
  if (!std::isfinite(n)) return;
  switch (p) {
    case P::X:
      t.matrix.tx = n * kTwipsPerPixel;
      break;
    case P::Y:
      t.matrix.ty = n * kTwipsPerPixel;
      break;
    case P::XScale:
    case P::YScale:
      SetScale(t, p == P::XScale, n / 100.0);
      break;
    case P::Alpha: {
      // Saturated to what a float holds: beyond, the conversion would be undefined.
      constexpr double kMost = std::numeric_limits<float>::max();
      t.cx.am = static_cast<float>(std::clamp(n / 100.0, -kMost, kMost));
      break;
    }
    case P::Width:
    case P::Height:
      if (n >= 0) SetSize(stage_, t, p == P::Width, n);
      break;
    case P::Rotation:
      SetRotation(t, n);
      break;
    case P::HighQuality:
      high_quality = n != 0;
      break;
    case P::FocusRect:
      focus_rect = n;
      break;
    case P::SoundBufTime:
      sound_buffer_time = n;
      break;
    default:
      break;  // read-only or unknown
  }
}

namespace ops {

void GetProperty(ActionRun& s) {
  const int index = ToInt(s.Pop().ToNumber());
  const std::string path = s.Pop().ToString();
  Instance* t = PropertyTarget(s, path);
  s.Push(t ? s.machine.GetProperty(*t, static_cast<Property>(index)) : Value{});
}

void SetProperty(ActionRun& s) {
  Value v = s.Pop();
  const int index = ToInt(s.Pop().ToNumber());
  const std::string path = s.Pop().ToString();
  Instance* t = PropertyTarget(s, path);
  if (t && !t->removed) s.machine.SetProperty(*t, static_cast<Property>(index), v);
}

}  // namespace ops
}  // namespace ws::player::actions
