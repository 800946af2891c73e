// Listing a folder's files by mask.
//
// The folder is opened once and everything after goes through that handle:
// it becomes the current directory with fchdir and is read with fdopendir, so
// a folder that cannot be opened or entered leaves the current directory as it
// was. Entries are tested with fstatat following symbolic links: a link to a
// regular file is listed (playing it reads the file it points to), a dangling
// link or a link to a folder is not. Pipes, devices and sockets are never
// listed, so nothing that reads a listed name can block on one.
//
// Order: names compare with ASCII letters folded to lower case, and names
// that are equal that way compare byte by byte ("a.wav" < "B.wav" < "b.wav"
// < "c.wav"). Other bytes, UTF-8 included, compare as unsigned bytes, which
// for UTF-8 is the order of code points.
#include "platform/storage/file_list.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace mavu {
namespace {

unsigned char FoldAscii(unsigned char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

// Bytes of the UTF-8 character that starts at s[i] (1 for stray bytes).
std::size_t CharLength(const std::string& s, std::size_t i) {
  std::size_t n = 1;
  while (i + n < s.size() && (static_cast<unsigned char>(s[i + n]) & 0xC0) == 0x80) ++n;
  return n;
}

[[noreturn]] void Fail(const std::string& what, const std::string& folder, int err) {
  throw std::runtime_error(what + " " + folder + ": " + std::strerror(err));
}

}  // namespace

bool MatchesMask(const std::string& name, const std::string& mask) {
  // Iterative glob with one backtrack point: the last '*' seen.
  std::size_t n = 0, m = 0;
  std::size_t star = std::string::npos, star_n = 0;
  while (n < name.size()) {
    if (m < mask.size() && mask[m] == '*') {
      star = m++;
      star_n = n;
    } else if (m < mask.size() && mask[m] == '?') {
      ++m;
      n += CharLength(name, n);
    } else if (m < mask.size() && FoldAscii(static_cast<unsigned char>(mask[m])) ==
                                      FoldAscii(static_cast<unsigned char>(name[n]))) {
      ++m;
      ++n;
    } else if (star != std::string::npos) {
      m = star + 1;
      star_n += CharLength(name, star_n);
      n = star_n;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
}

bool ListOrderLess(const std::string& a, const std::string& b) {
  const std::size_t common = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < common; ++i) {
    const unsigned char x = FoldAscii(static_cast<unsigned char>(a[i]));
    const unsigned char y = FoldAscii(static_cast<unsigned char>(b[i]));
    if (x != y) return x < y;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;  // std::string compares bytes as unsigned
}

void FileList::SetDirectory(const std::string& folder) {
  names_.clear();
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) Fail("cannot open folder", folder, errno);
  if (fchdir(fd) != 0) {
    const int err = errno;
    close(fd);
    Fail("cannot enter folder", folder, err);
  }
  DIR* dir = fdopendir(fd);  // owns fd from here on
  if (!dir) {
    const int err = errno;
    close(fd);
    Fail("cannot read folder", folder, err);
  }
  std::vector<std::string> found;
  errno = 0;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    struct stat st;
    if (name.empty() || name[0] == '.' || !MatchesMask(name, mask_)) continue;
    if (fstatat(dirfd(dir), entry->d_name, &st, 0) == 0 && S_ISREG(st.st_mode)) {
      found.push_back(name);
    }
    errno = 0;
  }
  const int err = errno;
  closedir(dir);
  if (err != 0) Fail("cannot read folder", folder, err);
  std::sort(found.begin(), found.end(), ListOrderLess);
  names_ = std::move(found);
}

}  // namespace mavu
