// Inhibitors that others keep, read from their services on the bus, each
// re-read whenever its service signals a change:
// - systemd-logind on the system bus: BlockInhibited holds "idle"
//   (`systemd-inhibit --what=idle`);
// - KDE's PowerDevil on the session bus: HasInhibit (KWin hands it the
//   inhibitors of org.freedesktop.ScreenSaver);
// - GNOME's session manager on the session bus: IsInhibited for idle
//   (gsd-screensaver-proxy hands it those of org.freedesktop.ScreenSaver).
// A service that is not there holds nothing. Signals only prompt a re-read
// from the service's well-known name, so a program that sends look-alike
// signals changes nothing.
#pragma once

#include <functional>
#include <memory>

#include "platform/idle/bus.h"

namespace mavu::idle {

class InhibitorProbe {
 public:
  virtual ~InhibitorProbe() = default;
};

using HeldChanged = std::function<void(bool held)>;

std::unique_ptr<InhibitorProbe> WatchLogindIdleBlock(Bus& system_bus, HeldChanged changed);
std::unique_ptr<InhibitorProbe> WatchPowerDevil(Bus& session_bus, HeldChanged changed);
std::unique_ptr<InhibitorProbe> WatchGnomeSession(Bus& session_bus, HeldChanged changed);

}  // namespace mavu::idle
