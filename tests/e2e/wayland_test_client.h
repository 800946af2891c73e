// A small Wayland client of the test's own, on a compositor's socket: it
// sends input through KWin's fake-input protocol (as a user's keys and mouse
// would count for idleness) and holds an idle inhibitor on a window of its
// own, as a video player does.
#pragma once

#include <memory>
#include <string>

struct wl_display;

namespace mavu::e2e {

class WaylandTestClient {
 public:
  // `socket` is the compositor's socket as an absolute path; throws when it
  // cannot connect.
  explicit WaylandTestClient(const std::string& socket);
  ~WaylandTestClient();
  WaylandTestClient(const WaylandTestClient&) = delete;
  WaylandTestClient& operator=(const WaylandTestClient&) = delete;

  // Whether the compositor offers the global `interface`.
  bool Offers(const std::string& interface) const;

  // KWin's fake input (needs KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 in KWin's
  // environment): a key (a Linux input key code) pressed and released, and
  // a relative pointer motion. False when the compositor offers no fake input.
  bool Key(unsigned key_code = 42 /* left Shift */);
  bool Motion(double dx, double dy);

  // A small window shown on the desktop, with an idle inhibitor on it while
  // `held`. False when the compositor offers no idle-inhibit protocol.
  bool HoldIdleInhibitor(bool held);

  // Hands the compositor what was sent and reads its answers.
  void Roundtrip();

  struct State;  // the connection's objects

 private:
  bool ShowWindow();
  std::unique_ptr<State> s_;
};

}  // namespace mavu::e2e
