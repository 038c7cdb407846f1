/*
 * Keeps a movie's tree of instances and moves its clips from frame to frame. Going forward runs
 * each frame's commands on the live children; going back replays them as data from frame 1 and
 * then matches the children to the result. Entering a frame runs no script: it queues the clip,
 * and PopPending hands the entries out. Children stay sorted by depth, one to a depth, which the
 * binary searches and the merge in Reconcile rely on.
 */
#include "player/timeline/stage.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "player/budgets.h"

namespace ws::player::timeline {
namespace {

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// "#14" names depth 14.
std::optional<int> DepthSegment(std::string_view seg) {
  if (seg.size() < 2 || seg[0] != '#') return std::nullopt;
  int v = 0;
  for (size_t i = 1; i < seg.size(); ++i) {
    // The limit is tested before v grows: 100000 still passes and becomes at most 1000009, which
    // an int holds; one more digit is refused.
    if (seg[i] < '0' || seg[i] > '9' || v > 100000) return std::nullopt;
    v = v * 10 + (seg[i] - '0');
  }
  return v;
}

}  // namespace

Instance* Instance::ChildAt(int d) const {
  auto it =
      std::lower_bound(children.begin(), children.end(), d,
                       [](const std::shared_ptr<Instance>& c, int v) { return c->depth < v; });
  return it != children.end() && (*it)->depth == d ? it->get() : nullptr;
}

// Of two children with the same name the one at the lower depth wins; a nameless child never
// matches, even when `n` is empty.
Instance* Instance::ChildNamed(std::string_view n) const {
  for (const auto& c : children)
    if (!c->name.empty() && SameName(c->name, n)) return c.get();
  return nullptr;
}

double Instance::Rotation() const {
  // A stored angle comes first because the matrix can only give back -180 to 180: from it, a turn
  // of 450 would read as 90.
  if (rotation) return *rotation;
  return std::atan2(matrix.b, matrix.a) * 180.0 / std::numbers::pi;
}

Stage::Stage(std::shared_ptr<const format::Movie> movie) : movie_(std::move(movie)) {
  // The root does not come from Create, so it is not in the instance count. Its null parent ends
  // the climb in HostPath.
  root_ = std::make_shared<Instance>();
  root_->timeline = &movie_->main;
}

void Stage::Start(bool play) {
  root_->playing = play;
  root_->frame = 1;
  const size_t mark = queue_.size();
  ApplyFrame(*root_, 1);
  QueueFrame(*root_, 1, mark);
}

int Stage::FrameOfLabel(const Instance& clip, std::string_view label) {
  if (!clip.timeline) return 0;
  for (const auto& [name, frame] : clip.timeline->labels)
    if (SameName(name, label)) return frame;
  return 0;
}

// `mark` is the queue's size before the frame was applied. If it is 2 and a new sprite has since
// been queued at index 2, this clip goes in at 2 and the sprite moves to 3. The clamp keeps the
// entry out of the part already popped.
void Stage::QueueFrame(Instance& clip, int frame, size_t mark) {
  const format::Frame* f = clip.timeline ? clip.timeline->FrameAt(frame) : nullptr;
  if (!f || f->actions.empty()) return;
  std::shared_ptr<Instance> self = clip.shared_from_this();
  // A frame's scripts run before those of the sprites that entering it created.
  mark = std::clamp(mark, queue_head_, queue_.size());
  queue_.insert(queue_.begin() + static_cast<long>(mark), Pending{std::move(self), frame});
}

bool Stage::PopPending(Pending& out) {
  if (queue_head_ >= queue_.size()) {
    queue_.clear();
    queue_head_ = 0;
    return false;
  }
  out = std::move(queue_[queue_head_++]);
  return true;
}

void Stage::Insert(Instance& parent, std::shared_ptr<Instance> inst) {
  inst->parent = &parent;
  auto it =
      std::lower_bound(parent.children.begin(), parent.children.end(), inst->depth,
                       [](const std::shared_ptr<Instance>& c, int v) { return c->depth < v; });
  if (it != parent.children.end() && (*it)->depth == inst->depth) {
    Instance& old = **it;
    if (old.has_drawn && !old.IsClip() && !inst->IsClip()) {
      // What stood there was drawn: the newcomer's first drawing is measured against it, as
      // a change of the same leaf.
      inst->has_drawn = true;
      inst->drawn = old.drawn;
      // Otherwise Detach would also record the old box in removed_, though the newcomer now
      // carries it.
      old.has_drawn = false;
    }
    Detach(old);
    *it = std::move(inst);
  } else {
    parent.children.insert(it, std::move(inst));
  }
}

// Takes a whole subtree out of the counts; unlinking its top from the parent is left to the
// caller. The `removed` flag makes a second call do nothing, so nothing is subtracted twice.
void Stage::Detach(Instance& inst) {
  if (inst.removed) return;
  inst.removed = true;
  --instances_;
  if (inst.origin == 0) --clones_;
  for (const auto& [key, value] : inst.variables) variable_bytes_ -= VariableCost(key, value);
  if (inst.has_drawn) {
    // At 256 boxes the list folds into their common box, and the push below makes it 2 long. The
    // common box may cover more than the pieces did, but misses none of them.
    if (removed_.size() >= 256) {
      Instance::Drawn all;
      all.box = removed_[0].box;
      for (const Instance::Drawn& r : removed_) {
        all.box = {std::min(all.box.x0, r.box.x0), std::min(all.box.y0, r.box.y0),
                   std::max(all.box.x1, r.box.x1), std::max(all.box.y1, r.box.y1)};
      }
      removed_.assign(1, all);
    }
    removed_.push_back(inst.drawn);
  }
  inst.has_drawn = false;
  for (auto& c : inst.children) Detach(*c);
}

void Stage::Remove(Instance& parent, int depth) {
  auto it =
      std::lower_bound(parent.children.begin(), parent.children.end(), depth,
                       [](const std::shared_ptr<Instance>& c, int v) { return c->depth < v; });
  if (it == parent.children.end() || (*it)->depth != depth) return;
  Detach(**it);
  parent.children.erase(it);
}

std::shared_ptr<Instance> Stage::Create(Instance& parent, uint16_t character, int depth,
                                        uint32_t origin) {
  const format::Character* def = movie_->Find(character);
  if (!def) return nullptr;  // the reader refuses such movies; nothing to make
  if (instances_ >= budget::kInstances) {
    if (!reported_instances_ && report_) {
      report_("the stage holds " + std::to_string(budget::kInstances) +
              " instances, its budget: placements beyond it are not made");
    }
    reported_instances_ = true;
    return nullptr;
  }
  // Counted from here on, so the caller has to put the result into the tree: Detach is what lowers
  // the count again.
  ++instances_;
  peak_instances_ = std::max(peak_instances_, instances_);
  auto inst = std::make_shared<Instance>();
  inst->def = def;
  inst->kind = def->kind;
  inst->character = character;
  inst->depth = depth;
  inst->origin = origin;
  inst->parent = &parent;
  inst->born_tick = tick_;
  if (def->kind == format::CharacterKind::Sprite) inst->timeline = def->sprite.get();
  return inst;
}

// Edits the live children, so frames have to be applied one after another from the clip's current
// one. Setting clip.frame and queueing the clip's own script are left to the caller.
void Stage::ApplyFrame(Instance& clip, int frame) {
  const format::Frame* f = clip.timeline ? clip.timeline->FrameAt(frame) : nullptr;
  if (!f) return;
  work_ += 1 + f->commands.size();
  for (const format::PlaceCommand& c : f->commands) {
    if (c.op == format::PlaceCommand::Op::Remove) {
      Remove(clip, c.depth);
      continue;
    }
    Instance* existing = clip.ChildAt(c.depth);
    if (!c.move && existing) continue;  // a plain placement on a taken depth is ignored
    if (c.move && existing && (!c.character || *c.character == existing->character)) {
      if (c.matrix) {
        existing->matrix = *c.matrix;
        // A stored angle left in place would hide the new matrix from Rotation().
        existing->rotation.reset();
      }
      if (c.cx) existing->cx = *c.cx;
      if (c.ratio) existing->ratio = *c.ratio;
      if (c.name) existing->name = *c.name;
      if (c.clip_depth) existing->clip_depth = c.clip_depth;
      continue;
    }
    if (!c.character) continue;  // a move of an empty depth
    auto inst = Create(clip, *c.character, c.depth, c.serial);
    // On failure the old instance keeps its depth, because it is Insert below that detaches it.
    if (!inst) continue;
    if (existing) {  // replacement: the new character takes over the old one's attributes
      inst->matrix = existing->matrix;
      inst->cx = existing->cx;
      inst->ratio = existing->ratio;
      inst->name = existing->name;
      inst->visible = existing->visible;
    }
    if (c.matrix) inst->matrix = *c.matrix;
    if (c.cx) inst->cx = *c.cx;
    if (c.ratio) inst->ratio = *c.ratio;
    if (c.name) inst->name = *c.name;
    inst->clip_depth = c.clip_depth;
    Instance& placed = *inst;
    Insert(clip, std::move(inst));
    if (placed.IsClip()) EnterFirstFrame(placed);
  }
}

// Needs a clip with a timeline, and leaves clip.frame to the caller. Because the list is first
// built as data, an instance that belongs to both the old and the new frame is kept with its
// state, not made again.
void Stage::Rebuild(Instance& clip, int frame) {
  BuildDesired(clip, frame);
  Reconcile(clip, scratch_);
}

// The display list that frames 1..frame of `clip` build, as data, into scratch_ (by rising
// depth).
void Stage::BuildDesired(const Instance& clip, int frame) {
  std::vector<Desired>& want = scratch_;
  want.clear();
  const int last = std::min(frame, static_cast<int>(clip.timeline->frames.size()));
  for (int k = 1; k <= last; ++k) {
    const format::Frame& f = clip.timeline->frames[static_cast<size_t>(k - 1)];
    work_ += 1 + f.commands.size();
    for (const format::PlaceCommand& c : f.commands) {
      if (c.depth >= slot_of_depth_.size()) slot_of_depth_.resize(size_t{c.depth} + 1, -1);
      // The index gives each depth's place in `want`, -1 for none. Placing, removing and placing
      // again at depth 5 in an empty list sets it to 0, -1, then 1; entry 0 is left for the loop
      // below to drop.
      int32_t& slot = slot_of_depth_[c.depth];
      Desired* it = slot >= 0 ? &want[static_cast<size_t>(slot)] : nullptr;
      if (c.op == format::PlaceCommand::Op::Remove) {
        slot = -1;  // its entry stays in the list, unreachable, and is dropped below
        continue;
      }
      if (!c.move && it) continue;
      if (c.move && it && (!c.character || *c.character == it->character)) {
        if (c.matrix) it->matrix = *c.matrix;
        if (c.cx) it->cx = *c.cx;
        if (c.ratio) it->ratio = *c.ratio;
        if (c.name) it->name = *c.name;
        if (c.clip_depth) it->clip_depth = c.clip_depth;
        continue;
      }
      if (!c.character) continue;
      Desired d;
      // A replacement starts from the old entry, so what the command leaves out is inherited, as
      // in ApplyFrame; clip_depth is not.
      if (it) d = *it;
      d.depth = c.depth;
      d.character = *c.character;
      d.origin = c.serial;
      if (c.matrix) d.matrix = *c.matrix;
      if (c.cx) d.cx = *c.cx;
      if (c.ratio) d.ratio = *c.ratio;
      if (c.name) d.name = *c.name;
      d.clip_depth = c.clip_depth;
      if (it) {
        *it = std::move(d);
      } else {
        slot = static_cast<int32_t>(want.size());
        want.push_back(std::move(d));
      }
    }
  }
  // Keep the entries that their depths still point at, by rising depth, and clear the index.
  size_t kept = 0;
  for (size_t i = 0; i < want.size(); ++i) {
    int32_t& slot = slot_of_depth_[static_cast<uint16_t>(want[i].depth)];
    if (slot != static_cast<int32_t>(i)) continue;
    // Resetting just the depths in use leaves the whole index at -1 for the next call.
    slot = -1;
    if (kept != i) want[kept] = std::move(want[i]);
    ++kept;
  }
  want.resize(kept);
  std::sort(want.begin(), want.end(),
            [](const Desired& a, const Desired& b) { return a.depth < b.depth; });
}

// Keeps the instances that `want` holds at the same depth, with the same character, made by
// the same placement tag; removes the rest and makes the others.
void Stage::Reconcile(Instance& clip, const std::vector<Desired>& want) {
  auto assign = [](Instance& inst, const Desired& d) {
    inst.matrix = d.matrix;
    inst.cx = d.cx;
    inst.ratio = d.ratio;
    inst.name = d.name;
    inst.clip_depth = d.clip_depth;
  };
  std::vector<std::shared_ptr<Instance>> old;
  old.swap(clip.children);
  // Script-made copies stay; what the timeline made and no longer holds leaves.
  auto let_go = [&](const std::shared_ptr<Instance>& inst) {
    if (inst->origin == 0) {
      clip.children.push_back(inst);
    } else {
      Detach(*inst);
    }
  };
  size_t oi = 0;
  std::vector<std::shared_ptr<Instance>> fresh;  // new sprites enter their frame 1 afterwards
  // Merges two lists sorted by depth. With old depths 1, 3, 5 and wanted depths 3, 4: 1 is let go,
  // 3 is compared, 4 is made, and 5 is let go after the loop.
  for (const Desired& d : want) {
    while (oi < old.size() && old[oi]->depth < d.depth) let_go(old[oi++]);
    std::shared_ptr<Instance> keep;
    if (oi < old.size() && old[oi]->depth == d.depth) {
      // The origin has to match too: the same character placed by another tag is a new instance
      // and starts afresh.
      if (old[oi]->character == d.character && old[oi]->origin == d.origin) {
        keep = old[oi];
      } else {
        Detach(*old[oi]);
      }
      ++oi;
    }
    if (keep) {
      // Compared first, so that a stored angle survives a rebuild that leaves the matrix as it
      // was.
      if (!(keep->matrix == d.matrix)) keep->rotation.reset();
      assign(*keep, d);
      clip.children.push_back(std::move(keep));
      continue;
    }
    auto inst = Create(clip, d.character, d.depth, d.origin);
    if (!inst) continue;
    assign(*inst, d);
    if (inst->IsClip()) fresh.push_back(inst);
    clip.children.push_back(std::move(inst));
  }
  for (; oi < old.size(); ++oi) let_go(old[oi]);
  // Entering goes through ApplyFrame and not Rebuild, which would overwrite the scratch_ that
  // `want` refers to.
  for (auto& sprite : fresh)
    if (!sprite->removed) EnterFirstFrame(*sprite);
}

// Sprites placed on frame 1 are entered in turn before this returns. If both have scripts, a
// sprite is still queued ahead of those inside it.
void Stage::EnterFirstFrame(Instance& sprite) {
  sprite.playing = true;
  sprite.frame = 1;
  const size_t mark = queue_.size();
  ApplyFrame(sprite, 1);
  QueueFrame(sprite, 1, mark);
}

// Only the frame arrived at queues the clip's script: going from 3 to 6 applies 4, 5 and 6 and
// queues 6. Asking for the current frame does nothing, and `playing` is left alone.
void Stage::GotoFrame(Instance& clip, int frame) {
  if (!clip.timeline || clip.removed) return;
  // The inner max keeps the upper limit at 1 or more, since std::clamp needs limits in order.
  frame = std::clamp(frame, 1, std::max(1, clip.timeline->frame_count));
  if (frame == clip.frame) return;
  const size_t mark = queue_.size();
  if (frame > clip.frame) {
    // Frames past the last one that holds anything change nothing.
    const int last = std::min(frame, static_cast<int>(clip.timeline->frames.size()));
    for (int k = clip.frame + 1; k <= last; ++k) ApplyFrame(clip, k);
  } else {
    Rebuild(clip, frame);
  }
  clip.frame = frame;
  QueueFrame(clip, frame, mark);
}

void Stage::Step(Instance& clip, bool loop_root) {
  if (!clip.timeline || clip.removed) return;
  const int count = clip.timeline->frame_count;
  if (count <= 1) return;
  if (clip.frame < count) {
    GotoFrame(clip, clip.frame + 1);
    return;
  }
  if (&clip == root_.get() && !loop_root) {
    clip.playing = false;
    return;
  }
  const size_t mark = queue_.size();
  // Going round rebuilds instead of clearing, so a sprite that the same frame 1 tag placed plays
  // on across the loop.
  Rebuild(clip, 1);
  clip.frame = 1;
  QueueFrame(clip, 1, mark);
}

Instance* Stage::Named(const Instance& parent, std::string_view name) const {
  work_ += 1;
  for (const auto& c : parent.children) {
    ++work_;
    if (!c->name.empty() && SameName(c->name, name)) return c.get();
  }
  return nullptr;
}

Instance* Stage::AtDepth(const Instance& parent, int depth) const {
  work_ += 1;
  return parent.ChildAt(depth);
}

namespace {

// Counts the steps that can pass before this clip or one below it changes, at most `limit`, which
// must not be negative. Each child gets the count so far as its limit, so the smallest wins. A
// stopped clip is still walked, as its children may be playing.
int64_t QuietFrom(Instance& clip, int64_t limit, std::vector<Instance*>* movers) {
  int64_t quiet = limit;
  if (clip.playing && clip.timeline && clip.timeline->frame_count > 1) {
    if (movers) movers->push_back(&clip);
    // The frames ahead up to the first with anything in it; the last frame is followed by
    // going round to frame 1 (or stopping), which is a change.
    const int busy = clip.timeline->NextBusyFrame(clip.frame);
    // At frame 3 with frame 7 the next busy one, last_empty is 6 and 3 steps are quiet. With
    // nothing ahead and 10 frames it is 10, giving 7 steps, and 0 once on frame 10.
    const int last_empty = busy != 0 ? busy - 1 : clip.timeline->frame_count;
    quiet = std::clamp<int64_t>(int64_t{last_empty} - clip.frame, 0, quiet);
  }
  for (const auto& child : clip.children) {
    // Stopping early leaves `movers` incomplete, so the list is whole only when the result is
    // above 0.
    if (quiet == 0) break;
    if (child->IsClip() && !child->removed) quiet = QuietFrom(*child, quiet, movers);
  }
  return quiet;
}

}  // namespace

int64_t Stage::QuietIntervals(int64_t limit, std::vector<Instance*>* movers) const {
  if (movers) movers->clear();
  return QuietFrom(*root_, limit, movers);
}

// Reads what HostPath writes, from the root down: names and "#depth" segments, with empty segments
// skipped, so "" is the root. Here ".." and "_root" are looked up as plain names.
Instance* Stage::ResolveHost(std::string_view path) const {
  Instance* cur = root_.get();
  size_t i = 0;
  while (i < path.size() && path[i] == '/') ++i;
  while (i < path.size()) {
    size_t j = path.find('/', i);
    if (j == std::string_view::npos) j = path.size();
    const std::string_view seg = path.substr(i, j - i);
    if (!seg.empty()) {
      Instance* next = nullptr;
      if (auto d = DepthSegment(seg)) {
        next = AtDepth(*cur, *d);
      } else {
        next = Named(*cur, seg);
      }
      if (!next) return nullptr;
      cur = next;
    }
    i = j + 1;
  }
  return cur;
}

// A null `base` will do only for a path that starts with "/". An empty path gives `base` itself,
// and climbing above the root gives null.
Instance* Stage::Resolve(Instance* base, std::string_view path) const {
  Instance* cur = base;
  size_t i = 0;
  if (!path.empty() && path[0] == '/') {
    cur = root_.get();
    i = 1;
  }
  if (!cur) return nullptr;
  while (i < path.size()) {
    size_t j = path.find('/', i);
    if (j == std::string_view::npos) j = path.size();
    const std::string_view seg = path.substr(i, j - i);
    if (seg.empty() || seg == ".") {
      // stays
    } else if (seg == ".." || SameName(seg, "_parent")) {
      cur = cur->parent;
      if (!cur) return nullptr;
    } else if (SameName(seg, "_root") || SameName(seg, "_level0")) {
      cur = root_.get();
    } else if (auto d = DepthSegment(seg)) {
      cur = AtDepth(*cur, *d);
      if (!cur) return nullptr;
    } else {
      cur = Named(*cur, seg);
      if (!cur) return nullptr;
    }
    i = j + 1;
  }
  return cur;
}

std::string Stage::TargetPath(const Instance& i) {
  if (!i.parent) return "/";
  std::string p = HostPath(i);
  return "/" + p;
}

// A nameless instance at depth 3 inside "menu" gives "menu/#3", which DepthSegment can read back.
// Names are not checked for being unique: if siblings share one, the path leads to the lowest.
std::string Stage::HostPath(const Instance& i) {
  if (!i.parent) return "";
  std::string path = HostPath(*i.parent);
  if (!path.empty()) path += '/';
  if (i.name.empty()) {
    path += '#';
    path += std::to_string(i.depth);
  } else {
    path += i.name;
  }
  return path;
}

Instance* Stage::Clone(Instance& source, std::string_view name, int depth) {
  if (!source.parent || !source.IsClip() || source.removed) return nullptr;
  if (clones_ >= budget::kClones) {
    if (!reported_clones_ && report_) {
      report_("the stage holds " + std::to_string(budget::kClones) +
              " script-made copies, their budget: clones beyond it are not made");
    }
    reported_clones_ = true;
    return nullptr;
  }
  Instance& parent = *source.parent;
  auto inst = Create(parent, source.character, depth, 0);
  if (!inst) return nullptr;
  ++clones_;
  peak_clones_ = std::max(peak_clones_, clones_);
  // Everything is copied before Insert: when `depth` is the source's own, Insert detaches the
  // source and may free it.
  inst->matrix = source.matrix;
  inst->cx = source.cx;
  inst->ratio = source.ratio;
  inst->name = std::string(name);
  inst->visible = source.visible;
  Instance& placed = *inst;
  Insert(parent, std::move(inst));
  EnterFirstFrame(placed);
  return &placed;
}

// Leaves alone the root and what the timeline placed. Remove may drop the last pointer to `inst`,
// so the caller should not use it afterwards.
void Stage::RemoveClone(Instance& inst) {
  if (!inst.parent || inst.origin != 0 || inst.removed) return;
  Remove(*inst.parent, inst.depth);
}

}  // namespace ws::player::timeline
