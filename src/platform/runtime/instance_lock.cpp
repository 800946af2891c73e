#include "platform/runtime/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>

namespace mavu {

LockResult TakeInstanceLock(const std::string& name) {
  const char* folder = std::getenv("XDG_RUNTIME_DIR");
  if (!folder || folder[0] != '/') return LockResult::kNoFolder;
  std::string file = name;
  for (char& c : file)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != '_') c = '_';
  if (file.empty() || file[0] == '.') file = "_" + file;
  const std::string path = std::string(folder) + "/" + file;
  // Never followed through a link, and kept open (on purpose, for the
  // process's life: the lock lives as long as the descriptor).
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return LockResult::kNoFolder;
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) return LockResult::kTaken;
  const int error = errno;
  close(fd);
  return error == EWOULDBLOCK ? LockResult::kHeld : LockResult::kNoFolder;
}

}  // namespace mavu
