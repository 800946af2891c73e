/*
 * Keeps new content in a file beside its target until a rename puts it in place. The constructor
 * opens an unnamed file, or a named one where that fails; path_ is empty as long as there is no
 * name to remove. RenameOver names the file if needed, closes it and renames it, which leaves the
 * destructor nothing to do. SweepStaleTemps deletes old named leftovers, which it knows by their
 * prefix and suffix.
 */
#include "platform/storage/sibling_temp.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <system_error>

#include "platform/storage/errno_error.h"

namespace mavu {
namespace {

constexpr std::string_view kNameLetters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
// Equals the number of X's given to mkostemp, so IsSiblingTempName fits names from either source.
constexpr std::size_t kSuffixLength = 6;

std::string TempPrefix(const std::string& folder, const std::string& name) {
  return folder + "." + name + ".";
}

std::string RandomSuffix() {
  unsigned char bytes[kSuffixLength] = {};
  if (getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
    // Without the kernel's random source the clock and the pid still make a
    // collision unlikely, and a collision only means another try.
    unsigned long seed =
        static_cast<unsigned long>(time(nullptr)) ^ static_cast<unsigned long>(getpid());
    for (auto& b : bytes) b = static_cast<unsigned char>(seed = seed * 1103515245u + 12345u);
  }
  std::string suffix;
  for (unsigned char b : bytes) suffix += kNameLetters[b % kNameLetters.size()];
  return suffix;
}

}  // namespace

// An unnamed file first (O_TMPFILE); file systems without it get a named one.
SiblingTemp::SiblingTemp(std::string folder, std::string name)
    : folder_(std::move(folder)), name_(std::move(name)) {
  fd_ = open(folder_.empty() ? "." : folder_.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd_ >= 0) return;
  path_ = TempPrefix(folder_, name_) + "XXXXXX";
  fd_ = mkostemp(path_.data(), O_CLOEXEC);
  if (fd_ < 0) {
    path_.clear();
    ThrowErrno("cannot create a file beside " + folder_ + name_);
  }
}

SiblingTemp::~SiblingTemp() {
  if (fd_ >= 0) close(fd_);
  if (!path_.empty()) unlink(path_.c_str());
}

// Links the unnamed file in under a fresh temporary name: rename() needs a
// name, and linking over the target itself is not possible.
void SiblingTemp::GiveName() {
  // This entry is a symbolic link to the open file; AT_SYMLINK_FOLLOW makes linkat link the file,
  // not the entry.
  const std::string self = "/proc/self/fd/" + std::to_string(fd_);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string candidate = TempPrefix(folder_, name_) + RandomSuffix();
    if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      path_ = candidate;
      return;
    }
    if (errno != EEXIST) ThrowErrno("cannot name the new content of " + folder_ + name_);
  }
  ThrowErrno("cannot name the new content of " + folder_ + name_);
}

void SiblingTemp::RenameOver(const std::string& target) {
  if (path_.empty()) GiveName();
  const int fd = fd_;
  // Cleared before close() so that the destructor cannot close the number again if a step below
  // throws; path_ stays set until the rename succeeds, so the destructor still removes the file.
  fd_ = -1;
  if (close(fd) != 0) ThrowErrno("cannot close " + path_);
  if (rename(path_.c_str(), target.c_str()) != 0) ThrowErrno("cannot replace " + target);
  path_.clear();
}

bool IsSiblingTempName(const std::string& entry, const std::string& name) {
  const std::string prefix = "." + name + ".";
  // For the name "a.ini" the prefix ".a.ini." has 7 bytes, so only entries of 13 bytes pass.
  if (entry.size() != prefix.size() + kSuffixLength || entry.compare(0, prefix.size(), prefix) != 0)
    return false;
  return entry.find_first_not_of(kNameLetters, prefix.size()) == std::string::npos;
}

void SweepStaleTemps(const std::string& folder, const std::string& name, std::time_t now) {
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return;
  const int dir_fd = dirfd(dir);
  while (const dirent* e = readdir(dir)) {
    if (!IsSiblingTempName(e->d_name, name)) continue;
    struct stat st {};
    if (fstatat(dir_fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(st.st_mode) || st.st_uid != geteuid() || st.st_nlink != 1) continue;
    // A younger file may belong to a save that is still running.
    if (st.st_mtime >= now - kStaleTempSeconds) continue;
    unlinkat(dir_fd, e->d_name, 0);
  }
  closedir(dir);
}

}  // namespace mavu
