// Control flow: jumps, calls of another frame's scripts, and waits for frames.
#include <memory>
#include <string>

#include "player/actions/action_run.h"
#include "player/actions/target_path.h"
#include "player/format/codes.h"

namespace ws::player::actions {
namespace {

// Moves on by the signed offset in the operands when `take`; a jump out of the list ends it.
void Branch(ActionRun& s, bool take) {
  const auto offset = static_cast<int16_t>(OperandU16(s.operands, 0));
  if (!take) return;
  const long dest = static_cast<long>(s.next) + offset;
  if (dest < 0 || dest > static_cast<long>(s.code.size())) {
    s.Report("jump outside its action list");
    s.stop = true;
    return;
  }
  s.next = static_cast<size_t>(dest);
}

// Where `count` actions after `from` end (at the list's end code at the latest).
size_t SkipActions(std::span<const uint8_t> code, size_t from, int count) {
  size_t at = from;
  for (int i = 0; i < count && at < code.size(); ++i) {
    const uint8_t o = code[at];
    if (o == static_cast<uint8_t>(format::ActionCode::End)) break;
    at += format::HasOperands(o) && at + 2 < code.size()
              ? 3 + static_cast<size_t>(code[at + 1] | (code[at + 2] << 8))
              : 1;
  }
  return at;
}

// Skips the next `skip` actions unless the target has `frame`.
void SkipUnlessLoaded(ActionRun& s, int frame, int skip) {
  const bool loaded =
      s.target && s.target->IsClip() && frame >= 1 && frame <= s.target->FrameCount();
  if (!loaded) s.next = SkipActions(s.code, s.next, skip);
}

}  // namespace

namespace ops {

void Jump(ActionRun& s) {
  Branch(s, true);
}

void If(ActionRun& s) {
  Branch(s, s.Pop().ToNumber() != 0);
}

void Call(ActionRun& s) {
  const std::string path_and_frame = s.Pop().ToString();  // "path:frame" or "frame"
  if (s.call_depth >= budget::kCallDepth) {
    s.Report("calls nest deeper than " + std::to_string(budget::kCallDepth));
    return;
  }
  const TargetPath tp = SplitTargetPath(path_and_frame);
  Instance* callee = ResolveTarget(s.stage(), s.Base(), tp);
  if (!callee || !callee->IsClip() || callee->removed) return;
  const format::Frame* f = callee->timeline->FrameAt(FrameOf(*callee, tp.name));
  if (!f) return;
  const std::shared_ptr<Instance> hold_callee = callee->shared_from_this();
  for (const auto& list : f->actions) {
    if (callee->removed) break;
    s.Call(*callee, list);
  }
}

void WaitForFrame(ActionRun& s) {
  const int skip = s.operands.size() > 2 ? s.operands[2] : 0;
  SkipUnlessLoaded(s, OperandU16(s.operands, 0) + 1, skip);
}

void WaitForFrame2(ActionRun& s) {
  const int skip = s.operands.empty() ? 0 : s.operands[0];
  const Value f = s.Pop();
  int frame = 0;
  if (f.kind == Value::Kind::Number) {
    frame = ToInt(f.num);
  } else if (s.target) {
    frame = FrameOf(*s.target, f.str);
  }
  SkipUnlessLoaded(s, frame, skip);
}

}  // namespace ops
}  // namespace ws::player::actions
