// Engine-internal header.
// The extent of what an instance draws, in the space its parent sees it in.
#pragma once

#include "player/model/model.h"
#include "player/timeline/stage.h"

namespace ws::player::timeline {

// The box of an instance's content under `m`, twips: the bounds of a leaf's character, or of
// every child of a sprite, mapped through the matrices down to it. `any` is false when it
// draws nothing. `visited`, when given, grows by the number of instances looked at.
BoundsBuilder ContentBounds(const Instance& inst, const Matrix& m, uint64_t* visited = nullptr);

}  // namespace ws::player::timeline
