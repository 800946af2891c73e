/*
 * Reads a regular file in chunks, giving back all its bytes or throwing; the descriptor is closed
 * on both ways out.
 */
#include "platform/storage/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "platform/storage/errno_error.h"

namespace mavu {

std::optional<std::string> ReadTextFile(const std::string& path, std::size_t limit) {
  // O_NONBLOCK keeps the open from waiting on a FIFO that has no writer, so that the file type
  // check below can refuse it.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0 && errno == ENOENT) return std::nullopt;
  if (fd < 0) ThrowErrno("cannot open " + path);
  std::string text;
  try {
    struct stat st {};
    if (fstat(fd, &st) != 0) ThrowErrno("cannot examine " + path);
    if (!S_ISREG(st.st_mode)) throw std::runtime_error(path + " is not a regular file");
    char buf[65536];
    for (;;) {
      const ssize_t n = read(fd, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) ThrowErrno("cannot read " + path);
      if (n == 0) break;
      // Counted from the bytes read, not from st_size, so a file that grows meanwhile is still
      // held to the limit. Exactly `limit` bytes pass.
      if (text.size() + static_cast<std::size_t>(n) > limit)
        throw std::runtime_error(path + " is too large");
      text.append(buf, static_cast<std::size_t>(n));
    }
  } catch (...) {
    close(fd);
    throw;
  }
  close(fd);
  return text;
}

}  // namespace mavu
