/*
 * Splits script text at its last colon, finds the clip that the path part names, and reads the
 * name part as a frame number or label.
 */
#include "player/actions/target_path.h"

#include "player/actions/action_run.h"

namespace ws::player::actions {

TargetPath SplitTargetPath(std::string_view text) {
  const size_t colon = text.rfind(':');
  if (colon == std::string_view::npos) return {std::nullopt, text};
  // A leading colon leaves a path that is present but empty, so ResolveTarget still resolves it
  // instead of returning `base`.
  return {text.substr(0, colon), text.substr(colon + 1)};
}

timeline::Instance* ResolveTarget(const timeline::Stage& stage, timeline::Instance* base,
                                  const TargetPath& tp) {
  return tp.path ? stage.Resolve(base, *tp.path) : base;
}

int FrameOf(const timeline::Instance& clip, std::string_view frame) {
  const double n = timeline::ParseNumber(frame);
  // Fractions are cut, so 2.7 is frame 2; below 1 or NaN, the text is looked up as a label.
  return n >= 1 ? ToInt(n) : timeline::Stage::FrameOfLabel(clip, frame);
}

}  // namespace ws::player::actions
