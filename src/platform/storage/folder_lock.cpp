/*
 * Opens the folder itself and holds an exclusive flock on that descriptor until the destructor
 * closes it.
 */
#include "platform/storage/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "platform/storage/errno_error.h"

namespace mavu {

FolderLock::FolderLock(const std::string& folder) {
  fd_ = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) ThrowErrno("cannot open the folder " + folder);
  int result;
  while ((result = flock(fd_, LOCK_EX)) != 0 && errno == EINTR) {
  }
  if (result != 0) {
    // close() may change errno, so the lock's own error is put back for ThrowErrno to report.
    const int error = errno;
    close(fd_);
    errno = error;
    ThrowErrno("cannot lock the folder " + folder);
  }
}

FolderLock::~FolderLock() { close(fd_); }

}  // namespace mavu
