// The keyboard and pointer of the compositor's seat, as the saver's windows
// take them: every key pressed (a modifier alone too), left clicks and every
// pointer motion reach the listener of the window that has the keyboard or
// pointer focus. The pointer is hidden over the saver's windows.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/raster/surface.h"

struct wl_keyboard;
struct wl_pointer;
struct wl_seat;
struct wl_surface;

namespace mavu::wayland {

class Seat {
 public:
  explicit Seat(wl_seat* seat);
  ~Seat();
  Seat(const Seat&) = delete;
  Seat& operator=(const Seat&) = delete;

  // Input on `surface` goes to `listener` while it is watched.
  void Watch(wl_surface* surface, SurfaceListener* listener);
  void Unwatch(wl_surface* surface);

  // The seat's events, as its listeners get them.
  void Capabilities(std::uint32_t caps);
  void KeyboardFocus(wl_surface* surface) { key_focus_ = surface; }
  void Key(std::uint32_t state);
  void PointerEnter(wl_surface* surface, std::uint32_t serial);
  void PointerLeave() { pointer_focus_ = nullptr, left_down_ = false; }
  void Motion();
  void Button(std::uint32_t button, std::uint32_t state);

 private:
  SurfaceListener* ListenerOf(wl_surface* surface) const;

  wl_seat* seat_;
  wl_keyboard* keyboard_ = nullptr;
  wl_pointer* pointer_ = nullptr;
  wl_surface* key_focus_ = nullptr;
  wl_surface* pointer_focus_ = nullptr;
  bool left_down_ = false;  // the left button went down over one of our windows
  std::vector<std::pair<wl_surface*, SurfaceListener*>> watched_;
};

}  // namespace mavu::wayland
