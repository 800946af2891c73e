// JPEG files through libjpeg-turbo, decoded straight into the bitmap's rows.
// Colour and grey pictures come out as B, G, R, X bytes, which read as one
// little-endian word are 0xXXRRGGBB; X is cleared while the row is still in
// the cache. CMYK and YCCK pictures (stored inverted, as Adobe writes them)
// are turned into RGB. The EXIF orientation is applied so photos stand upright.
//
// A file is refused before it is decoded when its scans would take far more
// work than the picture needs (jpeg_scan_work.h), or when it needs more memory
// than the caller allows; libjpeg's memory manager is held to that allowance too.
//
// libjpeg reports fatal errors through a callback that must not return: it
// jumps back with longjmp. Only the C library and plain pointers stand between
// the setjmp and the jump, so no destructor is skipped.
#include <algorithm>
#include <bit>
#include <climits>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>

#include "platform/imaging/image_decoder_internal.h"
#include "platform/imaging/jpeg_orientation.h"
#include "platform/imaging/jpeg_scan_work.h"

namespace mavu::detail {
namespace {

static_assert(std::endian::native == std::endian::little, "BGRX bytes are read as 0x00RRGGBB");

// A picture with more scans than this is refused: a progressive file can
// otherwise keep the decoder busy for minutes with a few kilobytes of scans.
constexpr int kMaxScans = 500;

// libjpeg's buffers besides the coefficients: a few rows of samples per
// component for the inverse transform, the upsampling and the colour
// conversion, and its tables. Measured, they stay below 20 bytes per sample
// of a row and component plus 40 kB, for every sampling up to 4 x 1 and 1 x 4.
constexpr std::uint64_t kRowBytesPerSample = 64;
constexpr std::uint64_t kFixedDecoderBytes = std::uint64_t{1} << 20;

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

constexpr char kTooMuchWork[] = "the picture's scans would take far longer to decode than it needs";

[[noreturn]] void Refuse(j_common_ptr cinfo, const char* why) {
  auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  std::snprintf(err->message, sizeof err->message, "%s", why);
  JumpBack(cinfo);
}

// Warnings (corrupt data, a premature end) are counted but not printed: the
// picture is still shown as far as it could be decoded.
void OnMessage(j_common_ptr cinfo, int level) {
  if (level < 0) ++cinfo->err->num_warnings;
}

// Counts the work of every scan as libjpeg starts it, by the same measure as
// CountScanWork, so the bound holds however the file's markers are read.
// libjpeg calls it for every row of blocks it reads and every few rows it
// hands out, so it also stops a decoding that has been cancelled.
struct WorkWatch {
  jpeg_progress_mgr pub;
  DecodeLimits limits;
  int scan = 0;
  std::uint64_t baseline = 0;
  std::uint64_t work = 0;
};

std::uint64_t ScanCost(const jpeg_decompress_struct& c) {
  const std::uint64_t band =
      c.progressive_mode ? static_cast<std::uint64_t>(std::clamp(c.Se - c.Ss + 1, 1, 64)) : 64;
  std::uint64_t cost = 0;
  for (int i = 0; i < c.comps_in_scan; ++i) {
    const jpeg_component_info* comp = c.cur_comp_info[i];
    cost += std::uint64_t{comp->width_in_blocks} * comp->height_in_blocks * band;
  }
  return cost;
}

void OnProgress(j_common_ptr cinfo) {
  auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
  auto* watch = reinterpret_cast<WorkWatch*>(cinfo->progress);
  if (Cancelled(watch->limits)) Refuse(cinfo, kDecodeCancelled);
  if (d->input_scan_number > kMaxScans) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    std::snprintf(err->message, sizeof err->message, "the picture has more than %d scans", kMaxScans);
    JumpBack(cinfo);
  }
  if (d->input_scan_number == watch->scan) return;
  watch->scan = d->input_scan_number;
  watch->work = SaturatingAdd(watch->work, ScanCost(*d));
  if (TooMuchScanWork(ScanWork{watch->baseline, watch->work}))
    Refuse(cinfo, kTooMuchWork);
}

// Owns the libjpeg decompressor, so that it is released on every way out.
struct JpegSession {
  jpeg_decompress_struct cinfo{};
  ErrorManager err{};
  WorkWatch watch{};

  JpegSession() {
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = OnError;
    err.pub.emit_message = OnMessage;
    watch.pub.progress_monitor = OnProgress;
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
  DecodeLimits limits;
};

// The EXIF orientation from the first APP1 marker that holds one, else 1.
int OrientationOf(jpeg_saved_marker_ptr marker) {
  for (; marker != nullptr; marker = marker->next) {
    if (marker->marker != JPEG_APP0 + 1) continue;
    const int o = ExifOrientation(marker->data, marker->data_length);
    if (o != 1) return o;
  }
  return 1;
}

std::uint64_t RoundUp(std::uint64_t n, int multiple) {
  const auto m = static_cast<std::uint64_t>(std::max(multiple, 1));
  return (n + m - 1) / m * m;
}

// What decoding the picture holds at its peak, from its header: libjpeg's
// buffers and the picture while the rows come out, then the picture twice
// while the EXIF orientation turns it. A progressive or multi-scan file is
// read whole before its first row comes out, so libjpeg then holds every
// block's 64 two-byte coefficients, the blocks rounded up to whole MCUs.
struct JpegNeed {
  std::uint64_t decoder = 0;
  std::uint64_t pixels = 0;
  std::uint64_t peak = 0;
};

JpegNeed NeedOf(const jpeg_decompress_struct& c) {
  JpegNeed need;
  const bool whole_file = c.progressive_mode || c.comps_in_scan < c.num_components;
  for (int i = 0; i < c.num_components; ++i) {
    const jpeg_component_info& comp = c.comp_info[i];
    if (whole_file)
      need.decoder += RoundUp(comp.width_in_blocks, comp.h_samp_factor) *
                      RoundUp(comp.height_in_blocks, comp.v_samp_factor) * DCTSIZE2 * sizeof(JCOEF);
  }
  const auto components = static_cast<std::uint64_t>(c.num_components);
  need.decoder += kRowBytesPerSample * c.image_width * components + kFixedDecoderBytes;
  need.pixels = BitmapBytes(PixelFormat::k32Bit, static_cast<int>(c.image_width),
                            static_cast<int>(c.image_height));
  const bool turned = OrientationOf(c.marker_list) != 1;
  need.peak = need.pixels + std::max(need.decoder, turned ? need.pixels : 0);
  return need;
}

std::uint64_t BaselineWork(const jpeg_decompress_struct& c) {
  std::uint64_t work = 0;
  for (int i = 0; i < c.num_components; ++i)
    work += std::uint64_t{c.comp_info[i].width_in_blocks} * c.comp_info[i].height_in_blocks * DCTSIZE2;
  return work;
}

// Reads the header and checks the picture against the limits. Returns the
// reason for refusing it, or an empty string.
std::string ReadHeader(JpegSession& s, const Input& input, JpegNeed& need) {
  j_decompress_ptr cinfo = &s.cinfo;
  jpeg_create_decompress(cinfo);
  jpeg_mem_src(cinfo, input.data, static_cast<unsigned long>(input.size));
  jpeg_save_markers(cinfo, JPEG_APP0 + 1, 0xFFFF);
  jpeg_read_header(cinfo, TRUE);
  // Only the entropy-coded data holds the picture: comments or other
  // segments around it may pad a file that has next to no picture data.
  const ScanWork work = CountScanWork(input.data, input.size, input.limits.cancel);
  if (Cancelled(input.limits)) return kDecodeCancelled;
  std::string why = CheckCompressedSize(cinfo->image_width, cinfo->image_height,
                                        static_cast<std::size_t>(work.entropy_bytes));
  if (!why.empty()) return why;
  if (TooMuchScanWork(work)) return kTooMuchWork;
  need = NeedOf(*cinfo);
  if (need.peak > input.limits.memory_bytes) return "the picture needs more memory than it may take";
  return {};
}

// All calls into libjpeg. Runs under the setjmp in Guarded and keeps no live
// object with a destructor across a libjpeg call. Returns false (with
// `refusal` set) when the header is refused.
bool DecodeSteps(JpegSession& s, const Input& input, Bitmap& pic, std::string& refusal) {
  JpegNeed need;
  refusal = ReadHeader(s, input, need);
  if (!refusal.empty()) return false;
  j_decompress_ptr cinfo = &s.cinfo;
  // libjpeg may take what the allowance leaves beside the picture; past that
  // it stops with an error rather than allocate.
  const std::uint64_t memory_limit = input.limits.memory_bytes;
  if (memory_limit != kNoMemoryLimit)
    cinfo->mem->max_memory_to_use =
        static_cast<long>(std::min<std::uint64_t>(memory_limit - need.pixels, LONG_MAX));
  s.watch.baseline = BaselineWork(*cinfo);
  s.watch.limits = input.limits;
  cinfo->progress = &s.watch.pub;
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

// Runs DecodeSteps; an error inside libjpeg lands here. Returns the reason
// for a failure, or an empty string.
std::string Guarded(JpegSession& s, const Input& input, Bitmap& pic) {
  std::string refusal;
  if (setjmp(s.err.jump)) return s.err.message;
  if (!DecodeSteps(s, input, pic, refusal)) return refusal;
  return {};
}

std::string GuardedHeader(JpegSession& s, const Input& input, JpegNeed& need) {
  if (setjmp(s.err.jump)) return s.err.message;
  return ReadHeader(s, input, need);
}

}  // namespace

DecodeResult DecodeJpeg(const std::uint8_t* data, std::size_t size, Bitmap& out,
                        const DecodeLimits& limits) {
  Bitmap pic(PixelFormat::k32Bit);
  int orientation = 1;
  {
    JpegSession s;
    const Input input{data, size, limits};
    const std::string why = Guarded(s, input, pic);
    if (!why.empty()) return Fail(why);
    orientation = OrientationOf(s.cinfo.marker_list);
  }
  if (orientation != 1) pic = Orient(pic, orientation);
  out = std::move(pic);
  return DecodeResult{true, {}};
}

DecodeEstimate EstimateJpeg(const std::uint8_t* data, std::size_t size, std::uint64_t /*file_size*/,
                            const std::atomic<bool>* cancel) {
  JpegSession s;
  JpegNeed need;
  const std::string why = GuardedHeader(s, Input{data, size, DecodeLimits{kNoMemoryLimit, cancel}}, need);
  if (!why.empty()) return DecodeEstimate{false, why};
  DecodeEstimate e;
  e.ok = true;
  e.width = static_cast<int>(s.cinfo.image_width);
  e.height = static_cast<int>(s.cinfo.image_height);
  e.peak_bytes = need.peak;
  return e;
}

}  // namespace mavu::detail
