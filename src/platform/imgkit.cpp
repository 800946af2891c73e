#include "platform/imgkit.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <new>
#include <stdexcept>
#include <utility>

#include "platform/palette.h"

namespace mavu {
namespace {

struct Picture {
  int width = 0, height = 0;  // kept apart: the pixels may have been moved out
  Bitmap pixels;
};

struct Library {
  std::map<ImgKitHandle, Picture> pictures;
  ImgKitHandle next = 1;
  ImgKitDecoder decoder = nullptr;
};

Library& Lib() {
  static Library lib;
  return lib;
}

Picture* Find(ImgKitHandle handle) {
  auto it = Lib().pictures.find(handle);
  return it == Lib().pictures.end() ? nullptr : &it->second;
}

ImgKitHandle NewHandle() {
  Library& lib = Lib();
  while (lib.next == 0 || lib.pictures.count(lib.next)) ++lib.next;
  return lib.next++;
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

}  // namespace

ImgKitHandle ImgKitFileLoad(const char* path) {
  if (!path) return 0;
  Picture picture;
  const ImgKitDecoder decode = Lib().decoder ? Lib().decoder : &DecodeImageFile;
  try {
    if (!decode(path, picture.pixels).ok) return 0;
  } catch (const std::bad_alloc&) {
    throw;  // the caller decides what running out of memory means
  } catch (const std::exception&) {
    return 0;  // a read error is just a file we cannot load
  }
  // Decoders hand back 32-bit pictures; anything else is not one we can show.
  if (picture.pixels.Format() != PixelFormat::k32Bit) return 0;
  picture.width = picture.pixels.Width();
  picture.height = picture.pixels.Height();
  const ImgKitHandle handle = NewHandle();
  Lib().pictures.emplace(handle, std::move(picture));
  return handle;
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
    const bool device_dependent = target.DeviceDependent();
    target = std::move(p->pixels);
    target.SetDeviceDependent(device_dependent);
    p->pixels = Bitmap();
    return;
  }
  CopyPixels(target, p->pixels, w, h);
}

void ImgKitMemFree(ImgKitHandle handle) { Lib().pictures.erase(handle); }

int ImgKitOpenHandles() { return static_cast<int>(Lib().pictures.size()); }

ImgKitDecoder SetImgKitDecoderForTesting(ImgKitDecoder decoder) {
  return std::exchange(Lib().decoder, decoder);
}

}  // namespace mavu
