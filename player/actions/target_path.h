// Engine-internal header.
// Script text that names a clip and something in it: "path:frame" for go-tos and calls,
// "path:variable" for variables.
#pragma once

#include <optional>
#include <string_view>

#include "player/timeline/stage.h"

namespace ws::player::actions {

struct TargetPath {
  std::optional<std::string_view> path;  // absent: the current target
  std::string_view name;                 // the frame or the variable
};

// Splits at the last colon ("/clock:start", "../sub:count"); without one the whole text is
// the name. The views point into `text`.
TargetPath SplitTargetPath(std::string_view text);

// The clip `tp` names, its path read from `base`; null when nothing is there.
timeline::Instance* ResolveTarget(const timeline::Stage& stage, timeline::Instance* base,
                                  const TargetPath& tp);

// A frame given as text: a number from 1, else a label of `clip`; 0 when it is neither.
int FrameOf(const timeline::Instance& clip, std::string_view frame);

}  // namespace ws::player::actions
