// Picture decoding against floors measured in the same run:
//   JPEG: DecodeImage vs TurboJPEG's tjDecompress2 into the same BGRX layout,
//         both from the same 4000 x 3000 photo-like file in memory;
//   BMP:  DecodeImageFile of a 24-bit 4000 x 3000 file vs reading that file
//         and one memcpy of the decoded picture's size.
// Each floor writes into a freshly allocated buffer, as a decoder must.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <turbojpeg.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/imaging/image_decoder.h"

namespace {

// Times two picture decoders, each beside a cheaper job on the same input. Both inputs start from
// one generated RGB picture, which Jpeg() compresses in memory and BmpPath() writes to disk. Each
// is built on first use and kept for the whole run, and the benchmarks fetch them before their
// timed loops, so making the input is never measured.
constexpr int kW = 4000, kH = 3000;

// Gradients, soft waves and grain: roughly what a photo costs to decode.
std::vector<unsigned char> PhotoLikeRgb() {
  std::vector<unsigned char> px(static_cast<std::size_t>(kW) * kH * 3);
  unsigned seed = 7;
  std::size_t i = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      for (int c = 0; c < 3; ++c) {
        // Unsigned overflow wraps, so the sequence is the same in each run; the top four bits less
        // 8 give grain from -8 to 7.
        seed = seed * 1664525 + 1013904223;
        const double wave = 40 * std::sin(x * 0.01 * (c + 1)) * std::cos(y * 0.013);
        const double v = 60 + 120.0 * x / kW + 50.0 * y / kH + wave + static_cast<int>(seed >> 28) - 8;
        // The sum can come close to 277 (60 + 120 + 50 + 40 + 7), and converting a double beyond
        // 255 to unsigned char is undefined, hence the clamp first.
        px[i++] = static_cast<unsigned char>(std::fmin(255, std::fmax(0, v)));
      }
  return px;
}

const std::vector<unsigned char>& Jpeg() {
  static const std::vector<unsigned char> file = [] {
    const auto rgb = PhotoLikeRgb();
    tjhandle tj = tjInitCompress();
    unsigned char* buf = nullptr;
    unsigned long size = 0;
    // With buf null, TurboJPEG allocates the output itself, so it must go back through tjFree once
    // copied. The pitch of 0 means tightly packed rows.
    if (tjCompress2(tj, rgb.data(), kW, 0, kH, TJPF_RGB, &buf, &size, TJSAMP_420, 90, 0) != 0)
      throw std::runtime_error(tjGetErrorStr2(tj));
    std::vector<unsigned char> out(buf, buf + size);
    tjFree(buf);
    tjDestroy(tj);
    return out;
  }();
  return file;
}

const std::string& BmpPath() {
  static const std::string path = [] {
    const auto rgb = PhotoLikeRgb();
    // A row is 12000 bytes, already a multiple of 4 as BMP requires, so no padding is written; the
    // file comes to 36,000,054 bytes.
    const std::uint32_t stride = kW * 3, pixels = stride * kH, offset = 54;
    unsigned char header[54] = {'B', 'M'};
    auto put32 = [&](int at, std::uint32_t v) { std::memcpy(header + at, &v, 4); };
    put32(2, offset + pixels), put32(10, offset), put32(14, 40), put32(18, kW), put32(22, kH);
    header[26] = 1, header[28] = 24;
    std::string p = "/tmp/mavu-decode-bench.bmp";
    std::FILE* f = std::fopen(p.c_str(), "wb");
    std::fwrite(header, 1, sizeof header, f);
    // A positive height in the header means the rows are stored bottom-up, so the last one is
    // written first.
    for (int y = kH - 1; y >= 0; --y)
      for (int x = 0; x < kW; ++x) {
        const unsigned char* s = rgb.data() + (static_cast<std::size_t>(y) * kW + x) * 3;
        const unsigned char bgr[3] = {s[2], s[1], s[0]};
        std::fwrite(bgr, 1, 3, f);
      }
    std::fclose(f);
    return p;
  }();
  return path;
}

void BM_JpegDecodeImage(benchmark::State& state) {
  const auto& file = Jpeg();
  for (auto _ : state) {
    mavu::Bitmap pic;
    if (!mavu::DecodeImage(file.data(), file.size(), pic).ok) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(pic.Bits());
  }
}

void BM_JpegFloorTjDecompress2(benchmark::State& state) {
  const auto& file = Jpeg();
  tjhandle tj = tjInitDecompress();
  for (auto _ : state) {
    // Plain new[] leaves the bytes unset; make_unique would zero all 48,000,000 first and add that
    // to the floor.
    std::unique_ptr<unsigned char[]> out(new unsigned char[static_cast<std::size_t>(kW) * kH * 4]);
    if (tjDecompress2(tj, file.data(), file.size(), out.get(), kW, 0, kH, TJPF_BGRX, 0) != 0)
      state.SkipWithError("tjDecompress2 failed");
    benchmark::DoNotOptimize(out.get());
  }
  tjDestroy(tj);
}

void BM_BmpDecodeImageFile(benchmark::State& state) {
  const std::string& path = BmpPath();
  for (auto _ : state) {
    mavu::Bitmap pic;
    if (!mavu::DecodeImageFile(path, pic).ok) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(pic.Bits());
  }
}

void BM_BmpFloorReadAndCopy(benchmark::State& state) {
  const std::string& path = BmpPath();
  const std::size_t out_size = static_cast<std::size_t>(kW) * kH * 4;
  for (auto _ : state) {
    const int fd = open(path.c_str(), O_RDONLY);
    const auto size = static_cast<std::size_t>(lseek(fd, 0, SEEK_END));
    lseek(fd, 0, SEEK_SET);
    std::unique_ptr<unsigned char[]> in(new unsigned char[size]);
    std::size_t done = 0;
    // read may return fewer bytes than asked, so it repeats until the file is in, or stops at end
    // of file or an error.
    for (ssize_t n; done < size && (n = read(fd, in.get() + done, size - done)) > 0;) done += static_cast<std::size_t>(n);
    close(fd);
    std::unique_ptr<unsigned char[]> out(new unsigned char[out_size]);
    // The smaller size keeps the copy inside both buffers: here the file's 36,000,054 bytes, not
    // the 48,000,000 of the output.
    std::memcpy(out.get(), in.get(), std::min(size, out_size));
    benchmark::DoNotOptimize(out.get());
  }
}

}  // namespace

BENCHMARK(BM_JpegDecodeImage)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_JpegFloorTjDecompress2)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_BmpDecodeImageFile)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_BmpFloorReadAndCopy)->Unit(benchmark::kMillisecond)->MinTime(2);
