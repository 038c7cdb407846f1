#include "player/actions/machine.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "player/timeline/bounds.h"

namespace ws::player::actions {
namespace {

using timeline::Instance;
using timeline::ParseNumber;

using A = format::ActionCode;

// Whole numbers for indices and counts, without undefined conversions.
int ToInt(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int>(v);
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char a = s[i], b = prefix[i];
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
    if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
    if (a != b) return false;
  }
  return true;
}

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// UTF-8 helpers for the multi-byte string actions.
std::vector<uint32_t> DecodeUtf8(std::string_view s) {
  std::vector<uint32_t> out;
  for (size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    if (i + static_cast<size_t>(n) > s.size()) n = 1;
    uint32_t cp = n == 1 ? c : n == 2 ? (c & 0x1Fu) : n == 3 ? (c & 0x0Fu) : (c & 0x07u);
    for (int k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3Fu);
    out.push_back(cp);
    i += static_cast<size_t>(n);
  }
  return out;
}

std::string EncodeUtf8(uint32_t cp) {
  std::string s;
  if (cp < 0x80) {
    s += static_cast<char>(cp);
  } else if (cp < 0x800) {
    s += static_cast<char>(0xC0 | (cp >> 6));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    s += static_cast<char>(0xE0 | (cp >> 12));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | ((cp >> 18) & 0x07));
    s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return s;
}

std::string Extract(const std::string& s, int index, int count) {
  int idx = index - 1;
  if (idx < 0) idx = 0;
  const int len = static_cast<int>(s.size());
  if (idx >= len) return "";
  if (count < 0 || count > len - idx) count = len - idx;
  return s.substr(static_cast<size_t>(idx), static_cast<size_t>(count));
}

double NormalizeDegrees(double deg) {
  double r = std::fmod(deg, 360.0);
  if (r > 180) r -= 360;
  if (r <= -180) r += 360;
  return r;
}

}  // namespace

Machine::Machine(timeline::Stage& stage, MachineHooks hooks, uint8_t version)
    : stage_(stage), hooks_(std::move(hooks)), version_(version) {
  stack_.reserve(64);
}

void Machine::Report(const std::string& message) {
  if (hooks_.diagnostic) hooks_.diagnostic(message);
}

Value Machine::Pop() {
  if (stack_.empty()) return Value{};
  Value v = std::move(stack_.back());
  stack_.pop_back();
  return v;
}

double Machine::Random() {
  uint64_t x = random_state;
  x ^= x >> 12;
  x ^= x << 25;
  x ^= x >> 27;
  random_state = x;
  return static_cast<double>((x * 0x2545F4914F6CDD1Dull) >> 11) / 9007199254740992.0;
}

void Machine::NewBurst() {
  budget_used_ = 0;
  exhausted_ = false;
}

void Machine::Run(Instance& clip, std::span<const uint8_t> code) {
  Execute(clip, code, 0);
  stack_.clear();
}

void Machine::RunPending() {
  timeline::Stage::Pending item;
  while (stage_.PopPending(item)) {
    if (exhausted_) break;
    if (item.clip->removed) continue;
    const format::Frame* f =
        item.clip->timeline ? item.clip->timeline->FrameAt(item.frame) : nullptr;
    if (!f) continue;
    for (const auto& list : f->actions) {
      if (item.clip->removed) break;
      Execute(*item.clip, list, 0);
      stack_.clear();
    }
  }
  if (exhausted_) {
    const size_t dropped = stage_.PendingCount();
    stage_.ClearPending();
    Report("scripts cut off after " + std::to_string(kActionBudget) + " actions; " +
           std::to_string(dropped) + " queued frame scripts dropped");
  }
}

bool Machine::VariableTarget(Instance* target, const std::string& name, Instance*& owner,
                             std::string& key) const {
  const size_t colon = name.rfind(':');
  if (colon == std::string::npos) {
    owner = target;
    key = Lower(name);
  } else {
    owner = stage_.Resolve(target, std::string_view(name).substr(0, colon));
    key = Lower(name.substr(colon + 1));
  }
  return owner != nullptr && owner->IsClip();
}

void Machine::GotoAndStay(Instance* clip, int frame, bool play) {
  if (!clip || !clip->IsClip() || clip->removed) return;
  clip->playing = play;
  if (frame < 1) frame = 1;
  stage_.GotoFrame(*clip, frame);
}

void Machine::GotoFrameValue(Instance* target, const Value& frame, bool play) {
  if (!target) return;
  if (frame.kind == Value::Kind::Number) {
    GotoAndStay(target, ToInt(frame.num), play);
    return;
  }
  std::string s = frame.str;
  Instance* clip = target;
  const size_t colon = s.rfind(':');
  if (colon != std::string::npos) {
    clip = stage_.Resolve(target, std::string_view(s).substr(0, colon));
    s = s.substr(colon + 1);
  }
  if (!clip) return;
  const double n = ParseNumber(s);
  if (n >= 1) {
    GotoAndStay(clip, ToInt(n), play);
  } else if (const int f = timeline::Stage::FrameOfLabel(*clip, s)) {
    GotoAndStay(clip, f, play);
  }
}

Value Machine::GetProperty(Instance& t, int index) const {
  const Matrix& m = t.matrix;
  switch (index) {
    case 0:
      return Value::Num(m.tx / 20.0);
    case 1:
      return Value::Num(m.ty / 20.0);
    case 2:
      return Value::Num(std::hypot(m.a, m.b) * 100.0);
    case 3:
      return Value::Num(std::hypot(m.c, m.d) * 100.0);
    case 4:
      return Value::Num(t.IsClip() ? t.frame : 1);
    case 5:
      return Value::Num(t.IsClip() ? t.FrameCount() : 1);
    case 6:
      return Value::Num(static_cast<double>(t.cx.am) * 100.0);
    case 7:
      return Value::Bool(t.visible);
    case 8:
    case 9: {
      const BoundsBuilder box = timeline::ContentBounds(t, t.matrix);
      if (!box.any) return Value::Num(0);
      return Value::Num((index == 8 ? box.x1 - box.x0 : box.y1 - box.y0) / 20.0);
    }
    case 10:
      return Value::Num(t.Rotation());
    case 11:
      return Value::Str(timeline::Stage::TargetPath(t));
    case 12:
      return Value::Num(t.IsClip() ? t.FrameCount() : 1);
    case 13:
      return Value::Str(t.name);
    case 14:
      return Value::Str("");
    case 15:
      return Value::Str("");
    case 16:
      return Value::Bool(high_quality);
    case 17:
      return Value::Num(focus_rect);
    case 18:
      return Value::Num(sound_buffer_time);
    default:
      return Value::Str("");
  }
}

void Machine::SetProperty(Instance& t, int index, const Value& v) {
  Matrix& m = t.matrix;
  const double n = v.ToNumber();
  const bool finite = std::isfinite(n);
  switch (index) {
    case 0:
      if (finite) m.tx = n * 20.0;
      break;
    case 1:
      if (finite) m.ty = n * 20.0;
      break;
    case 2:
    case 3: {
      if (!finite) break;
      const double s = n / 100.0;
      const double rot = t.Rotation() * std::numbers::pi / 180.0;
      if (index == 2) {
        const double cur = std::hypot(m.a, m.b);
        if (cur > 0) {
          m.a *= s / cur;
          m.b *= s / cur;
        } else {
          m.a = s * std::cos(rot);
          m.b = s * std::sin(rot);
        }
      } else {
        const double cur = std::hypot(m.c, m.d);
        if (cur > 0) {
          m.c *= s / cur;
          m.d *= s / cur;
        } else {
          m.c = -s * std::sin(rot);
          m.d = s * std::cos(rot);
        }
      }
      break;
    }
    case 6:
      if (finite) t.cx.am = static_cast<float>(n / 100.0);
      break;
    case 7:
      t.visible = finite ? n != 0 : false;
      break;
    case 8:
    case 9: {
      if (!finite || n < 0) break;
      const BoundsBuilder box = timeline::ContentBounds(t, t.matrix);
      if (!box.any) break;
      const double cur = (index == 8 ? box.x1 - box.x0 : box.y1 - box.y0) / 20.0;
      if (cur <= 0) break;
      const double f = n / cur;
      if (index == 8) {
        m.a *= f;
        m.b *= f;
      } else {
        m.c *= f;
        m.d *= f;
      }
      break;
    }
    case 10: {
      if (!finite) break;
      const double deg = NormalizeDegrees(n);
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
      break;
    }
    case 13:
      t.name = v.ToString();
      break;
    case 16:
      if (finite) high_quality = n != 0;
      break;
    case 17:
      if (finite) focus_rect = n;
      break;
    case 18:
      if (finite) sound_buffer_time = n;
      break;
    default:
      break;  // read-only or unknown
  }
}

void Machine::Execute(Instance& clip, std::span<const uint8_t> code, int call_depth) {
  // The script's clip and its target may leave the display tree while the script runs.
  const std::shared_ptr<Instance> hold_clip = clip.shared_from_this();
  std::shared_ptr<Instance> hold_target = hold_clip;
  Instance* target = &clip;
  size_t pc = 0;
  auto read_u16 = [](std::span<const uint8_t> p, size_t at) -> int {
    return at + 1 < p.size() ? p[at] | (p[at + 1] << 8) : 0;
  };
  auto read_str = [](std::span<const uint8_t> p, size_t& at) -> std::string {
    size_t end = at;
    while (end < p.size() && p[end] != 0) ++end;
    std::string s(reinterpret_cast<const char*>(p.data() + at), end - at);
    at = end < p.size() ? end + 1 : end;
    return s;
  };
  auto skip_actions = [&](size_t from, int count) -> size_t {
    size_t at = from;
    for (int i = 0; i < count && at < code.size(); ++i) {
      const uint8_t o = code[at];
      if (o == static_cast<uint8_t>(A::End)) break;
      at += format::HasOperands(o) && at + 2 < code.size()
                ? 3 + static_cast<size_t>(code[at + 1] | (code[at + 2] << 8))
                : 1;
    }
    return at;
  };
  while (pc < code.size()) {
    if (exhausted_) return;
    if (++budget_used_ > kActionBudget) {
      exhausted_ = true;
      Report("script of " + timeline::Stage::TargetPath(clip) + " cut off after " +
             std::to_string(kActionBudget) + " actions");
      return;
    }
    const auto op = static_cast<A>(code[pc]);
    if (op == A::End) return;
    size_t next = pc + 1;
    std::span<const uint8_t> payload;
    if (format::HasOperands(code[pc])) {
      if (pc + 3 > code.size()) return;
      const size_t len = static_cast<size_t>(code[pc + 1] | (code[pc + 2] << 8));
      if (pc + 3 + len > code.size()) {
        Report("action runs past the end of its list");
        return;
      }
      payload = code.subspan(pc + 3, len);
      next = pc + 3 + len;
    }
    switch (op) {
      case A::NextFrame:
        if (target && target->IsClip()) {
          target->playing = false;
          if (target->frame < target->FrameCount()) stage_.GotoFrame(*target, target->frame + 1);
        }
        break;
      case A::PrevFrame:
        if (target && target->IsClip()) {
          target->playing = false;
          if (target->frame > 1) stage_.GotoFrame(*target, target->frame - 1);
        }
        break;
      case A::Play:
        if (target && target->IsClip()) target->playing = true;
        break;
      case A::Stop:
        if (target && target->IsClip()) target->playing = false;
        break;
      case A::ToggleQuality:
        high_quality = !high_quality;
        break;
      case A::StopSounds:
        break;
      case A::Add:
      case A::Subtract:
      case A::Multiply:
      case A::Divide:
      case A::Equals:
      case A::Less:
      case A::And:
      case A::Or: {
        const double a = Pop().ToNumber();
        const double b = Pop().ToNumber();
        switch (op) {
          case A::Add:
            Push(Value::Num(b + a));
            break;
          case A::Subtract:
            Push(Value::Num(b - a));
            break;
          case A::Multiply:
            Push(Value::Num(b * a));
            break;
          case A::Divide:
            if (a == 0 && version_ < 5) {
              Push(Value::Str("#ERROR#"));
            } else {
              Push(Value::Num(b / a));
            }
            break;
          case A::Equals:
            Push(Value::Bool(b == a));
            break;
          case A::Less:
            Push(Value::Bool(b < a));
            break;
          case A::And:
            Push(Value::Bool(b != 0 && a != 0));
            break;
          default:
            Push(Value::Bool(b != 0 || a != 0));
            break;
        }
        break;
      }
      case A::Not:
        Push(Value::Bool(Pop().ToNumber() == 0));
        break;
      case A::StringEquals: {
        const std::string a = Pop().ToString();
        const std::string b = Pop().ToString();
        Push(Value::Bool(b == a));
        break;
      }
      case A::StringLess: {
        const std::string a = Pop().ToString();
        const std::string b = Pop().ToString();
        Push(Value::Bool(b < a));
        break;
      }
      case A::StringLength:
        Push(Value::Num(static_cast<double>(Pop().ToString().size())));
        break;
      case A::MBStringLength:
        Push(Value::Num(static_cast<double>(DecodeUtf8(Pop().ToString()).size())));
        break;
      case A::StringAdd: {
        const std::string a = Pop().ToString();
        std::string b = Pop().ToString();
        Push(Value::Str(b + a));
        break;
      }
      case A::StringExtract:
      case A::MBStringExtract: {
        const int count = ToInt(Pop().ToNumber());
        const int index = ToInt(Pop().ToNumber());
        const std::string s = Pop().ToString();
        if (op == A::StringExtract) {
          Push(Value::Str(Extract(s, index, count)));
        } else {
          const auto cps = DecodeUtf8(s);
          std::string out;
          int idx = std::max(index - 1, 0);
          const int len = static_cast<int>(cps.size());
          int cnt = count < 0 || idx >= len || count > len - idx ? len - idx : count;
          for (int i = 0; i < cnt; ++i) out += EncodeUtf8(cps[static_cast<size_t>(idx + i)]);
          Push(Value::Str(out));
        }
        break;
      }
      case A::Pop:
        (void)Pop();
        break;
      case A::ToInteger: {
        const double n = Pop().ToNumber();
        Push(Value::Num(std::isfinite(n) ? std::trunc(n) : n));
        break;
      }
      case A::CharToAscii: {
        const std::string s = Pop().ToString();
        Push(Value::Num(s.empty() ? 0 : static_cast<unsigned char>(s[0])));
        break;
      }
      case A::MBCharToAscii: {
        const auto cps = DecodeUtf8(Pop().ToString());
        Push(Value::Num(cps.empty() ? 0 : cps[0]));
        break;
      }
      case A::AsciiToChar: {
        const int c = ToInt(Pop().ToNumber()) & 0xFF;
        Push(Value::Str(c == 0 ? std::string() : std::string(1, static_cast<char>(c))));
        break;
      }
      case A::MBAsciiToChar: {
        const int c = ToInt(Pop().ToNumber());
        Push(Value::Str(c <= 0 || c > 0x10FFFF ? std::string()
                                               : EncodeUtf8(static_cast<uint32_t>(c))));
        break;
      }
      case A::GetVariable: {
        const std::string name = Pop().ToString();
        Instance* owner = nullptr;
        std::string key;
        Value v;
        if (VariableTarget(target ? target : &clip, name, owner, key)) {
          auto it = owner->variables.find(key);
          if (it != owner->variables.end()) v = it->second;
        }
        Push(std::move(v));
        break;
      }
      case A::SetVariable: {
        Value v = Pop();
        const std::string name = Pop().ToString();
        Instance* owner = nullptr;
        std::string key;
        if (VariableTarget(target ? target : &clip, name, owner, key) && !key.empty())
          owner->variables[key] = std::move(v);
        break;
      }
      case A::SetTarget:
      case A::SetTarget2: {
        std::string path;
        if (op == A::SetTarget) {
          size_t at = 0;
          path = read_str(payload, at);
        } else {
          path = Pop().ToString();
        }
        target = path.empty() ? &clip : stage_.Resolve(&clip, path);
        hold_target = target ? target->shared_from_this() : nullptr;
        break;
      }
      case A::GetProperty: {
        const int index = ToInt(Pop().ToNumber());
        const std::string path = Pop().ToString();
        Instance* base = target ? target : &clip;
        Instance* t = path.empty() ? base : stage_.Resolve(base, path);
        Push(t ? GetProperty(*t, index) : Value{});
        break;
      }
      case A::SetProperty: {
        Value v = Pop();
        const int index = ToInt(Pop().ToNumber());
        const std::string path = Pop().ToString();
        Instance* base = target ? target : &clip;
        Instance* t = path.empty() ? base : stage_.Resolve(base, path);
        if (t && !t->removed) SetProperty(*t, index, v);
        break;
      }
      case A::CloneSprite: {
        const int depth = ToInt(Pop().ToNumber());
        const std::string name = Pop().ToString();
        const std::string source = Pop().ToString();
        Instance* base = target ? target : &clip;
        if (Instance* s = stage_.Resolve(base, source)) stage_.Clone(*s, name, depth + 16384);
        break;
      }
      case A::RemoveSprite: {
        const std::string path = Pop().ToString();
        Instance* base = target ? target : &clip;
        if (Instance* s = stage_.Resolve(base, path)) stage_.RemoveClone(*s);
        break;
      }
      case A::Trace:
        Report("trace: " + Pop().ToString());
        break;
      case A::StartDrag: {
        (void)Pop();  // target
        (void)Pop();  // lock centre
        if (Pop().ToNumber() != 0) {
          for (int i = 0; i < 4; ++i) (void)Pop();  // constraint rectangle
        }
        break;
      }
      case A::EndDrag:
        break;
      case A::RandomNumber: {
        const int max = ToInt(Pop().ToNumber());
        Push(Value::Num(max <= 0 ? 0 : std::floor(Random() * max)));
        break;
      }
      case A::GetTime:
        Push(Value::Num(std::floor(time_ms)));
        break;
      case A::GotoFrame:
        GotoAndStay(target, read_u16(payload, 0) + 1, false);
        break;
      case A::GoToLabel: {
        size_t at = 0;
        const std::string label = read_str(payload, at);
        if (target && target->IsClip()) {
          if (const int f = timeline::Stage::FrameOfLabel(*target, label))
            GotoAndStay(target, f, false);
        }
        break;
      }
      case A::GotoFrame2: {
        const uint8_t flags = payload.empty() ? 0 : payload[0];
        Value frame = Pop();
        if ((flags & 2) && frame.kind == Value::Kind::Number) frame.num += read_u16(payload, 1);
        GotoFrameValue(target, frame, flags & 1);
        break;
      }
      case A::GetURL:
      case A::GetURL2: {
        std::string url, window;
        if (op == A::GetURL) {
          size_t at = 0;
          url = read_str(payload, at);
          window = read_str(payload, at);
        } else {
          window = Pop().ToString();
          url = Pop().ToString();
        }
        if (StartsWithNoCase(url, "FSCommand:") && hooks_.command)
          hooks_.command(url.substr(10), window);
        break;
      }
      case A::WaitForFrame:
      case A::WaitForFrame2: {
        int frame = 0;
        int skip = 0;
        if (op == A::WaitForFrame) {
          frame = read_u16(payload, 0) + 1;
          skip = payload.size() > 2 ? payload[2] : 0;
        } else {
          skip = payload.empty() ? 0 : payload[0];
          const Value f = Pop();
          if (f.kind == Value::Kind::Number || ParseNumber(f.str) >= 1) {
            frame = ToInt(f.ToNumber());
          } else if (target) {
            frame = timeline::Stage::FrameOfLabel(*target, f.str);
          }
        }
        const bool loaded =
            target && target->IsClip() && frame >= 1 && frame <= target->FrameCount();
        if (!loaded) next = skip_actions(next, skip);
        break;
      }
      case A::Push: {
        size_t at = 0;
        while (at < payload.size()) {
          const uint8_t type = payload[at++];
          switch (type) {
            case 0:
              Push(Value::Str(read_str(payload, at)));
              break;
            case 1: {
              if (at + 4 > payload.size()) {
                at = payload.size();
                break;
              }
              float f;
              std::memcpy(&f, payload.data() + at, 4);
              at += 4;
              Push(Value::Num(f));
              break;
            }
            case 2:
            case 3:
              Push(Value{});
              break;  // null, undefined
            case 4:
            case 8:
              ++at;
              Push(Value{});
              break;  // register, constant: not in this version
            case 5:
              Push(Value::Bool(at < payload.size() && payload[at] != 0));
              ++at;
              break;
            case 6: {
              if (at + 8 > payload.size()) {
                at = payload.size();
                break;
              }
              uint8_t b[8];
              std::memcpy(b, payload.data() + at + 4, 4);  // stored high word first
              std::memcpy(b + 4, payload.data() + at, 4);
              double d;
              std::memcpy(&d, b, 8);
              at += 8;
              Push(Value::Num(d));
              break;
            }
            case 7: {
              if (at + 4 > payload.size()) {
                at = payload.size();
                break;
              }
              int32_t i;
              std::memcpy(&i, payload.data() + at, 4);
              at += 4;
              Push(Value::Num(i));
              break;
            }
            case 9:
              at += 2;
              Push(Value{});
              break;
            default:
              Report("push of unknown value type " + std::to_string(type));
              at = payload.size();
              break;
          }
        }
        break;
      }
      case A::Jump:
      case A::If: {
        const int16_t offset = static_cast<int16_t>(read_u16(payload, 0));
        const bool take = op == A::Jump || Pop().ToNumber() != 0;
        if (take) {
          const long dest = static_cast<long>(next) + offset;
          if (dest < 0 || dest > static_cast<long>(code.size())) {
            Report("jump outside its action list");
            return;
          }
          next = static_cast<size_t>(dest);
        }
        break;
      }
      case A::Call: {
        const std::string path_and_frame = Pop().ToString();  // "path:frame" or "frame"
        if (call_depth >= kMaxCallDepth) {
          Report("calls nest deeper than " + std::to_string(kMaxCallDepth));
          break;
        }
        Instance* base = target ? target : &clip;
        Instance* callee = base;
        std::string frame_text = path_and_frame;
        const size_t colon = path_and_frame.rfind(':');
        if (colon != std::string::npos) {
          callee = stage_.Resolve(base, std::string_view(path_and_frame).substr(0, colon));
          frame_text = path_and_frame.substr(colon + 1);
        }
        if (!callee || !callee->IsClip() || callee->removed) break;
        int frame = 0;
        const double n = ParseNumber(frame_text);
        if (n >= 1) {
          frame = ToInt(n);
        } else {
          frame = timeline::Stage::FrameOfLabel(*callee, frame_text);
        }
        const format::Frame* f = callee->timeline->FrameAt(frame);
        if (!f) break;
        const std::shared_ptr<Instance> hold_callee = callee->shared_from_this();
        for (const auto& list : f->actions) {
          if (callee->removed) break;
          Execute(*callee, list, call_depth + 1);
        }
        break;
      }
      default:
        break;  // unknown actions are skipped by their length
    }
    pc = next;
  }
}

}  // namespace ws::player::actions
