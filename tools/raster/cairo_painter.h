// The reference painter: the same Shape model drawn with Cairo. Tests compare our painter
// against it and the benchmark times both; the saver never uses it. It draws every frame leaf
// by leaf: the engine keeps no backdrop for it.
#pragma once

#include <memory>

#include "player/raster/painter.h"

namespace ws::player {

std::unique_ptr<Painter> MakeCairoPainter(Quality quality);

}  // namespace ws::player
