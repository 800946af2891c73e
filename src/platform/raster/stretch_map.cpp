#include "platform/raster/stretch_map.h"

#include <algorithm>
#include <array>
#include <vector>

namespace mavu::raster_detail {

bool ClipDest(int tw, int th, const DestRect& dest, Clipped& out) {
  if (dest.w <= 0 || dest.h <= 0 || dest.w > kMaxStretchSide || dest.h > kMaxStretchSide)
    return false;
  const std::int64_t left = std::max<std::int64_t>(dest.x, 0);
  const std::int64_t right = std::min<std::int64_t>(dest.x + dest.w, tw);
  const std::int64_t top = std::max<std::int64_t>(dest.y, 0);
  const std::int64_t bottom = std::min<std::int64_t>(dest.y + dest.h, th);
  if (left >= right || top >= bottom) return false;
  out.x0 = static_cast<int>(left);
  out.y0 = static_cast<int>(top);
  out.cols = static_cast<int>(right - left);
  out.rows = static_cast<int>(bottom - top);
  out.j0 = left - dest.x;
  out.i0 = top - dest.y;
  return true;
}

namespace {

struct AxisEntry {
  int src_size = -1;
  std::int64_t dst_size = 0, first = 0;
  int count = 0;
  std::uint64_t last_use = 0;
  std::vector<int> index;
};

struct AxisCache {
  std::array<AxisEntry, kAxisCacheSize> entries;
  std::uint64_t clock = 0;
  std::size_t room = 0;  // the largest `room` asked for so far, rows and columns alike
};

}  // namespace

const int* AxisTable(int src_size, std::int64_t dst_size, std::int64_t first, int count,
                     int room) {
  thread_local AxisCache cache;
  cache.room = std::max(cache.room, static_cast<std::size_t>(room));
  const std::uint64_t now = ++cache.clock;
  AxisEntry* oldest = &cache.entries[0];
  for (AxisEntry& e : cache.entries) {
    if (e.src_size == src_size && e.dst_size == dst_size && e.first == first && e.count == count) {
      e.last_use = now;
      return e.index.data();
    }
    if (e.last_use < oldest->last_use) oldest = &e;
  }
  // Refill the least recently used entry. Its buffer is made long enough
  // for any table of the largest side seen so far, rows and columns alike,
  // and never shrinks: after a few frames every entry holds any table
  // without taking further memory, however the sprites are clipped and
  // whichever entry a table lands in (an entry grown only as far as its own
  // tables would take memory again when a wider one first lands in it).
  AxisEntry& e = *oldest;
  const std::size_t n = static_cast<std::size_t>(count);
  const std::size_t want = std::max(n, cache.room);
  if (e.index.capacity() < want) e.index.reserve(want);
  e.index.resize(n);
  for (int j = 0; j < count; ++j) e.index[j] = SourceIndex(first + j, src_size, dst_size);
  e.src_size = src_size;
  e.dst_size = dst_size;
  e.first = first;
  e.count = count;
  e.last_use = now;
  return e.index.data();
}

}  // namespace mavu::raster_detail
