// The monitors that show the screen: where each one lies and which is the
// primary. The saver covers every one of them with a window of its own.
#pragma once

#include <X11/Xlib.h>

#include <span>
#include <vector>

namespace mavu {

struct Monitor {
  int x = 0, y = 0;           // top-left corner on the screen
  int width = 0, height = 0;
  bool primary = false;       // what the display calls its primary monitor
  bool operator==(const Monitor&) const = default;
};

// Picks the layout to cover from what the display reports: RandR's monitors
// unless Xinerama's heads cover more of the screen (or as much, split into
// more heads, as under a nested server that tells RandR of one monitor
// only), and the whole screen when neither reports anything. Monitors are
// clipped to the screen; one that lies exactly on another (a mirror) is
// dropped, since the window on the other covers it too. The primary comes
// first: RandR's primary (also when Xinerama's layout is taken and has a
// head in its place), else the monitor holding the point (0, 0), else
// the first; the others follow in the order reported.
std::vector<Monitor> ChooseMonitors(std::span<const Monitor> randr, std::span<const Monitor> xinerama,
                                    int screen_width, int screen_height);

// The display's monitors as ChooseMonitors picks them, asking RandR 1.5
// (XRRGetMonitors) and Xinerama.
std::vector<Monitor> QueryMonitors(Display* display);

// Watches the display for changes of its monitors: `changed` runs (from the
// event loop) when the layout QueryMonitors gives is no longer `layout`.
// The watch ends when the object goes; one watch lives at a time.
class MonitorWatch {
 public:
  using Callback = void (*)(void* data);
  MonitorWatch(Display* display, std::vector<Monitor> layout, Callback changed, void* data);
  ~MonitorWatch();
  MonitorWatch(const MonitorWatch&) = delete;
  MonitorWatch& operator=(const MonitorWatch&) = delete;

 private:
  static int Handle(void* event, void* self);

  Display* display_;
  std::vector<Monitor> layout_;
  Callback changed_;
  void* data_;
  int event_base_ = -1;
};

}  // namespace mavu
