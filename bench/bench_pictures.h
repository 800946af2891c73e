// Picture sets for the start-up, idle and memory measurements: ten photo-like
// JPEGs of 4000 x 3000 at quality 90, or ten 800 x 600 BMPs with white areas,
// written with a settings file that names them all.
#pragma once

#include <sys/stat.h>
#include <turbojpeg.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace bench {

enum class PictureSet { kJpeg12Mp, kBmp800, kBmp200 };

inline constexpr int kPictures = 10;

// Gradients, soft waves and grain, different for each seed: roughly what a
// photo costs to decode. Pure-white blocks give the masks something to do.
inline std::vector<unsigned char> PhotoLikeRgb(int w, int h, unsigned seed, bool white_blocks) {
  std::vector<double> sx(static_cast<std::size_t>(w) * 3), cy(static_cast<std::size_t>(h));
  for (int x = 0; x < w; ++x)
    for (int c = 0; c < 3; ++c) sx[x * 3 + c] = 40 * std::sin(x * 0.01 * (c + 1) + seed);
  for (int y = 0; y < h; ++y) cy[y] = std::cos(y * 0.013 + seed * 0.5);
  std::vector<unsigned char> px(static_cast<std::size_t>(w) * h * 3);
  std::uint32_t noise = seed * 2654435761u + 7;
  std::size_t i = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const bool white = white_blocks && (x / 50 + y / 50) % 4 == 0;
      for (int c = 0; c < 3; ++c, ++i) {
        noise = noise * 1664525 + 1013904223;
        const double v = 60 + 120.0 * x / w + 50.0 * y / h + sx[x * 3 + c] * cy[y] +
                         static_cast<int>(noise >> 28) - 8;
        px[i] = white ? 255 : static_cast<unsigned char>(std::fmin(254, std::fmax(0, v)));
      }
    }
  return px;
}

inline bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && st.st_size > 0;
}

inline void WriteBytes(const std::string& path, const void* data, std::size_t size) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f || std::fwrite(data, 1, size, f) != size || std::fclose(f) != 0)
    throw std::runtime_error("cannot write " + path);
}

inline void WriteJpeg(const std::string& path, unsigned seed) {
  constexpr int w = 4000, h = 3000;
  const auto rgb = PhotoLikeRgb(w, h, seed, false);
  tjhandle tj = tjInitCompress();
  unsigned char* buf = nullptr;
  unsigned long size = 0;
  if (tjCompress2(tj, rgb.data(), w, 0, h, TJPF_RGB, &buf, &size, TJSAMP_420, 90, 0) != 0)
    throw std::runtime_error(tjGetErrorStr2(tj));
  WriteBytes(path, buf, size);
  tjFree(buf);
  tjDestroy(tj);
}

inline void WriteBmp(const std::string& path, unsigned seed, int w, int h) {
  const auto rgb = PhotoLikeRgb(w, h, seed, true);
  const std::uint32_t stride = w * 3, pixels = stride * h, offset = 54;
  std::vector<unsigned char> file(offset + pixels);
  auto put32 = [&](int at, std::uint32_t v) { std::memcpy(file.data() + at, &v, 4); };
  file[0] = 'B', file[1] = 'M';
  put32(2, offset + pixels), put32(10, offset), put32(14, 40), put32(18, w), put32(22, h);
  file[26] = 1, file[28] = 24;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const unsigned char* s = rgb.data() + (static_cast<std::size_t>(y) * w + x) * 3;
      unsigned char* d = file.data() + offset + static_cast<std::size_t>(h - 1 - y) * stride + x * 3;
      d[0] = s[2], d[1] = s[1], d[2] = s[0];
    }
  WriteBytes(path, file.data(), file.size());
}

// Writes the set into `folder` (made if missing; pictures already there from
// an earlier run are reused) and a mavu32.Ini naming them, each with its own
// motion kind, masked, with sound off. Returns the picture paths.
inline std::vector<std::string> WritePictureSet(std::string folder, PictureSet set) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  mkdir(folder.c_str(), 0755);
  std::vector<std::string> paths;
  std::string ini = "[WAV]\nPath=\nKan=15\nAriNasi=0\n";
  for (int i = 0; i < kPictures; ++i) {
    const bool jpeg = set == PictureSet::kJpeg12Mp, small = set == PictureSet::kBmp200;
    const std::string path = folder + (jpeg ? "photo" : small ? "small" : "sprite") + std::to_string(i) +
                             (jpeg ? ".jpg" : ".bmp");
    if (!Exists(path) && jpeg) WriteJpeg(path, i + 1);
    if (!Exists(path) && !jpeg) WriteBmp(path, i + 1, small ? 200 : 800, small ? 150 : 600);
    paths.push_back(path);
    ini += "\n[BMP" + std::to_string(i + 1) + "]\nFname=" + path + "\nSp=0\nMvType=" + std::to_string(i) +
           "\nKasa=1\n";
  }
  WriteBytes(folder + "mavu32.Ini", ini.data(), ini.size());
  return paths;
}

}  // namespace bench
