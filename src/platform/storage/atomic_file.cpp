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

// The new content keeps the old file's owner and group where the user may
// give them. Only the superuser may give a file away, so a file of someone
// else's that the user may write, in a folder the user may write, becomes the
// user's: it could be replaced by the user anyway, and a rewrite in place
// would not be one step. The group stays when the user belongs to it.
void KeepOwner(int fd, const struct stat& old) {
  struct stat now {};
  if (fstat(fd, &now) == 0 && now.st_uid == old.st_uid && now.st_gid == old.st_gid) return;
  if (fchown(fd, old.st_uid, old.st_gid) == 0) return;
  [[maybe_unused]] const int group_kept = fchown(fd, static_cast<uid_t>(-1), old.st_gid);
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
  // Said before anything is tried: the file may be writable where its folder
  // is not, and the new content needs the folder.
  if (faccessat(AT_FDCWD, folder.empty() ? "." : folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0 &&
      errno != ENOENT && errno != ENOTDIR)
    ThrowErrno("no right to write the folder " + folder + " to replace " + name);
  SweepStaleTemps(folder, name, std::time(nullptr));

  SiblingTemp temp(folder, name);
  WriteAll(temp.fd(), content, target);
  // Owner before mode: changing the owner may clear the set-id bits.
  if (exists) KeepOwner(temp.fd(), old);
  if (fchmod(temp.fd(), exists ? (old.st_mode & 07777) : NewFileMode()) != 0)
    ThrowErrno("cannot set the permissions of the new " + target);
  if (fsync(temp.fd()) != 0) ThrowErrno("cannot flush the new " + target);
  temp.RenameOver(target);
  SyncFolder(folder.empty() ? "." : folder);
}

}  // namespace mavu
