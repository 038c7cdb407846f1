// Movie control: playheads and go-tos, the current target, script-made copies, and what goes
// out to the host (commands, trace) or comes from it (time, quality).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "player/actions/action_run.h"
#include "player/actions/target_path.h"

namespace ws::player::actions {
namespace {

using timeline::Stage;

// Moves `clip` to `frame` (from 1) and sets it playing or stopped.
void GotoAndStay(Stage& stage, Instance* clip, int frame, bool play) {
  if (!clip || !clip->IsClip() || clip->removed) return;
  clip->playing = play;
  if (frame < 1) frame = 1;
  stage.GotoFrame(*clip, frame);
}

// A go-to by value: a number is a frame of `target`; text is "frame" or "path:frame", the
// frame a number or a label.
void GotoFrameValue(Stage& stage, Instance* target, const Value& frame, bool play) {
  if (!target) return;
  if (frame.kind == Value::Kind::Number) {
    GotoAndStay(stage, target, ToInt(frame.num), play);
    return;
  }
  const TargetPath tp = SplitTargetPath(frame.str);
  Instance* clip = ResolveTarget(stage, target, tp);
  if (!clip) return;
  if (const int f = FrameOf(*clip, tp.name)) GotoAndStay(stage, clip, f, play);
}

void SetTargetPath(ActionRun& s, const std::string& path) {
  s.target = path.empty() ? &s.clip : s.stage().Resolve(&s.clip, path);
  s.hold_target = s.target ? s.target->shared_from_this() : nullptr;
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

// A get-URL: "FSCommand:" URLs go to the host as commands; the rest are ignored.
void HandleUrl(ActionRun& s, const std::string& url, const std::string& window) {
  if (StartsWithNoCase(url, "FSCommand:") && s.hooks().command)
    s.hooks().command(url.substr(10), window);
}

bool IsClip(const Instance* i) {
  return i && i->IsClip();
}

}  // namespace

namespace ops {

void NextFrame(ActionRun& s) {
  if (!IsClip(s.target)) return;
  s.target->playing = false;
  if (s.target->frame < s.target->FrameCount()) s.stage().GotoFrame(*s.target, s.target->frame + 1);
}

void PrevFrame(ActionRun& s) {
  if (!IsClip(s.target)) return;
  s.target->playing = false;
  if (s.target->frame > 1) s.stage().GotoFrame(*s.target, s.target->frame - 1);
}

void Play(ActionRun& s) {
  if (IsClip(s.target)) s.target->playing = true;
}

void Stop(ActionRun& s) {
  if (IsClip(s.target)) s.target->playing = false;
}

void GotoFrame(ActionRun& s) {
  GotoAndStay(s.stage(), s.target, OperandU16(s.operands, 0) + 1, false);
}

void GoToLabel(ActionRun& s) {
  size_t at = 0;
  const std::string label = OperandString(s.operands, at);
  if (!s.machine.ChargeString(s.clip, label.size())) return;
  if (!IsClip(s.target)) return;
  if (const int f = Stage::FrameOfLabel(*s.target, label))
    GotoAndStay(s.stage(), s.target, f, false);
}

void GotoFrame2(ActionRun& s) {
  constexpr uint8_t kPlay = 0x01, kSceneBias = 0x02;
  const uint8_t flags = s.operands.empty() ? 0 : s.operands[0];
  Value frame = s.Pop();
  if ((flags & kSceneBias) && frame.kind == Value::Kind::Number)
    frame.num += OperandU16(s.operands, 1);
  GotoFrameValue(s.stage(), s.target, frame, flags & kPlay);
}

void SetTarget(ActionRun& s) {
  size_t at = 0;
  const std::string path = OperandString(s.operands, at);
  if (!s.machine.ChargeString(s.clip, path.size())) return;
  SetTargetPath(s, path);
}

void SetTarget2(ActionRun& s) {
  SetTargetPath(s, s.Pop().ToString());
}

void CloneSprite(ActionRun& s) {
  const int depth = ToInt(s.Pop().ToNumber());
  const std::string name = s.Pop().ToString();
  const std::string source = s.Pop().ToString();
  // Copies stand 16384 depths above the number the script gives, at most at the last depth.
  const int64_t at = std::min<int64_t>(int64_t{depth} + 16384, std::numeric_limits<int>::max());
  if (Instance* from = s.stage().Resolve(s.Base(), source))
    s.stage().Clone(*from, name, static_cast<int>(at));
}

void RemoveSprite(ActionRun& s) {
  const std::string path = s.Pop().ToString();
  if (Instance* clone = s.stage().Resolve(s.Base(), path)) s.stage().RemoveClone(*clone);
}

void GetURL(ActionRun& s) {
  size_t at = 0;
  const std::string url = OperandString(s.operands, at);
  const std::string window = OperandString(s.operands, at);
  if (!s.machine.ChargeString(s.clip, url.size() + window.size())) return;
  HandleUrl(s, url, window);
}

void GetURL2(ActionRun& s) {
  const std::string window = s.Pop().ToString();
  const std::string url = s.Pop().ToString();
  HandleUrl(s, url, window);
}

void Trace(ActionRun& s) {
  s.Report("trace: " + s.Pop().ToString());
}

void GetTime(ActionRun& s) {
  s.Push(Value::Num(std::floor(s.machine.time_ms)));
}

void ToggleQuality(ActionRun& s) {
  s.machine.high_quality = !s.machine.high_quality;
}

void StopSounds(ActionRun&) {}  // the player has no sound

void StartDrag(ActionRun& s) {
  (void)s.Pop();  // target
  (void)s.Pop();  // lock centre
  if (s.Pop().ToNumber() != 0) {
    for (int i = 0; i < 4; ++i) (void)s.Pop();  // constraint rectangle
  }
}

void EndDrag(ActionRun&) {}  // nothing is ever dragged

}  // namespace ops
}  // namespace ws::player::actions
