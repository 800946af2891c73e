#include "platform/imaging/jpeg_scan_work.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace mavu::detail {
namespace {

struct Component {
  int id;
  std::uint64_t blocks;
};

struct Frame {
  bool seen = false;
  bool progressive = false;
  std::vector<Component> components;
};

std::uint32_t Be16(const std::uint8_t* p) { return static_cast<std::uint32_t>(p[0]) << 8 | p[1]; }

bool IsFrameHeader(int m) {
  return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
}

// Reads a frame header's segment (after its length field): precision,
// height, width and the components with their sampling factors.
void ReadFrame(const std::uint8_t* s, std::size_t n, int marker, Frame& frame, ScanWork& work) {
  if (n < 6) return;
  const std::uint32_t h = Be16(s + 1), w = Be16(s + 3);
  const std::size_t count = std::min<std::size_t>(s[5], (n - 6) / 3);
  int max_h = 1, max_v = 1;
  for (std::size_t i = 0; i < count; ++i) {
    max_h = std::max(max_h, s[6 + 3 * i + 1] >> 4);
    max_v = std::max(max_v, s[6 + 3 * i + 1] & 15);
  }
  frame.seen = true;
  frame.progressive = marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* c = s + 6 + 3 * i;
    const std::uint64_t blocks = ComponentBlocks(w, h, c[1] >> 4, c[1] & 15, max_h, max_v);
    frame.components.push_back({c[0], blocks});
    work.baseline += blocks * 64;
  }
}

// Adds one scan header's cost: its components' blocks times its band.
void ReadScan(const std::uint8_t* s, std::size_t n, const Frame& frame, ScanWork& work) {
  if (n < 1 || n < 1 + 2 * std::size_t{s[0]} + 3) return;
  const std::size_t count = s[0];
  const int ss = s[1 + 2 * count], se = s[2 + 2 * count];
  const std::uint64_t band =
      frame.progressive ? static_cast<std::uint64_t>(std::clamp(se - ss + 1, 1, 64)) : 64;
  for (std::size_t i = 0; i < count; ++i) {
    for (const Component& c : frame.components) {
      if (c.id != s[1 + 2 * i]) continue;
      work.scans = SaturatingAdd(work.scans, c.blocks * band);
      break;
    }
  }
}

// The position of the next marker's code byte at or after p (past any fill
// bytes), skipping entropy-coded data: 0xFF 0x00 is a data byte and
// 0xFF 0xD0..0xD7 a restart marker inside the data. `size` when none is left.
std::size_t NextMarker(const std::uint8_t* data, std::size_t size, std::size_t p) {
  while (p < size) {
    const void* ff = std::memchr(data + p, 0xFF, size - p);
    if (!ff) return size;
    p = static_cast<std::size_t>(static_cast<const std::uint8_t*>(ff) - data) + 1;
    while (p < size && data[p] == 0xFF) ++p;
    if (p < size && data[p] != 0x00 && (data[p] < 0xD0 || data[p] > 0xD7)) return p;
  }
  return size;
}

}  // namespace

std::uint64_t ComponentBlocks(std::uint32_t w, std::uint32_t h, int h_samp, int v_samp,
                              int max_h_samp, int max_v_samp) {
  if (max_h_samp <= 0 || max_v_samp <= 0) return 0;
  const auto blocks = [](std::uint64_t side, int samp, int max_samp) {
    const std::uint64_t unit = static_cast<std::uint64_t>(max_samp) * 8;
    return (side * static_cast<std::uint64_t>(samp) + unit - 1) / unit;
  };
  return blocks(w, h_samp, max_h_samp) * blocks(h, v_samp, max_v_samp);
}

ScanWork CountScanWork(const std::uint8_t* data, std::size_t size, const std::atomic<bool>* cancel) {
  ScanWork work;
  Frame frame;
  std::size_t scan_data = size;  // where the current scan's data begins; size when none
  constexpr std::size_t kCancelStride = std::size_t{4} << 20;  // bytes between looks at `cancel`
  std::size_t next_look = kCancelStride;
  for (std::size_t p = NextMarker(data, size, 0); p < size; p = NextMarker(data, size, p)) {
    if (p >= next_look) {
      if (cancel && cancel->load(std::memory_order_relaxed)) return work;
      next_look = p + kCancelStride;
    }
    // The data runs up to the 0xFF that starts the marker found.
    if (scan_data < p) work.entropy_bytes += p - 1 - scan_data;
    scan_data = size;
    const int marker = data[p++];
    if (marker == 0xD9) break;                         // end of image
    if (marker == 0xD8 || marker == 0x01) continue;    // no length field
    if (p + 2 > size) break;
    const std::size_t length = Be16(data + p);
    if (length < 2 || p + length > size) break;
    const std::uint8_t* segment = data + p + 2;
    if (IsFrameHeader(marker) && !frame.seen) ReadFrame(segment, length - 2, marker, frame, work);
    p += length;
    if (marker == 0xDA && frame.seen) {
      ReadScan(segment, length - 2, frame, work);
      scan_data = p;
    }
  }
  // A file cut short inside a scan: its data runs to the end.
  if (scan_data < size) work.entropy_bytes += size - scan_data;
  return work;
}

}  // namespace mavu::detail
