// Inspection, for tests and tools: the display tree as InstanceInfo records.
#include <optional>
#include <string_view>
#include <vector>

#include "player/player_impl.h"

namespace ws::player {
namespace {

using format::CharacterKind;
using timeline::Instance;

// Turns the live display tree into flat records that tests and tools can read, without changing
// the stage. A full listing walks down from the root, while a lookup resolves one host path; both
// build their records in Info, so a node reads the same either way.
const char* KindName(CharacterKind k) {
  switch (k) {
    case CharacterKind::Shape:
      return "shape";
    case CharacterKind::Morph:
      return "morph";
    case CharacterKind::Sprite:
      return "sprite";
    case CharacterKind::Text:
      return "text";
    case CharacterKind::Button:
      return "button";
    case CharacterKind::Bitmap:
      return "bitmap";
    case CharacterKind::Font:
      return "font";
    default:
      return "none";
  }
}

}  // namespace

std::vector<InstanceInfo> PlayerImpl::Inspect() const {
  std::vector<InstanceInfo> out;
  InspectInto(stage_.root(), out);
  return out;
}

std::optional<bool> PlayerImpl::IsShown(std::string_view path) const {
  const Instance* i = stage_.ResolveHost(path);
  if (!i) return std::nullopt;
  // The walk ends past the root, whose parent is null, so the main timeline's own flag counts too.
  for (; i; i = i->parent)
    if (!i->visible) return false;
  return true;
}

std::optional<InstanceInfo> PlayerImpl::Find(std::string_view path) const {
  const Instance* i = stage_.ResolveHost(path);
  if (!i) return std::nullopt;
  return Info(*i);
}

InstanceInfo PlayerImpl::Info(const Instance& i) const {
  InstanceInfo info;
  info.path = timeline::Stage::HostPath(i);
  info.name = i.name;
  info.depth = i.depth;
  info.character = i.character;
  // The instance without a parent is the main timeline, reported as a sprite whatever its kind
  // field holds.
  info.kind = i.parent ? KindName(i.kind) : "sprite";
  info.matrix = i.matrix;
  info.cx = i.cx;
  info.ratio = i.ratio;
  // Frame numbers mean something for clips only; other instances report 0 of 0 and not playing.
  info.current_frame = i.IsClip() ? i.frame : 0;
  info.frame_count = i.IsClip() ? i.FrameCount() : 0;
  info.playing = i.IsClip() && i.playing;
  info.visible = i.visible;
  info.rotation = i.Rotation();
  return info;
}

// Pre-order: a node's record comes before those of its children, which keep their order in the
// list.
void PlayerImpl::InspectInto(const Instance& i, std::vector<InstanceInfo>& out) const {
  out.push_back(Info(i));
  for (const auto& c : i.children) InspectInto(*c, out);
}

}  // namespace ws::player
