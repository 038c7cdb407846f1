/*
 * Keeps resampled images and gradient step maps between draws, within separate budgets. A caller
 * looks up a placement with Find and, if it decides to fill the entry, calls Reserve, Allocate and
 * then Account, so that total_ matches the pixels held; gradients use FindSteps and then
 * ReserveSteps, which sums its total afresh. Entries are shared pointers, so one dropped from a
 * table lives on while a paint holds it. Memory of a released image may be handed on through
 * spare_.
 */
#include "player/raster/image_cache.h"

#include <algorithm>

namespace ws::player::raster {

std::shared_ptr<ScaledImageCache::Entry> ScaledImageCache::Find(
    const std::shared_ptr<const Bitmap>& source, double a, double d, double phase_x,
    double phase_y) {
  ++clock_;
  for (const auto& e : entries_) {
    // Keys match on exact doubles and on the identity of the bitmap, not its contents.
    if (e->a == a && e->d == d && e->phase_x == phase_x && e->phase_y == phase_y &&
        e->source.lock() == source) {
      e->used = clock_;
      return e;
    }
  }
  // Forget images that are gone, then the oldest sighting if the table is full.
  std::erase_if(entries_, [this](const std::shared_ptr<Entry>& e) {
    if (!e->source.expired()) return false;
    total_ -= e->pixels.size();
    return true;
  });
  if (entries_.size() >= kMaxEntries) {
    auto oldest = std::min_element(entries_.begin(), entries_.end(),
                                   [](const auto& x, const auto& y) { return x->used < y->used; });
    total_ -= (*oldest)->pixels.size();
    entries_.erase(oldest);
  }
  auto e = std::make_shared<Entry>();
  e->source = source;
  e->a = a, e->d = d, e->phase_x = phase_x, e->phase_y = phase_y;
  e->used = clock_;
  entries_.push_back(e);
  return e;
}

void ScaledImageCache::ForgetReleased() {
  std::erase_if(entries_, [this](const std::shared_ptr<Entry>& e) {
    const std::shared_ptr<const Bitmap> source = e->source.lock();
    if (source && !source->pixels.empty()) return false;
    // Must precede Keep, which may swap a vector of another size into the entry.
    total_ -= e->pixels.size();
    // No paint holds it between frames: its memory serves the next image.
    if (e.use_count() == 1) Keep(e->pixels);
    return true;
  });
}

void ScaledImageCache::Keep(std::vector<uint32_t>& pixels) {
  // The larger buffer wins; the smaller one ends up in the dying entry and is freed with it.
  if (pixels.capacity() <= spare_.capacity()) return;
  spare_.swap(pixels);
}

void ScaledImageCache::Allocate(std::vector<uint32_t>& pixels, size_t n) {
  if (spare_.capacity() >= n && pixels.capacity() < n) {
    pixels.swap(spare_);
    // The swap left the old small buffer in spare_; it is released rather than kept.
    std::vector<uint32_t>().swap(spare_);
  }
  pixels.resize(n);
}

void ScaledImageCache::Reserve(size_t pixels) {
  // A spare large enough for the request is kept, since Allocate can hand it out.
  if (total_ + spare_.capacity() + pixels > kBudgetPixels && spare_.capacity() < pixels)
    std::vector<uint32_t>().swap(spare_);
  while (total_ + pixels > kBudgetPixels) {
    std::shared_ptr<Entry>* oldest = nullptr;
    for (auto& e : entries_)
      if (!e->pixels.empty() && (oldest == nullptr || e->used < (*oldest)->used)) oldest = &e;
    // Nothing is left to drop: the request goes ahead even if it exceeds the budget.
    if (oldest == nullptr) return;
    total_ -= (*oldest)->pixels.size();
    // Entries in use by a paint keep their pixels alive through the paint's own reference.
    auto fresh = std::make_shared<Entry>();
    // The replacement keeps key and age but not `seen`, so unless the cache is lasting the
    // placement is resampled on the second sighting from here.
    fresh->source = (*oldest)->source;
    fresh->a = (*oldest)->a, fresh->d = (*oldest)->d;
    fresh->phase_x = (*oldest)->phase_x, fresh->phase_y = (*oldest)->phase_y;
    fresh->used = (*oldest)->used;
    *oldest = fresh;
  }
}

void ScaledImageCache::NewFrame() {
  ++frame_;
  std::erase_if(steps_, [this](const std::shared_ptr<GradientSteps>& k) {
    // Steps used in frame 10 survive through frame 74 and go in frame 75.
    return frame_ - k->used_frame > kStepFrames;
  });
}

std::shared_ptr<ScaledImageCache::GradientSteps> ScaledImageCache::FindSteps(
    int kind, const double (&m)[6], const IntRect& extent) {
  for (const auto& k : steps_) {
    if (k->kind == kind && std::equal(m, m + 6, k->m) && k->x0 == extent.x0 && k->y0 == extent.y0 &&
        k->width == extent.Width() && k->height == extent.Height()) {
      k->used_frame = frame_;
      return k;
    }
  }
  if (steps_.size() >= kMaxSteps) {
    auto oldest = std::min_element(steps_.begin(), steps_.end(), [](const auto& a, const auto& b) {
      return a->used_frame < b->used_frame;
    });
    steps_.erase(oldest);
  }
  auto k = std::make_shared<GradientSteps>();
  k->kind = kind;
  std::copy(m, m + 6, k->m);
  k->x0 = extent.x0, k->y0 = extent.y0, k->width = extent.Width(), k->height = extent.Height();
  k->used_frame = frame_;
  steps_.push_back(k);
  return k;
}

bool ScaledImageCache::ReserveSteps(size_t bytes) {
  if (bytes > kStepBudgetBytes) return false;
  for (;;) {
    size_t total = 0;
    for (const auto& k : steps_) total += k->steps.size();
    if (total + bytes <= kStepBudgetBytes) return true;
    // Entries without steps are passed over, which protects the one the caller is about to fill.
    std::shared_ptr<GradientSteps>* oldest = nullptr;
    for (auto& k : steps_)
      if (!k->steps.empty() && (oldest == nullptr || k->used_frame < (*oldest)->used_frame))
        oldest = &k;
    if (oldest == nullptr) return false;
    steps_.erase(steps_.begin() + (oldest - steps_.data()));
  }
}

}  // namespace ws::player::raster
