// Real desktops without a screen, for end-to-end tests: a bare X server,
// sway, KWin and Mutter, each with a D-Bus session bus of its own, a
// folder for the session's runtime files, and input that a user would make
// (which ends idleness). Programs run "inside" a desktop get its environment
// and, where the desktop runs as another user, that user.
//
//   std::string why;
//   auto desktop = StartDesktop(DesktopKind::kKwin, {}, &why);
//   if (!desktop) GTEST_SKIP() << why;
//   auto p = desktop->Start({"weston-info"});
//   desktop->Key();
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "e2e/harness.h"

namespace mavu::e2e {

class ThrowawayUser;
class BusClient;

// A dbus-daemon of the test's own, listening at `socket` (a path), open to
// every local user (programs of a throwaway user and the test alike).
class MessageBus {
 public:
  // `system`: a stand-in for the system bus (logind, PowerDevil and
  // gnome-session look for theirs there).
  MessageBus(const std::string& socket, bool system = false);
  ~MessageBus();
  MessageBus(const MessageBus&) = delete;
  MessageBus& operator=(const MessageBus&) = delete;
  const std::string& address() const { return address_; }  // "unix:path=..."

 private:
  std::unique_ptr<Process> daemon_;
  std::string address_;
};

enum class DesktopKind {
  kX11,    // Xvfb alone
  kSway,   // sway 1.7, headless, as a throwaway user when the test runs as root
  kKwin,   // kwin_wayland --virtual
  kMutter  // mutter --headless --wayland
};
const char* DesktopName(DesktopKind kind);

struct DesktopOptions {
  // Output sizes, side by side from the left ("1280x720").
  std::vector<std::string> outputs = {"1280x720"};
  // sway: an Xwayland server for X11 clients (DISPLAY in Env()).
  bool xwayland = false;
  // The desktop's own inhibitor services on a private system bus: KWin with
  // PowerDevil, Mutter with gnome-session and gsd-screensaver-proxy.
  bool inhibitor_services = false;
};

class Desktop {
 public:
  virtual ~Desktop();
  Desktop(const Desktop&) = delete;
  Desktop& operator=(const Desktop&) = delete;

  DesktopKind kind() const { return kind_; }
  // A folder of the session's user (its XDG_RUNTIME_DIR), ending in '/'.
  const std::string& folder() const { return folder_; }
  // WAYLAND_DISPLAY or DISPLAY, XDG_RUNTIME_DIR, DBUS_SESSION_BUS_ADDRESS and,
  // with inhibitor services, DBUS_SYSTEM_BUS_ADDRESS.
  const std::map<std::string, std::string>& Env() const { return env_; }
  const std::string& SessionBus() const { return env_.at("DBUS_SESSION_BUS_ADDRESS"); }
  // The Wayland socket as an absolute path ("" on X11).
  std::string WaylandSocket() const;
  // The X display the desktop offers ("" when none).
  std::string XDisplay() const;

  // An argv that runs `argv` inside the desktop, with Env() and `env` and
  // nothing else of the test's environment but PATH and the sanitizers'
  // options.
  std::vector<std::string> Inside(const std::vector<std::string>& argv,
                                  const std::map<std::string, std::string>& env = {}) const;
  std::unique_ptr<Process> Start(const std::vector<std::string>& argv,
                                 const std::map<std::string, std::string>& env = {}) const;
  // Copies the executable into folder() where the session's user can run it.
  std::string InstallForUser(const std::string& exe) const;

  // Input as a user makes it: a key pressed and released, and the pointer
  // moved (false where the desktop offers the test no pointer input: sway).
  virtual void Key() = 0;
  virtual bool Motion() = 0;

 protected:
  Desktop(DesktopKind kind, bool as_throwaway_user);
  // Starts the session bus (and the system bus) in folder().
  void StartBuses(bool system);
  void Own(const std::string& path) const;  // hands a file or folder to the session's user

  DesktopKind kind_;
  std::unique_ptr<ThrowawayUser> user_;
  std::string folder_;
  std::map<std::string, std::string> env_;
  std::unique_ptr<MessageBus> session_bus_, system_bus_;
  std::vector<std::unique_ptr<Process>> services_;  // stopped in reverse order
};

// The desktop running, or null with the reason in `why` (a program is
// missing, or it did not come up).
std::unique_ptr<Desktop> StartDesktop(DesktopKind kind, const DesktopOptions& options, std::string* why);

}  // namespace mavu::e2e
