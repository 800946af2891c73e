// An advisory lock on a folder, held for a read-modify-write of a file in it:
// programs that take the same lock before they change the file run one after
// another, so none writes over what another has just added. The lock goes
// with the process, however it ends.
#pragma once

#include <string>

namespace mavu {

class FolderLock {
 public:
  // Waits until the lock on `folder` is ours. Throws std::system_error when
  // the folder cannot be opened or locked.
  explicit FolderLock(const std::string& folder);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  int fd_ = -1;
};

}  // namespace mavu
