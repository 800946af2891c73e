#include "platform/storage/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "platform/storage/errno_error.h"
#include "platform/storage/sibling_temp.h"

namespace mavu {
namespace {

// The file a save really replaces: a link is followed, so that renaming the
// new content into place does not turn the user's link into a plain file.
std::string ResolveTarget(const std::string& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  std::error_code ec;
  const auto real = std::filesystem::canonical(path, ec);
  if (ec) throw std::system_error(ec, "cannot follow the link " + path);
  return real.string();
}

mode_t NewFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

void WriteAll(int fd, std::string_view data, const std::string& name) {
  while (!data.empty()) {
    const ssize_t n = write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ThrowErrno("cannot write " + name);
    data.remove_prefix(static_cast<std::size_t>(n));
  }
}

// Makes the rename itself durable. A folder that cannot be synced is no
// reason to report a failure: the new content is already in place.
void SyncFolder(const std::string& folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

// The file stays whose it is: a file that belongs to someone else keeps its
// owner only if the new content takes the old file's place, since only the
// superuser may give a new file away. Such a file is rewritten where it lies;
// it is not replaced in one step, but neither does it change hands.
void RewriteInPlace(const std::string& target, std::string_view content) {
  const int fd = open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) ThrowErrno("cannot open " + target);
  try {
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
      throw std::runtime_error(target + " is not a regular file");
    WriteAll(fd, content, target);
    if (ftruncate(fd, static_cast<off_t>(content.size())) != 0) ThrowErrno("cannot shorten " + target);
    if (fsync(fd) != 0) ThrowErrno("cannot flush " + target);
  } catch (...) {
    close(fd);
    throw;
  }
  if (close(fd) != 0) ThrowErrno("cannot close " + target);
}

// Whether `fd`, a new file, now has the owner and group of the file it replaces.
bool TakeOwner(int fd, const struct stat& old) {
  struct stat now {};
  if (fstat(fd, &now) == 0 && now.st_uid == old.st_uid && now.st_gid == old.st_gid) return true;
  return fchown(fd, old.st_uid, old.st_gid) == 0;
}

}  // namespace

void ReplaceFileAtomically(const std::string& path, std::string_view content) {
  const std::string target = ResolveTarget(path);
  struct stat old {};
  const bool exists = stat(target.c_str(), &old) == 0;
  if (exists && !S_ISREG(old.st_mode)) throw std::runtime_error(target + " is not a regular file");
  // The rename needs only the folder's write right; the file's own right is
  // asked here, with the effective ids, as an open for writing would ask it.
  if (exists && faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
    ThrowErrno("no right to write " + target);

  const auto slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  SweepStaleTemps(folder, name, std::time(nullptr));

  SiblingTemp temp(folder, name);
  WriteAll(temp.fd(), content, target);
  // Owner before mode: changing the owner may clear the set-id bits.
  if (exists && !TakeOwner(temp.fd(), old)) {
    RewriteInPlace(target, content);
    return;
  }
  if (fchmod(temp.fd(), exists ? (old.st_mode & 07777) : NewFileMode()) != 0)
    ThrowErrno("cannot set the permissions of the new " + target);
  if (fsync(temp.fd()) != 0) ThrowErrno("cannot flush the new " + target);
  temp.RenameOver(target);
  SyncFolder(folder.empty() ? "." : folder);
}

}  // namespace mavu
