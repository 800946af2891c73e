// Where the user's idleness comes from: the desktop tells when the user has
// been idle for a threshold and when the user is active again. Each source
// is one connection to the desktop that sits in the watcher's poll() loop.
#pragma once

#include <cstdint>
#include <functional>

namespace mavu::idle {

struct IdleEvents {
  std::function<void()> idle;    // idle for the threshold
  std::function<void()> active;  // active again after idle
};

class IdleSource {
 public:
  virtual ~IdleSource() = default;
  // The desktop interface it uses ("org.gnome.Mutter.IdleMonitor", ...).
  virtual const char* Name() const = 0;
  // Makes the connection ready for poll() and gives its descriptor; -1 when
  // the source's messages arrive on the session bus instead.
  virtual int Prepare() = 0;
  // After poll() (`revents` for its descriptor): handles what arrived.
  // False once the connection to the desktop has ended.
  virtual bool Dispatch(short revents) = 0;
  // Whether the desktop has gone in some other way (its service left the
  // session bus), seen once the buses are processed.
  virtual bool Ended() const { return false; }
  // While the watcher knows of an inhibitor the desktop does not, the
  // desktop's own idle machinery is held back where it would act on its own
  // (the X server's saver would blank the screen over a film).
  virtual void Hold(bool) {}
};

}  // namespace mavu::idle
