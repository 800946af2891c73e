// ImgKit: the small picture library that picture loading calls, five steps in
// this order: load a file, convert its colours, ask its size, draw it into a
// bitmap, free it. A picture is held behind an opaque handle; 0 means none.
// Different pictures may be loaded on different threads at once; one handle
// is used by one thread at a time.
#pragma once

#include <cstdint>
#include <string>

#include "platform/bitmap.h"
#include "platform/image_decoder.h"

namespace mavu {

using ImgKitHandle = std::uint32_t;

// What ImgKitImageInfo reports.
struct ImgKitInfo {
  std::int32_t width = 0;
  std::int32_t height = 0;
};

// Decodes the picture file at `path` within `limits`. Returns 0 when it cannot
// be read, is no picture we know or needs more than the limits allow. Running
// out of memory while decoding throws std::bad_alloc.
ImgKitHandle ImgKitFileLoad(const char* path, const DecodeLimits& limits = {});

// Why the last ImgKitFileLoad on this thread returned 0 (the file's path and
// the reason); empty after one that succeeded or threw.
const std::string& ImgKitLastError();

// Prepares the picture for display. Decoded pictures are already in 32-bit
// colour, and the conversion to a palette happens in ImgKitDisplayHdc, so
// this hands back the same handle (0 for an unknown one).
ImgKitHandle ImgKitConvertColor(ImgKitHandle handle);

// Fills `info` with the picture's size; an unknown handle gives 0 x 0.
void ImgKitImageInfo(ImgKitHandle handle, ImgKitInfo* info);

// Draws the picture into `target` at full size from the top-left corner,
// clipped to `width` x `height` and to the target. On an 8-bit target every
// colour becomes its nearest device palette index. When the target is 32-bit
// and exactly the picture's size, the decoded pixels are moved into it rather
// than copied, so a large photo is not held twice; the handle then holds no
// pixels but stays valid for ImgKitMemFree.
void ImgKitDisplayHdc(Bitmap& target, ImgKitHandle handle, int width, int height);

// Releases the handle; it is not valid afterwards. 0 or an unknown handle is ignored.
void ImgKitMemFree(ImgKitHandle handle);

// For tests: the number of handles not yet freed, and a replacement for the
// file decoder (nullptr restores the real one). Returns the previous decoder.
using ImgKitDecoder = DecodeResult (*)(const std::string& path, Bitmap& out,
                                       const DecodeLimits& limits);
int ImgKitOpenHandles();
ImgKitDecoder SetImgKitDecoderForTesting(ImgKitDecoder decoder);

}  // namespace mavu
