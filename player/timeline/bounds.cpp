#include "player/timeline/bounds.h"

namespace ws::player::timeline {
namespace {

void AddContent(const Instance& inst, const Matrix& m, BoundsBuilder& box) {
  using K = format::CharacterKind;
  switch (inst.kind) {
    case K::Shape:
    case K::Morph:
    case K::Text:
    case K::Bitmap:
    case K::Button:
      if (inst.def) box.Add(inst.def->bounds, m);
      break;
    case K::Sprite:
      for (const auto& c : inst.children) AddContent(*c, Matrix::Concat(m, c->matrix), box);
      break;
    default:
      break;
  }
}

}  // namespace

BoundsBuilder ContentBounds(const Instance& inst, const Matrix& m) {
  BoundsBuilder box;
  AddContent(inst, m, box);
  return box;
}

}  // namespace ws::player::timeline
