/*
 * Lets one process per display hold an flock on a file in the runtime folder, with the lock living
 * as long as the SessionLock.
 */
#include "platform/idle/session_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace mavu::idle {

namespace {

// The display's name as a file name: letters, digits, '-' and '.' kept.
std::string DisplayKey() {
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const char* x = std::getenv("DISPLAY");
  // With WAYLAND_DISPLAY unset, DISPLAY ":0" becomes "_0". Replacing '/' keeps a display given as
  // a path from naming another folder.
  std::string key = wayland && *wayland ? wayland : (x ? x : "");
  for (char& c : key)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.'))
      c = '_';
  return key;
}

}  // namespace

std::unique_ptr<SessionLock> SessionLock::Take() {
  const char* folder = std::getenv("XDG_RUNTIME_DIR");
  if (!folder || !*folder) return std::unique_ptr<SessionLock>(new SessionLock(-1));
  const std::string path = std::string(folder) + "/mavu32-watch-" + DisplayKey() + ".lock";
  // O_CLOEXEC matters: a program started by exec would otherwise inherit the descriptor and keep
  // the lock after we end.
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return std::unique_ptr<SessionLock>(new SessionLock(-1));
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    return nullptr;
  }
  return std::unique_ptr<SessionLock>(new SessionLock(fd));
}

SessionLock::~SessionLock() {
  if (fd_ >= 0) close(fd_);
}

}  // namespace mavu::idle
