#include "platform/imgkit.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <stdexcept>
#include <utility>

#include "platform/palette.h"
#include "platform/process_state.h"

namespace mavu {
namespace {

struct Picture {
  int width = 0, height = 0;  // kept apart: the pixels may have been moved out
  Bitmap pixels;
};

// Pictures are loaded on several threads at once: the handle table is only
// touched under the lock. A handle's picture belongs to the caller that loaded
// it, and map nodes stay put while others come and go, so a picture found
// under the lock is used after it is released.
struct Library {
  std::mutex lock;
  std::map<ImgKitHandle, Picture> pictures;
  ImgKitHandle next = 1;
  ImgKitDecoder decoder = nullptr;
};

Library& Lib() {
  static Library lib;
  return lib;
}

Picture* Find(ImgKitHandle handle) {
  const std::lock_guard<std::mutex> lock(Lib().lock);
  auto it = Lib().pictures.find(handle);
  return it == Lib().pictures.end() ? nullptr : &it->second;
}

ImgKitHandle Store(Picture&& picture) {
  Library& lib = Lib();
  const std::lock_guard<std::mutex> lock(lib.lock);
  while (lib.next == 0 || lib.pictures.count(lib.next)) ++lib.next;
  const ImgKitHandle handle = lib.next++;
  lib.pictures.emplace(handle, std::move(picture));
  return handle;
}

ImgKitDecoder Decoder() {
  const std::lock_guard<std::mutex> lock(Lib().lock);
  return Lib().decoder ? Lib().decoder : &DecodeImageFile;
}

// Copies the top-left w x h of a 32-bit picture into a target of any format.
void CopyPixels(Bitmap& target, const Bitmap& picture, int w, int h) {
  for (int y = 0; y < h; ++y) {
    const std::uint32_t* src = picture.Row32(y);
    switch (target.Format()) {
      case PixelFormat::k32Bit:
        std::memcpy(target.Row32(y), src, static_cast<std::size_t>(w) * 4);
        break;
      case PixelFormat::k8Bit: {
        std::uint8_t* dst = target.Row(y);
        for (int x = 0; x < w; ++x) dst[x] = NearestIndex(src[x]);
        break;
      }
      case PixelFormat::k1Bit:
        for (int x = 0; x < w; ++x) target.SetRawPixel(x, y, RawValueOf(PixelFormat::k1Bit, src[x]));
        break;
    }
  }
}

thread_local std::string t_last_error;

ImgKitHandle Refuse(std::string why) {
  t_last_error = std::move(why);
  return 0;
}

}  // namespace

const std::string& ImgKitLastError() { return t_last_error; }

ImgKitHandle ImgKitFileLoad(const char* path, const DecodeLimits& limits) {
  t_last_error.clear();
  if (!path) return Refuse("no file name");
  Picture picture;
  const ImgKitDecoder decode = Decoder();
  try {
    DecodeResult r = decode(path, picture.pixels, limits);
    if (!r.ok) return Refuse(std::move(r.error));
  } catch (const std::bad_alloc&) {
    throw;  // the caller decides what running out of memory means
  } catch (const std::exception& e) {
    // A read error is just a file we cannot load.
    return Refuse(std::string(path) + ": " + e.what());
  }
  // Decoders hand back 32-bit pictures; anything else is not one we can show.
  if (picture.pixels.Format() != PixelFormat::k32Bit)
    return Refuse(std::string(path) + ": not a picture in colour");
  picture.width = picture.pixels.Width();
  picture.height = picture.pixels.Height();
  return Store(std::move(picture));
}

ImgKitHandle ImgKitConvertColor(ImgKitHandle handle) { return Find(handle) ? handle : 0; }

void ImgKitImageInfo(ImgKitHandle handle, ImgKitInfo* info) {
  if (!info) return;
  const Picture* p = Find(handle);
  info->width = p ? p->width : 0;
  info->height = p ? p->height : 0;
}

void ImgKitDisplayHdc(Bitmap& target, ImgKitHandle handle, int width, int height) {
  Picture* p = Find(handle);
  if (!p || p->pixels.Empty()) return;
  const int w = std::min({width, target.Width(), p->pixels.Width()});
  const int h = std::min({height, target.Height(), p->pixels.Height()});
  if (w <= 0 || h <= 0) return;
  const bool whole = target.Format() == PixelFormat::k32Bit && w == target.Width() &&
                     h == target.Height() && w == p->pixels.Width() && h == p->pixels.Height();
  if (whole) {
    target = std::move(p->pixels);
    p->pixels = Bitmap();
    return;
  }
  CopyPixels(target, p->pixels, w, h);
}

void ImgKitMemFree(ImgKitHandle handle) {
  std::map<ImgKitHandle, Picture>::node_type freed;  // its pixels are freed after unlocking
  const std::lock_guard<std::mutex> lock(Lib().lock);
  freed = Lib().pictures.extract(handle);
}

int ImgKitOpenHandles() {
  const std::lock_guard<std::mutex> lock(Lib().lock);
  return static_cast<int>(Lib().pictures.size());
}

ImgKitDecoder SetImgKitDecoderForTesting(ImgKitDecoder decoder) {
  const std::lock_guard<std::mutex> lock(Lib().lock);
  return std::exchange(Lib().decoder, decoder);
}

namespace {
[[maybe_unused]] const bool g_imgkit_reset_registered = RegisterStateReset([] { SetImgKitDecoderForTesting(nullptr); });
}  // namespace

}  // namespace mavu
