#include "platform/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace mavu {
namespace {

[[noreturn]] void ThrowErrno(const std::string& what) {
  throw std::system_error(errno, std::generic_category(), what);
}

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

// The temporary file: closed and removed unless it has been renamed into place.
class TempFile {
 public:
  explicit TempFile(std::string path_template) : path_(std::move(path_template)) {
    fd_ = mkostemp(path_.data(), O_CLOEXEC);
    if (fd_ < 0) ThrowErrno("cannot create a file beside " + path_);
  }
  ~TempFile() {
    if (fd_ >= 0) close(fd_);
    if (!path_.empty()) unlink(path_.c_str());
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  int fd() const { return fd_; }
  const std::string& path() const { return path_; }
  void Close() {
    const int fd = fd_;
    fd_ = -1;
    if (close(fd) != 0) ThrowErrno("cannot close " + path_);
  }
  void Release() { path_.clear(); }

 private:
  std::string path_;
  int fd_ = -1;
};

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

}  // namespace

void ReplaceFileAtomically(const std::string& path, std::string_view content) {
  const std::string target = ResolveTarget(path);
  struct stat old {};
  const bool exists = stat(target.c_str(), &old) == 0;
  if (exists && !S_ISREG(old.st_mode)) throw std::runtime_error(target + " is not a regular file");

  const auto slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  TempFile temp((slash == std::string::npos ? "" : folder) + "." + name + ".XXXXXX");

  WriteAll(temp.fd(), content, temp.path());
  // Owner before mode: changing the owner may clear the set-id bits.
  if (exists && (old.st_uid != geteuid() || old.st_gid != getegid())) {
    if (fchown(temp.fd(), old.st_uid, old.st_gid) != 0) {
      // Only the superuser may give a file away; anyone else saves as themselves.
    }
  }
  if (fchmod(temp.fd(), exists ? (old.st_mode & 07777) : NewFileMode()) != 0)
    ThrowErrno("cannot set the permissions of " + temp.path());
  if (fsync(temp.fd()) != 0) ThrowErrno("cannot flush " + temp.path());
  temp.Close();
  if (rename(temp.path().c_str(), target.c_str()) != 0) ThrowErrno("cannot replace " + target);
  temp.Release();
  SyncFolder(folder);
}

}  // namespace mavu
