#include "platform/wayland/frame_buffers.h"

#include <algorithm>
#include <cstring>

#include "platform/raster/damage.h"
#include "platform/raster/sprite_draw.h"

namespace mavu::wayland {
namespace {

// Areas kept per list; more are joined into the box around them all.
constexpr std::size_t kMaxAreas = 32;

bool Covers(const Rect& a, const Rect& b) {
  return a.left <= b.left && a.top <= b.top && a.right >= b.right && a.bottom >= b.bottom;
}

void Append(std::vector<Rect>& to, std::span<const Rect> areas, const Rect& whole) {
  for (const Rect& a : areas) {
    const Rect r = Intersection(a, whole);
    if (!r.Empty()) to.push_back(r);
  }
  if (std::any_of(to.begin(), to.end(), [&](const Rect& r) { return Covers(r, whole); })) {
    to.assign(1, whole);
    return;
  }
  if (to.size() <= kMaxAreas) return;
  Rect box = to.front();
  for (const Rect& r : to) box = BoundingBox(box, r);
  to.assign(1, box);
}

// `areas` without `cut`: each area that meets it gives way to the bands of it
// above and below the cut and the pieces left and right of it.
void Subtract(std::vector<Rect>& areas, const Rect& cut) {
  const std::size_t count = areas.size();
  for (std::size_t i = 0; i < count; ++i) {
    const Rect a = areas[i];
    const Rect c = Intersection(a, cut);
    if (c.Empty()) continue;
    areas[i] = Rect{};
    for (const Rect& piece : {Rect{a.left, a.top, a.right, c.top}, Rect{a.left, c.bottom, a.right, a.bottom},
                              Rect{a.left, c.top, c.left, c.bottom}, Rect{c.right, c.top, a.right, c.bottom}})
      if (!piece.Empty()) areas.push_back(piece);
  }
  std::erase_if(areas, [](const Rect& r) { return r.Empty(); });
}

void Copy(const ShmBuffer& from, ShmBuffer& to, const Rect& r) {
  const std::size_t offset = static_cast<std::size_t>(r.left) * 4;
  const std::size_t bytes = static_cast<std::size_t>(r.Width()) * 4;
  for (int y = r.top; y < r.bottom; ++y) std::memcpy(to.Row(y) + offset, from.Row(y) + offset, bytes);
}

}  // namespace

int FrameBuffers::Count() const {
  return static_cast<int>(std::count_if(slots_.begin(), slots_.end(), [](const Slot& s) { return s.buffer != nullptr; }));
}

void FrameBuffers::Reset() {
  for (Slot& s : slots_) s = Slot{};
  front_ = nullptr;
  owed_.clear();
}

// The slot to draw into: the newest buffer again when the compositor has let
// go of it (one buffer is then enough), else the other one, made when it
// does not exist yet; none when the compositor holds every buffer there is.
FrameBuffers::Slot* FrameBuffers::Choose(int width, int height) {
  const bool fits = front_ && front_->buffer->Width() == width && front_->buffer->Height() == height;
  if (!fits) {
    // A new size: the buffers of the old one go (the compositor keeps what
    // it still reads from), and everything is owed.
    Reset();
    owed_.assign(1, Rect{0, 0, width, height});
  }
  if (front_ && !front_->buffer->Held()) return front_;
  for (Slot& s : slots_) {
    if (&s == front_) continue;
    if (!s.buffer) {
      s.buffer = ShmBuffer::Create(shm_, width, height, released_);
      if (!s.buffer) return nullptr;
      s.behind.assign(1, Rect{0, 0, width, height});
    }
    if (!s.buffer->Held()) return &s;
  }
  return nullptr;
}

// Brings the slot's buffer to the newest frame, copied from the buffer that
// holds it, but for the areas this frame draws anyway (a picture that moved
// a little covers most of where it was). Without a buffer that holds it (the
// first frame of a size) everything is owed and drawn anyway.
void FrameBuffers::CatchUp(Slot& slot) {
  if (front_) {
    for (const Rect& cut : owed_) {
      if (slot.behind.size() > 4 * kMaxAreas) break;  // copied whole rather than cut finer
      Subtract(slot.behind, cut);
    }
    for (const Rect& r : slot.behind) Copy(*front_->buffer, *slot.buffer, r);
  }
  slot.behind.clear();
}

ShmBuffer* FrameBuffers::Draw(const Frame& frame) {
  pending_.clear();
  const Rect whole = frame.Whole();
  if (whole.Empty() || frame.format != PixelFormat::k32Bit) return nullptr;
  Slot* slot = Choose(frame.size.width, frame.size.height);
  Append(owed_, frame.changed.Span(), whole);
  if (!slot) return nullptr;
  if (slot != front_) CatchUp(*slot);
  pending_.swap(owed_);
  owed_.clear();
  for (const Rect& r : pending_) {
    Bitmap view = slot->buffer->View(r);
    DrawFramePiece(frame.draws.Span(), r, view);
  }
  for (Slot& s : slots_)
    if (&s != slot && s.buffer) Append(s.behind, pending_, whole);
  front_ = slot;
  return slot->buffer.get();
}

}  // namespace mavu::wayland
