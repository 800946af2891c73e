// Shared by the raster code: clipping a destination rectangle to the target
// and the tables that say which source row or column each destination row or
// column takes. The raster library's own header (raster_internal.h).
#pragma once

#include <cstdint>

#include "platform/raster/raster.h"
#include "platform/raster/raster_internal.h"

namespace mavu::raster_detail {

// The part of a destination rectangle that lies on the target.
struct Clipped {
  int x0 = 0, y0 = 0;          // first visible target column and row
  int cols = 0, rows = 0;      // visible width and height, both > 0
  std::int64_t j0 = 0, i0 = 0;  // that first column and row, counted from the rectangle's corner
};

// Clips `dest` to a target of tw x th. False when nothing is left to draw
// (empty or oversized rectangle, or wholly off the target).
bool ClipDest(int tw, int th, const DestRect& dest, Clipped& out);

// The source index that destination index j takes when a side of src_size
// pixels is stretched to dst_size pixels (0 <= j < dst_size).
inline int SourceIndex(std::int64_t j, int src_size, std::int64_t dst_size) {
  return static_cast<int>(j * src_size / dst_size);
}

// SourceIndex for j = first .. first + count - 1. Tables are cached per
// thread and their buffers reused, so drawing the same sprites frame after
// frame computes nothing, and no frame allocates once each buffer has grown
// to `room` (the target's side along the axis, which no count exceeds) and to
// every larger `room` asked for before on this thread.
// The pointer stays valid for the next kAxisCacheSize - 1 calls on the same thread.
inline constexpr int kAxisCacheSize = 16;
const int* AxisTable(int src_size, std::int64_t dst_size, std::int64_t first, int count,
                     int room);

}  // namespace mavu::raster_detail
