#include "platform/raster/damage.h"

#include <algorithm>
#include <cstdint>

namespace mavu {
namespace {

std::int64_t Area(const Rect& r) {
  return static_cast<std::int64_t>(r.Width()) * static_cast<std::int64_t>(r.Height());
}

// Two boxes are shown as one when they overlap, or when the box around them
// holds at most a third more than they do: each put has a cost of its own,
// and at one frame a second a few spare pixels cost less than the bookkeeping.
bool WorthJoining(const Rect& a, const Rect& b) {
  if (!Intersection(a, b).Empty()) return true;
  return 3 * Area(BoundingBox(a, b)) <= 4 * (Area(a) + Area(b));
}

// Joins boxes pairwise until no pair is worth joining; returns the count left.
int JoinBoxes(Rect* boxes, int count) {
  for (bool joined = true; joined;) {
    joined = false;
    for (int i = 0; i < count; ++i)
      for (int j = i + 1; j < count; ++j)
        if (WorthJoining(boxes[i], boxes[j])) {
          boxes[i] = BoundingBox(boxes[i], boxes[j]);
          boxes[j--] = boxes[--count];
          joined = true;
        }
  }
  return count;
}

}  // namespace

Rect BoundingBox(const Rect& a, const Rect& b) {
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
          std::max(a.bottom, b.bottom)};
}

Rect Intersection(const Rect& a, const Rect& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
          std::min(a.bottom, b.bottom)};
}

void Damage::MarkWhole() {
  whole_ = true;
  last_count_ = 0;
}

void Damage::Add(const Rect& area) {
  if (area.Empty()) return;
  if (drawn_count_ == kCapacity) {
    overflow_ = true;
    return;
  }
  drawn_[static_cast<std::size_t>(drawn_count_++)] = area;
}

void Damage::EndFrame(Size size, FixedList<Rect, Frame::kMaxChanged>& changed) {
  changed.Clear();
  const Rect whole{0, 0, size.width, size.height};
  if (whole_ || overflow_) {
    if (!whole.Empty()) changed.Add(whole);
  } else {
    const auto last_end = std::copy_n(last_.begin(), last_count_, boxes_.begin());
    std::copy_n(drawn_.begin(), drawn_count_, last_end);
    const int count = JoinBoxes(boxes_.data(), last_count_ + drawn_count_);
    for (int i = 0; i < count; ++i) changed.Add(boxes_[static_cast<std::size_t>(i)]);
  }
  last_ = drawn_;
  last_count_ = drawn_count_;
  // Areas that did not fit are not known: the next frame changes everything.
  whole_ = overflow_;
  overflow_ = false;
  drawn_count_ = 0;
}

}  // namespace mavu
