/*
 * Adds up the box of what an instance draws by walking down its children, composing each child's
 * matrix with those above it; a kind that the switch does not list adds nothing but still counts
 * as visited.
 */
#include "player/timeline/bounds.h"

namespace ws::player::timeline {
namespace {

void AddContent(const Instance& inst, const Matrix& m, BoundsBuilder& box, uint64_t& visited) {
  using K = format::CharacterKind;
  ++visited;
  switch (inst.kind) {
    case K::Shape:
    case K::Morph:
    case K::Text:
    case K::Bitmap:
    case K::Button:
      if (inst.def) box.Add(inst.def->bounds, m);
      break;
    case K::Sprite:
      for (const auto& c : inst.children)
        AddContent(*c, Matrix::Concat(m, c->matrix), box, visited);
      break;
    default:
      break;
  }
}

}  // namespace

BoundsBuilder ContentBounds(const Instance& inst, const Matrix& m, uint64_t* visited) {
  BoundsBuilder box;
  uint64_t count = 0;
  AddContent(inst, m, box, count);
  if (visited) *visited += count;
  return box;
}

}  // namespace ws::player::timeline
