#include "platform/imaging/image_decoder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "platform/imaging/image_decoder_internal.h"

namespace mavu {
namespace detail {

std::string CheckPictureSize(std::int64_t w, std::int64_t h) {
  if (w <= 0 || h <= 0) return "the picture has no pixels";
  if (w > kMaxPictureSide || h > kMaxPictureSide)
    return "the picture is too large (" + std::to_string(w) + " x " + std::to_string(h) + ")";
  if (static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h) > kMaxPicturePixels)
    return "the picture has too many pixels";
  return {};
}

std::string CheckCompressedSize(std::int64_t w, std::int64_t h, std::size_t data_size) {
  std::string why = CheckPictureSize(w, h);
  if (!why.empty()) return why;
  const std::uint64_t pixels = static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h);
  if (pixels / kMaxPixelsPerByte > data_size)
    return "the file holds far too little picture data for its stated size";
  return {};
}

}  // namespace detail

namespace {

// Room for the largest allowed picture at 32 bits a pixel plus its headers.
constexpr std::uint64_t kMaxFileSize = (std::uint64_t{1} << 30) + (std::uint64_t{1} << 20);

struct FileCloser {
  int fd;
  ~FileCloser() { if (fd >= 0) close(fd); }
};

std::string SystemError(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

// Reads the first `limit` bytes of a regular file, or all of it when it is
// not longer; `file_size` gets its size. A file that shrinks or grows while
// it is read whole is refused rather than decoded half old, half new. With
// `whole`, a file longer than `limit` is refused before anything is read.
// The file is read a few megabytes at a time until `cancel` turns on.
std::string ReadFileStart(const std::string& path, std::uint64_t limit, bool whole,
                          std::unique_ptr<std::uint8_t[]>& buf, std::size_t& size,
                          std::uint64_t& file_size, const std::atomic<bool>* cancel) {
  // O_NONBLOCK keeps a FIFO from blocking the open; it is refused below.
  FileCloser f{open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
  if (f.fd < 0) return SystemError("cannot open the file");
  struct stat st {};
  if (fstat(f.fd, &st) != 0) return SystemError("cannot examine the file");
  if (S_ISDIR(st.st_mode)) return "the path is a folder, not a file";
  if (!S_ISREG(st.st_mode)) return "the path is not a regular file";
  if (st.st_size <= 0) return "the file is empty";
  file_size = static_cast<std::uint64_t>(st.st_size);
  if (file_size > kMaxFileSize) return "the file is too large";
  if (whole && file_size > limit) return detail::kNeedsTooMuchMemory;
  size = static_cast<std::size_t>(std::min(file_size, limit));
  buf.reset(new (std::nothrow) std::uint8_t[size]);
  if (!buf) return "not enough memory to read the file";
  std::size_t done = 0;
  constexpr std::size_t kChunk = std::size_t{8} << 20;
  while (done < size) {
    if (Cancelled(cancel)) return kDecodeCancelled;
    const ssize_t n = read(f.fd, buf.get() + done, std::min(size - done, kChunk));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return SystemError("cannot read the file");
    if (n == 0) return "the file changed while it was read";
    done += static_cast<std::size_t>(n);
  }
  if (size < file_size) return {};
  std::uint8_t extra;
  ssize_t n;
  while ((n = read(f.fd, &extra, 1)) < 0 && errno == EINTR) {
  }
  if (n != 0) return "the file changed while it was read";
  return {};
}

bool IsBmp(const std::uint8_t* data, std::size_t size) {
  return size >= 2 && data[0] == 'B' && data[1] == 'M';
}
bool IsJpeg(const std::uint8_t* data, std::size_t size) {
  return size >= 2 && data[0] == 0xFF && data[1] == 0xD8;
}

// A picture format: how its files begin, what decoding one will take, read
// from the file's first kHeaderBytes or, with `estimate_reads_whole`, from
// all of it, and the decoding itself.
struct PictureFormat {
  bool (*sniff)(const std::uint8_t* data, std::size_t size);
  bool estimate_reads_whole;
  DecodeEstimate (*estimate)(const std::uint8_t* data, std::size_t size, std::uint64_t file_size,
                             const std::atomic<bool>* cancel);
  DecodeResult (*decode)(const std::uint8_t* data, std::size_t size, Bitmap& out,
                         const DecodeLimits& limits);
};

// A JPEG file is read whole to be estimated, so that its scans can be counted.
constexpr PictureFormat kFormats[] = {
    {&IsBmp, false, &detail::EstimateBmp, &detail::DecodeBmp},
    {&IsJpeg, true, &detail::EstimateJpeg, &detail::DecodeJpeg},
};
constexpr char kUnknownFormat[] = "not a BMP or JPEG file";

// The format whose files begin like `data`; nullptr for none.
const PictureFormat* FormatOf(const std::uint8_t* data, std::size_t size) {
  for (const PictureFormat& format : kFormats)
    if (format.sniff(data, size)) return &format;
  return nullptr;
}

// The headers of every format lie in a file's first bytes (a BMP file's
// masks and palette too).
constexpr std::uint64_t kHeaderBytes = 64 << 10;

}  // namespace

DecodeResult DecodeImageFile(const std::string& path, Bitmap& out, const DecodeLimits& limits) {
  std::unique_ptr<std::uint8_t[]> buf;
  std::size_t size = 0;
  std::uint64_t file_size = 0;
  const std::string why =
      ReadFileStart(path, limits.memory_bytes, true, buf, size, file_size, limits.cancel);
  if (!why.empty()) return detail::Fail(path + ": " + why);
  const std::uint64_t left =
      limits.memory_bytes == kNoMemoryLimit ? kNoMemoryLimit : limits.memory_bytes - size;
  DecodeResult r = DecodeImage(buf.get(), size, out, DecodeLimits{left, limits.cancel});
  if (!r.ok) r.error = path + ": " + r.error;
  return r;
}

DecodeResult DecodeImage(const std::uint8_t* data, std::size_t size, Bitmap& out,
                         const DecodeLimits& limits) {
  if (data == nullptr || size == 0) return detail::Fail("the file is empty");
  const PictureFormat* format = FormatOf(data, size);
  if (!format) return detail::Fail(kUnknownFormat);
  try {
    return format->decode(data, size, out, limits);
  } catch (const std::bad_alloc&) {
    return detail::Fail("not enough memory for the picture");
  }
}

DecodeEstimate EstimateImageFile(const std::string& path, const std::atomic<bool>* cancel) {
  std::unique_ptr<std::uint8_t[]> buf;
  std::size_t size = 0;
  std::uint64_t file_size = 0;
  std::string why = ReadFileStart(path, kHeaderBytes, false, buf, size, file_size, cancel);
  const PictureFormat* format = why.empty() ? FormatOf(buf.get(), size) : nullptr;
  if (format && format->estimate_reads_whole && size < file_size)
    why = ReadFileStart(path, kNoMemoryLimit, true, buf, size, file_size, cancel);
  DecodeEstimate e;
  try {
    if (!why.empty()) e.error = why;
    else if (format) e = format->estimate(buf.get(), size, file_size, cancel);
    else e.error = kUnknownFormat;
  } catch (const std::bad_alloc&) {
    e = DecodeEstimate{false, "not enough memory for the picture"};
  }
  if (!e.ok) return DecodeEstimate{false, path + ": " + e.error};
  e.peak_bytes += file_size;  // DecodeImageFile holds the file while it decodes
  return e;
}

}  // namespace mavu
