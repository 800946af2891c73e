// How much work a JPEG file's scans ask of the decoder, counted from the
// file's own headers before any of it is decoded. A scan costs, for every
// component it covers, that component's 8 x 8 blocks times the number of
// coefficients in the scan's band (64 for a sequential scan). A plain
// sequential file costs exactly its baseline, every block's 64 coefficients
// once; the usual progressive scripts cost about three times that.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace mavu::detail {

// A progression that refines every coefficient bit by bit, as far as the
// format allows (a first pass and up to 13 refinements), costs at most 14
// times the baseline. Anything above this repeats scans that add nothing
// but work, so the file is refused as unreadable.
inline constexpr std::uint64_t kMaxScanWorkFactor = 16;

struct ScanWork {
  std::uint64_t baseline = 0;  // every block's 64 coefficients, once
  std::uint64_t scans = 0;     // what the scans ask, saturating
  // The bytes of entropy-coded data after the scan headers: the picture's
  // data proper, without the headers, tables, comments and other segments
  // around it, which may pad a file to any size.
  std::uint64_t entropy_bytes = 0;
};

// The 8 x 8 blocks of one component of a w x h picture.
std::uint64_t ComponentBlocks(std::uint32_t w, std::uint32_t h, int h_samp, int v_samp,
                              int max_h_samp, int max_v_samp);

// Adds b to a, sticking at the largest value instead of wrapping.
inline std::uint64_t SaturatingAdd(std::uint64_t a, std::uint64_t b) {
  return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}

// Walks the markers of a JPEG file from its start to its end-of-image
// marker: the first frame header gives the components, and every scan header
// after it adds its cost. The entropy-coded data between the headers is
// skipped the way the decoder skips it, and counted. Stops part-way when
// `cancel` turns on (what it returns then is to be dropped).
ScanWork CountScanWork(const std::uint8_t* data, std::size_t size,
                       const std::atomic<bool>* cancel = nullptr);

// True when the scans ask more than kMaxScanWorkFactor times the baseline.
// The baseline stays below 2^37 (2^28 pixels, at most 255 components), so
// the product cannot wrap.
inline bool TooMuchScanWork(const ScanWork& w) { return w.scans > w.baseline * kMaxScanWorkFactor; }

}  // namespace mavu::detail
