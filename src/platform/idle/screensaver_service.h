// org.freedesktop.ScreenSaver served on the session bus, on both paths that
// programs use (/org/freedesktop/ScreenSaver and /ScreenSaver), for
// desktops where nobody else serves it (sway, X11 without a desktop). What
// to do with each call is the owner's: the service only speaks D-Bus, names
// every caller by its unique bus name, and tells when a caller leaves the
// bus. Malformed calls get D-Bus errors from sd-bus itself.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/idle/bus.h"

namespace mavu::idle {

struct ScreenSaverCalls {
  // A cookie, or nullopt when the caller may hold no more.
  std::function<std::optional<std::uint32_t>(const std::string& sender)> inhibit;
  // False when the caller holds no such cookie.
  std::function<bool(const std::string& sender, std::uint32_t cookie)> uninhibit;
  std::function<bool()> active;
  std::function<void()> simulate_activity;
  // A program has left the bus.
  std::function<void(const std::string& sender)> sender_left;
  // A desktop has taken the name over: what we held is no longer asked of us.
  std::function<void()> name_lost;
};

class ScreenSaverService {
 public:
  virtual ~ScreenSaverService() = default;
};

// Takes the name org.freedesktop.ScreenSaver when nobody owns it (and lets a
// desktop that asks later have it); null when it is taken.
std::unique_ptr<ScreenSaverService> ServeScreenSaver(Bus& bus, ScreenSaverCalls calls);

}  // namespace mavu::idle
