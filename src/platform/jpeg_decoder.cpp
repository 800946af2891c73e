// JPEG files through libjpeg-turbo, decoded straight into the bitmap's rows.
// Colour and grey pictures come out as B, G, R, X bytes, which read as one
// little-endian word are 0xXXRRGGBB; X is cleared while the row is still in
// the cache. CMYK and YCCK pictures (stored inverted, as Adobe writes them)
// are turned into RGB. The EXIF orientation is applied so photos stand upright.
//
// libjpeg reports fatal errors through a callback that must not return: it
// jumps back with longjmp. Only the C library and plain pointers stand between
// the setjmp and the jump, so no destructor is skipped.
#include <algorithm>
#include <bit>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>

#include "platform/image_decoder_internal.h"
#include "platform/jpeg_orientation.h"

namespace mavu::detail {
namespace {

static_assert(std::endian::native == std::endian::little, "BGRX bytes are read as 0x00RRGGBB");

// A picture with more scans than this is refused: a progressive file can
// otherwise keep the decoder busy for minutes with a few kilobytes of scans.
constexpr int kMaxScans = 500;

struct ErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void JumpBack(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  std::longjmp(err->jump, 1);
}

[[noreturn]] void OnError(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, err->message);
  JumpBack(cinfo);
}

// Warnings (corrupt data, a premature end) are counted but not printed: the
// picture is still shown as far as it could be decoded.
void OnMessage(j_common_ptr cinfo, int level) {
  if (level < 0) ++cinfo->err->num_warnings;
}

void OnProgress(j_common_ptr cinfo) {
  auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
  if (d->input_scan_number <= kMaxScans) return;
  auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  std::snprintf(err->message, sizeof err->message, "the picture has more than %d scans", kMaxScans);
  JumpBack(cinfo);
}

// Owns the libjpeg decompressor, so that it is released on every way out.
struct JpegSession {
  jpeg_decompress_struct cinfo{};
  ErrorManager err{};
  jpeg_progress_mgr progress{};

  JpegSession() {
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = OnError;
    err.pub.emit_message = OnMessage;
    progress.progress_monitor = OnProgress;
  }
  ~JpegSession() { jpeg_destroy_decompress(&cinfo); }
  JpegSession(const JpegSession&) = delete;
  JpegSession& operator=(const JpegSession&) = delete;
};

void FinishRowsBgrx(std::uint8_t* row, JDIMENSION width) {
  auto* px = reinterpret_cast<std::uint32_t*>(row);
  for (JDIMENSION x = 0; x < width; ++x) px[x] &= 0x00FFFFFF;
}

// Inverted CMYK (as libjpeg hands it out for Adobe files) to RGB in place:
// each channel is the ink value times black, scaled back to 0..255 and
// rounded.
void FinishRowsCmyk(std::uint8_t* row, JDIMENSION width) {
  auto* px = reinterpret_cast<std::uint32_t*>(row);
  for (JDIMENSION x = 0; x < width; ++x, row += 4) {
    const unsigned c = row[0], m = row[1], y = row[2], k = row[3];
    const auto scale = [k](unsigned v) { return (2 * v * k + 255) / 510; };
    px[x] = scale(c) << 16 | scale(m) << 8 | scale(y);
  }
}

struct Input {
  const std::uint8_t* data;
  std::size_t size;
};

// All calls into libjpeg. Runs under the setjmp in Guarded and keeps no live
// object with a destructor across a libjpeg call. Returns false (with
// `refusal` set) when the header is refused.
bool DecodeSteps(JpegSession& s, const Input& input, Bitmap& pic, std::string& refusal) {
  j_decompress_ptr cinfo = &s.cinfo;
  jpeg_create_decompress(cinfo);
  cinfo->progress = &s.progress;
  jpeg_mem_src(cinfo, input.data, static_cast<unsigned long>(input.size));
  jpeg_save_markers(cinfo, JPEG_APP0 + 1, 0xFFFF);
  jpeg_read_header(cinfo, TRUE);
  refusal = CheckCompressedSize(cinfo->image_width, cinfo->image_height, input.size);
  if (!refusal.empty()) return false;
  const bool cmyk = cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
  cinfo->out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRX;
  jpeg_start_decompress(cinfo);
  // Every row is written below, so the rows need no clearing first.
  pic.SetSizeUninitialized(static_cast<int>(cinfo->output_width),
                           static_cast<int>(cinfo->output_height));
  JSAMPROW rows[16];
  while (cinfo->output_scanline < cinfo->output_height) {
    const JDIMENSION first = cinfo->output_scanline;
    const JDIMENSION n = std::min<JDIMENSION>(16, cinfo->output_height - first);
    for (JDIMENSION i = 0; i < n; ++i) rows[i] = pic.Row(static_cast<int>(first + i));
    const JDIMENSION got = jpeg_read_scanlines(cinfo, rows, n);
    if (got == 0) {  // cannot happen with a memory source; never spin or leave rows unset
      refusal = "the decoder stopped before the last row";
      return false;
    }
    for (JDIMENSION i = 0; i < got; ++i)
      (cmyk ? FinishRowsCmyk : FinishRowsBgrx)(rows[i], cinfo->output_width);
  }
  return true;
}

// The EXIF orientation from the first APP1 marker that holds one, else 1.
int OrientationOf(jpeg_saved_marker_ptr marker) {
  for (; marker != nullptr; marker = marker->next) {
    if (marker->marker != JPEG_APP0 + 1) continue;
    const int o = ExifOrientation(marker->data, marker->data_length);
    if (o != 1) return o;
  }
  return 1;
}

// Runs DecodeSteps; an error inside libjpeg lands here. Returns the reason
// for a failure, or an empty string.
std::string Guarded(JpegSession& s, const Input& input, Bitmap& pic) {
  std::string refusal;
  if (setjmp(s.err.jump)) return s.err.message;
  if (!DecodeSteps(s, input, pic, refusal)) return refusal;
  return {};
}

}  // namespace

DecodeResult DecodeJpeg(const std::uint8_t* data, std::size_t size, Bitmap& out) {
  Bitmap pic(PixelFormat::k32Bit);
  int orientation = 1;
  {
    JpegSession s;
    const Input input{data, size};
    const std::string why = Guarded(s, input, pic);
    if (!why.empty()) return Fail(why);
    orientation = OrientationOf(s.cinfo.marker_list);
  }
  if (orientation != 1) pic = Orient(pic, orientation);
  out = std::move(pic);
  return DecodeResult{true, {}};
}

}  // namespace mavu::detail
