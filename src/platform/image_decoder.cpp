/*
 * Reads a picture file into memory, picks a decoder by its first two bytes and reports failures as
 * text. DecodeImageFile loads the file with ReadWholeFile and hands the buffer to DecodeImage,
 * adding the path to any error. The two size checks in detail are for the decoders to call before
 * they allocate pixels. An empty string from a check or from ReadWholeFile means success.
 */
#include "platform/image_decoder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <new>

#include "platform/image_decoder_internal.h"

namespace mavu {
namespace detail {

std::string CheckPictureSize(std::int64_t w, std::int64_t h) {
  if (w <= 0 || h <= 0) return "the picture has no pixels";
  if (w > kMaxPictureSide || h > kMaxPictureSide)
    return "the picture is too large (" + std::to_string(w) + " x " + std::to_string(h) + ")";
  // Both sides are at most 32767 here, so the product fits easily. 16384 x 16384 is exactly 2^28
  // and passes; 32767 x 32767 does not.
  if (static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h) > kMaxPicturePixels)
    return "the picture has too many pixels";
  return {};
}

std::string CheckCompressedSize(std::int64_t w, std::int64_t h, std::size_t data_size) {
  std::string why = CheckPictureSize(w, h);
  if (!why.empty()) return why;
  const std::uint64_t pixels = static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h);
  // The division rounds down: 1000 x 1000 pixels give 976, so 976 bytes are accepted and 975
  // refused.
  if (pixels / kMaxPixelsPerByte > data_size)
    return "the file is far too small for a picture of its stated size";
  return {};
}

}  // namespace detail

namespace {

// Room for the largest allowed picture at 32 bits a pixel plus its headers.
constexpr std::uint64_t kMaxFileSize = (std::uint64_t{1} << 30) + (std::uint64_t{1} << 20);

// Closes the descriptor on every way out of ReadWholeFile.
struct FileCloser {
  int fd;
  ~FileCloser() { if (fd >= 0) close(fd); }
};

// Call it right after the failed call, before anything else can change errno.
std::string SystemError(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

// Reads all of a regular file. A file that shrinks or grows while it is read
// is refused rather than decoded half old, half new.
std::string ReadWholeFile(const std::string& path, std::unique_ptr<std::uint8_t[]>& buf,
                          std::size_t& size) {
  // O_NONBLOCK keeps a FIFO from blocking the open; it is refused below.
  FileCloser f{open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
  if (f.fd < 0) return SystemError("cannot open the file");
  // Examines the open descriptor, not the path, so the checks hold for the very file that is read.
  struct stat st {};
  if (fstat(f.fd, &st) != 0) return SystemError("cannot examine the file");
  if (S_ISDIR(st.st_mode)) return "the path is a folder, not a file";
  if (!S_ISREG(st.st_mode)) return "the path is not a regular file";
  if (st.st_size <= 0) return "the file is empty";
  if (static_cast<std::uint64_t>(st.st_size) > kMaxFileSize) return "the file is too large";
  size = static_cast<std::size_t>(st.st_size);
  // Without nothrow a failed allocation would throw past DecodeImageFile, which catches nothing.
  buf.reset(new (std::nothrow) std::uint8_t[size]);
  if (!buf) return "not enough memory to read the file";
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = read(f.fd, buf.get() + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return SystemError("cannot read the file");
    if (n == 0) return "the file changed while it was read";
    done += static_cast<std::size_t>(n);
  }
  // Reading one byte past the expected end must give 0. A 1 means the file grew, and an error is
  // refused the same way.
  std::uint8_t extra;
  ssize_t n;
  while ((n = read(f.fd, &extra, 1)) < 0 && errno == EINTR) {
  }
  if (n != 0) return "the file changed while it was read";
  return {};
}

}  // namespace

DecodeResult DecodeImageFile(const std::string& path, Bitmap& out) {
  std::unique_ptr<std::uint8_t[]> buf;
  std::size_t size = 0;
  std::string why = ReadWholeFile(path, buf, size);
  if (!why.empty()) return detail::Fail(path + ": " + why);
  DecodeResult r = DecodeImage(buf.get(), size, out);
  if (!r.ok) r.error = path + ": " + r.error;
  return r;
}

DecodeResult DecodeImage(const std::uint8_t* data, std::size_t size, Bitmap& out) {
  if (data == nullptr || size == 0) return detail::Fail("the file is empty");
  try {
    // The size test comes first, so a one-byte input is not read past its end.
    if (size >= 2 && data[0] == 'B' && data[1] == 'M') return detail::DecodeBmp(data, size, out);
    if (size >= 2 && data[0] == 0xFF && data[1] == 0xD8) return detail::DecodeJpeg(data, size, out);
  } catch (const std::bad_alloc&) {
    return detail::Fail("not enough memory for the picture");
  }
  return detail::Fail("not a BMP or JPEG file");
}

}  // namespace mavu
