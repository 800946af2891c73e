#include "app/saver_mode.h"

#include <FL/Fl.H>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/display_choice.h"
#include "app/mode.h"
#include "app/saver_error_box.h"
#include "platform/runtime/app_errors.h"
#include "platform/runtime/instance_lock.h"
#include "platform/x11/monitors.h"
#include "platform/x11/screen.h"
#include "platform/x11/surface_window.h"
#include "platform/x11/x11_errors.h"
#include "platform/x11/x11_selection.h"
#include "platform/x11/x11_window.h"
#include "saver/frm_mavu.h"

namespace mavu {

namespace {

// SIGTERM, SIGINT and SIGHUP end the saver cleanly. Before the event loop
// runs (while the settings are read) there is nothing to tidy, and the
// process ends at once. Afterwards the handler only writes a byte to a pipe that the event
// loop watches, so a frame being drawn is finished first and the window is
// closed as on any other trigger.
int g_signal_pipe[2] = {-1, -1};
volatile sig_atomic_t g_loop_running = 0;

void OnSignal(int) {
  if (!g_loop_running) _exit(0);
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = write(g_signal_pipe[1], &byte, 1);
}

// A window the saver draws into went away (a daemon destroyed its window
// while a frame was being put, or ours went at exit): nothing is left to draw
// on, and the saver ends quietly, as on SIGTERM.
void OnWindowGone() { OnSignal(SIGTERM); }

void OnSignalPipe(FL_SOCKET fd, void* form) {
  char buf[16];
  [[maybe_unused]] const ssize_t n = read(fd, buf, sizeof buf);
  RunHandler("OnSignal", [form] { static_cast<TfrMavu*>(form)->Close(); });
}

void CatchEndSignals() {
  if (pipe2(g_signal_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaction(sig, &sa, nullptr);
}

void WatchEndSignals(TfrMavu& form) {
  if (g_signal_pipe[0] < 0) return;
  Fl::add_fd(g_signal_pipe[0], FL_READ, OnSignalPipe, &form);
  g_loop_running = 1;
}

// The pipe's handler points at the form: it goes before the form does.
void UnwatchEndSignals() {
  if (g_signal_pipe[0] >= 0) Fl::remove_fd(g_signal_pipe[0]);
}

// Full screen covers every monitor: the primary one is the saver window's
// own, and the others are handed to it. With one monitor the window covers
// the whole screen, as it always has.
std::vector<Monitor> CoverMonitors(Display* display, ScreenInfo& screen) {
  std::vector<Monitor> monitors = QueryMonitors(display);
  if (monitors.size() < 2) return monitors;
  const Monitor& primary = monitors.front();
  screen.x = primary.x;
  screen.y = primary.y;
  screen.width = primary.width;
  screen.height = primary.height;
  return monitors;
}

// A monitor plugged in or taken away while the saver runs ends it, as a key
// would: the windows no longer fit the monitors.
void OnMonitorsChanged(void* form) {
  RunHandler("OnMonitorsChanged", [form] { static_cast<TfrMavu*>(form)->Close(); });
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "Mavu32: %s\n", message.c_str());
  return 1;
}

// The single-instance test of a start without a switch: a saver window
// exists, or another saver that is still starting up holds the saver
// selection. Taking the selection makes the test and the claim one step, so
// of many savers started at once exactly one goes on. "/s" starts in any
// case, and takes the selection when it is free.
bool AnotherSaverRuns(Display* display, const Launch& launch) {
  if (launch.kind != Launch::Kind::kTable) return false;
  if (launch.mode != Mode::kSaverUnlessRunning) {
    x11::ClaimSelection(display, kSaverSelection);
    return false;
  }
  return x11::WindowWithClassExists(display, kSaverWindowClass) ||
         !x11::ClaimSelection(display, kSaverSelection);
}

// Creation's errors are shown once the window is up, above it. A window
// that a daemon gave us is not ours to put boxes on, and nothing comes up
// above a full-screen Wayland window: there they go to standard error only.
void RunForm(TfrMavu& form, const SaverHost& host) {
  if (host.kind == SaverHost::Kind::kFullScreen || host.kind == SaverHost::Kind::kWindowed)
    ReportSaverErrorsInMessageBoxes(form);
  HoldErrorReports();
  form.PreparePicturesOnceShown();
  RunHandler("FormCreate", [&form] { form.FormCreate(); });
  WatchEndSignals(form);
  form.Run(host);
  UnwatchEndSignals();
  SetErrorReporter(nullptr);
}

// The single-instance test on Wayland: a lock in the user's runtime folder,
// one for each compositor, held while the saver runs ("/s" takes it too
// when it is free, as on X11).
bool AnotherSaverRunsOnWayland(const Launch& launch) {
  const char* name = std::getenv("WAYLAND_DISPLAY");
  const LockResult lock = TakeInstanceLock(std::string("mavu32-saver-") + (name ? name : ""));
  return launch.mode == Mode::kSaverUnlessRunning && lock == LockResult::kHeld;
}

// A window on every output of the compositor, the primary's scene on the
// first. An output that comes or goes ends the saver, as on X11.
int RunOnWayland(const Launch& launch, wayland::Connection& compositor) {
  if (AnotherSaverRunsOnWayland(launch)) return 0;
  std::vector<Monitor> monitors;
  for (const wayland::Output* o : compositor.Covered()) {
    const wayland::OutputInfo& info = o->info();
    monitors.push_back({info.x, info.y, info.Width(), info.Height(), monitors.empty()});
  }
  const Monitor& primary = monitors.front();
  TfrMavu form(ScreenInfo{primary.width, primary.height, false, primary.x, primary.y},
               std::vector<Monitor>(monitors.begin() + 1, monitors.end()));
  compositor.outputs_changed = [&form] { OnMonitorsChanged(&form); };
  SaverHost host;
  host.kind = SaverHost::Kind::kWayland;
  host.wayland = &compositor;
  RunForm(form, host);
  compositor.outputs_changed = nullptr;
  return 0;
}

}  // namespace

int RunSaverMode(const Launch& launch) {
  CatchEndSignals();
  if (std::unique_ptr<wayland::Connection> compositor = OpenWaylandForSaver(launch))
    return RunOnWayland(launch, *compositor);
  x11::SetWindowGoneHook(OnWindowGone);
  Display* display = x11::OpenDisplay();
  if (!display) return Fail("cannot open the X display");
  if (AnotherSaverRuns(display, launch)) return 0;

  ScreenInfo screen = QueryScreen(display);
  SaverHost host;
  if (launch.kind == Launch::Kind::kWindowId || launch.kind == Launch::Kind::kRoot) {
    host.kind = SaverHost::Kind::kForeign;
    host.foreign = launch.kind == Launch::Kind::kRoot ? DefaultRootWindow(display)
                                                      : static_cast<Window>(launch.window_id);
    if (!QueryWindow(display, host.foreign, &screen.width, &screen.height, &screen.palette_device))
    {
      char id[32];
      std::snprintf(id, sizeof id, "0x%lx", static_cast<unsigned long>(host.foreign));
      return Fail(std::string("there is no window ") + id + " to draw into");
    }
  } else if (launch.kind == Launch::Kind::kWindowed) {
    host.kind = SaverHost::Kind::kWindowed;
    screen.width = std::max(320, screen.width * 2 / 3);
    screen.height = std::max(240, screen.height * 2 / 3);
  }
  std::vector<Monitor> monitors;
  if (host.kind == SaverHost::Kind::kFullScreen) monitors = CoverMonitors(display, screen);
  TfrMavu form(screen, monitors.size() > 1 ? std::vector<Monitor>(monitors.begin() + 1, monitors.end())
                                           : std::vector<Monitor>{});
  std::unique_ptr<MonitorWatch> watch;
  if (host.kind == SaverHost::Kind::kFullScreen)
    watch = std::make_unique<MonitorWatch>(display, monitors, OnMonitorsChanged, &form);
  RunForm(form, host);
  return 0;
}

}  // namespace mavu
