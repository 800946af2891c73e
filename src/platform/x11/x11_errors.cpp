#include "platform/x11/x11_errors.h"

#include "platform/runtime/process_state.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <utility>

namespace mavu::x11 {
namespace {

// Xlib calls the handler on the thread that reads the connection, which is
// the GUI thread: plain values would do, but the hook may be set elsewhere.
std::atomic<WindowGoneHook> g_window_gone{nullptr};
bool* g_trap_flag = nullptr;  // the innermost living trap's flag
unsigned char g_reported[256] = {};  // error codes written to standard error
// Traps are scoped and put their flag back themselves; the hook and the kinds
// already written start afresh.
[[maybe_unused]] const bool g_x11_errors_reset_registered = RegisterStateReset([] {
  g_window_gone.store(nullptr);
  std::fill(std::begin(g_reported), std::end(g_reported), static_cast<unsigned char>(0));
});

void Report(Display* display, const XErrorEvent& e) {
  if (g_reported[e.error_code]) return;  // a failing frame would write one a second
  g_reported[e.error_code] = 1;
  char text[128] = "";
  XGetErrorText(display, e.error_code, text, sizeof text);
  std::fprintf(stderr, "Mavu32: X error %s (request %u.%u, resource 0x%lx); going on\n", text,
               static_cast<unsigned>(e.request_code), static_cast<unsigned>(e.minor_code),
               static_cast<unsigned long>(e.resourceid));
}

int OnXError(Display* display, XErrorEvent* e) {
  if (g_trap_flag) {
    *g_trap_flag = true;
    return 0;
  }
  const bool window_gone = e->error_code == BadWindow || e->error_code == BadDrawable;
  if (window_gone) {
    if (const WindowGoneHook hook = g_window_gone.load()) {
      hook();
      return 0;
    }
  }
  Report(display, *e);
  return 0;
}

}  // namespace

XErrorHandler InstallErrorHandler() { return XSetErrorHandler(OnXError); }

void SetWindowGoneHook(WindowGoneHook hook) { g_window_gone.store(hook); }

namespace detail {

bool* BeginTrap(bool* failed) { return std::exchange(g_trap_flag, failed); }

void EndTrap(bool* outer) { g_trap_flag = outer; }

}  // namespace detail

}  // namespace mavu::x11
