// End-to-end harness: a private Xvfb server, the real Mavu32 started as a
// child process, input through xdotool, and window properties and screen
// pixels read back through Xlib. Everything it starts is stopped when the
// objects go away, also when a test fails half-way.
#pragma once

#include <X11/Xlib.h>
#include <sys/types.h>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/raster/bitmap.h"

namespace mavu::e2e {

using namespace std::chrono_literals;

// A child process. Output goes to a log file the test can read.
class Process {
 public:
  Process(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env = {},
          const std::string& cwd = "");
  ~Process();
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  pid_t pid() const { return pid_; }
  // Whether it still runs (reaps it when it has ended).
  bool Running();
  // Waits up to `timeout` for the end; the exit code, or nullopt if it still runs.
  std::optional<int> Wait(std::chrono::milliseconds timeout);
  void Signal(int sig);
  void Kill();
  std::string Output() const;  // what it wrote to stdout and stderr

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
  std::string log_;
};

// A private X server on a free display number. `extra_args` go to the server
// as they are (e.g. "-ac" to let clients of other users connect).
class Xvfb {
 public:
  explicit Xvfb(const std::string& screen = "800x600x24",
                const std::vector<std::string>& extra_args = {});
  // A nested Xephyr server shown in `host`: one head for each size in
  // `heads` ("1280x720"), side by side, joined into one screen by Xinerama.
  static std::unique_ptr<Xvfb> Nested(const Xvfb& host, const std::vector<std::string>& heads);
  ~Xvfb();
  const std::string& name() const { return name_; }  // ":N"
  Display* display() const { return display_; }
  int width() const;
  int height() const;
  std::map<std::string, std::string> Env() const { return {{"DISPLAY", name_}}; }

  // Starts a program on this display. Mavu32 is found in the build folder.
  std::unique_ptr<Process> Start(const std::vector<std::string>& argv,
                                 std::map<std::string, std::string> env = {},
                                 const std::string& cwd = "");
  // Starts openbox and waits until it manages windows: a window of the
  // test's, mapped, is framed by it. (openbox announces itself before its
  // event loop runs; a window mapped in between may stay unmanaged and
  // unmapped.) Throws when it does not come up within `timeout`.
  std::unique_ptr<Process> StartWindowManager(std::chrono::milliseconds timeout = 10s);
  // Runs xdotool with the arguments and waits for it.
  void Xdotool(const std::vector<std::string>& args);
  // A left click at (x, y), or a press and release of `keysym`, through the
  // XTest extension of the test's own connection: when they return, the
  // server has taken the events, so a test can time what follows from there.
  void FakeClick(int x, int y);
  void FakeKey(KeySym keysym);
  // A pointer move to (x, y) through XTest, taken by the server on return.
  void FakeMotion(int x, int y);

  // Waits until the program that made the toolkit window `w` has handled
  // every event the server sent it before this call: it is asked where a
  // drag would drop (XDND, which every FLTK window takes part in), and that
  // question reaches it behind those events, so its answer says they were
  // handled, and the server has done every request it made before answering.
  // False when no answer comes within `timeout` (the program is gone or hangs).
  // This is how a test sees that something did not happen: not after a
  // pause, but once the program has demonstrably been past it.
  bool WaitUntilHandled(Window w, std::chrono::milliseconds timeout = 10s);

  // The first top-level window (searched through the whole tree) whose
  // WM_CLASS class is `wm_class`; 0 when none appears within `timeout`.
  Window WaitForClass(const std::string& wm_class, std::chrono::milliseconds timeout = 5s);
  bool HasClass(const std::string& wm_class);
  // How many mapped windows have that class.
  int CountClass(const std::string& wm_class);
  // Whether the top-level window holding `upper` lies above the one holding
  // `lower` in the stacking order.
  bool StackedAbove(Window upper, Window lower);
  // The atoms of an ATOM-list property, by name.
  std::vector<std::string> AtomProperty(Window w, const std::string& property);
  // A text property (WM_NAME, WM_ICON_NAME) as UTF-8, decoded from the
  // property's own encoding as a window manager would; "" when unreadable.
  std::string TextProperty(Window w, const std::string& property);
  // Sets the X resources clients read at start-up, as `xrdb` does.
  void SetResources(const std::string& resources);
  struct Geometry { int x, y, width, height; };
  Geometry GeometryOf(Window w);

  // The whole screen as colours (palette displays through the installed colormap).
  Bitmap Capture();

 private:
  struct Unstarted {};
  explicit Xvfb(Unstarted) {}
  // Starts the server (which is told to write its display number to a pipe)
  // and connects to it.
  void Launch(std::vector<std::string> argv, const std::map<std::string, std::string>& env);

  std::unique_ptr<Process> server_;
  std::string name_;
  Display* display_ = nullptr;
  Window answers_ = 0;  // an unmapped window of ours that WaitUntilHandled's answers reach
};

// Path of the Mavu32 executable under test.
std::string MavuExe();
// Path of Mavu32 with failures on demand (tests/faults): leading arguments
// --fail=NAME or --fail-alloc=NAME make the handler NAME throw.
std::string MavuFaultsExe();

// Copies the executable (or `exe`) into `folder` (which then holds its
// settings file, since the program reads mavu32.Ini beside itself when the
// user may write its folder, as the superuser may) and returns the copy's path.
std::string InstallMavu(const std::string& folder, const std::string& exe = MavuExe());

// Polls `done` until it holds or the timeout passes.
template <typename F>
bool WaitUntil(F done, std::chrono::milliseconds timeout = 5s) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    struct timespec ts{0, 20'000'000};
    nanosleep(&ts, nullptr);
  }
  return true;
}

}  // namespace mavu::e2e
