/*
 * Turns the seat's keyboard and pointer events into calls on the listener of the surface that has
 * the focus. The protocol tables pass each event to a Seat method; enter events record the focused
 * surface, and later events look its listener up in watched_. A surface nobody watches can have
 * the focus, but its input then reaches no one. Watch must therefore come before input is
 * expected, and Unwatch before the surface or its listener goes.
 */
#include "platform/wayland/seat.h"

#include <linux/input-event-codes.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>

#include "platform/runtime/app_errors.h"

namespace mavu::wayland {
namespace {

Seat* SeatOf(void* data) { return static_cast<Seat*>(data); }

// The key map's descriptor belongs to the receiver, so it is closed even though the map is unused;
// otherwise each key map sent would leak one.
const wl_keyboard_listener kKeyboardListener = {
    // The key map is not needed: every key counts the same.
    [](void*, wl_keyboard*, std::uint32_t, int fd, std::uint32_t) { close(fd); },
    // Keys already down when the focus comes are not new presses.
    [](void* d, wl_keyboard*, std::uint32_t, wl_surface* s, wl_array*) { SeatOf(d)->KeyboardFocus(s); },
    [](void* d, wl_keyboard*, std::uint32_t, wl_surface*) { SeatOf(d)->KeyboardFocus(nullptr); },
    [](void* d, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t state) {
      SeatOf(d)->Key(state);
    },
    // A modifier pressed alone also comes as a key of its own.
    [](void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) {},
    [](void*, wl_keyboard*, std::int32_t, std::int32_t) {},
};

// The empty entries have to be there, since libwayland cannot dispatch an event whose handler is
// null.
const wl_pointer_listener kPointerListener = {
    [](void* d, wl_pointer*, std::uint32_t serial, wl_surface* s, wl_fixed_t, wl_fixed_t) {
      SeatOf(d)->PointerEnter(s, serial);
    },
    [](void* d, wl_pointer*, std::uint32_t, wl_surface*) { SeatOf(d)->PointerLeave(); },
    [](void* d, wl_pointer*, std::uint32_t, wl_fixed_t, wl_fixed_t) { SeatOf(d)->Motion(); },
    [](void* d, wl_pointer*, std::uint32_t, std::uint32_t, std::uint32_t button, std::uint32_t state) {
      SeatOf(d)->Button(button, state);
    },
    [](void*, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) {},
    [](void*, wl_pointer*) {},
    [](void*, wl_pointer*, std::uint32_t) {},
    [](void*, wl_pointer*, std::uint32_t, std::uint32_t) {},
    [](void*, wl_pointer*, std::uint32_t, std::int32_t) {},
    [](void*, wl_pointer*, std::uint32_t, std::int32_t) {},
};

const wl_seat_listener kSeatListener = {
    [](void* d, wl_seat*, std::uint32_t caps) { SeatOf(d)->Capabilities(caps); },
    [](void*, wl_seat*, const char*) {},
};

}  // namespace

Seat::Seat(wl_seat* seat) : seat_(seat) { wl_seat_add_listener(seat_, &kSeatListener, this); }

// The devices came from the seat and are released before it. These release requests need a recent
// enough seat, which Connection ensures by binding none below version 5.
Seat::~Seat() {
  if (keyboard_) wl_keyboard_release(keyboard_);
  if (pointer_) wl_pointer_release(pointer_);
  wl_seat_release(seat_);
}

void Seat::Watch(wl_surface* surface, SurfaceListener* listener) {
  // Keeps one entry per surface, so a second Watch replaces the listener. It also drops the focus
  // held on that surface, which then hears nothing until the next enter event.
  Unwatch(surface);
  watched_.emplace_back(surface, listener);
}

void Seat::Unwatch(wl_surface* surface) {
  std::erase_if(watched_, [surface](const auto& w) { return w.first == surface; });
  // The focus goes with the entry, so that no stale pointer is left to match a later surface at
  // the same address.
  if (key_focus_ == surface) key_focus_ = nullptr;
  if (pointer_focus_ == surface) PointerLeave();
}

// A null surface stands for no focus and never finds a listener.
SurfaceListener* Seat::ListenerOf(wl_surface* surface) const {
  const auto it = std::find_if(watched_.begin(), watched_.end(),
                               [surface](const auto& w) { return surface && w.first == surface; });
  return it == watched_.end() ? nullptr : it->second;
}

// A device that goes is let go of (the compositor makes its object inert),
// and one that comes, or comes back, is taken anew.
void Seat::Capabilities(std::uint32_t caps) {
  // `caps` is the full set of devices, not a change. With a keyboard held, a set naming only the
  // pointer releases the keyboard and takes a pointer, while a repeated set does nothing.
  if (!(caps & WL_SEAT_CAPABILITY_KEYBOARD) && keyboard_) {
    wl_keyboard_release(keyboard_);
    keyboard_ = nullptr;
    // Cleared here rather than left to a leave event, which a released keyboard no longer
    // delivers.
    key_focus_ = nullptr;
  } else if ((caps & WL_SEAT_CAPABILITY_KEYBOARD) && !keyboard_) {
    keyboard_ = wl_seat_get_keyboard(seat_);
    wl_keyboard_add_listener(keyboard_, &kKeyboardListener, this);
  }
  if (!(caps & WL_SEAT_CAPABILITY_POINTER) && pointer_) {
    wl_pointer_release(pointer_);
    pointer_ = nullptr;
    PointerLeave();
  } else if ((caps & WL_SEAT_CAPABILITY_POINTER) && !pointer_) {
    pointer_ = wl_seat_get_pointer(seat_);
    wl_pointer_add_listener(pointer_, &kPointerListener, this);
  }
}

void Seat::Key(std::uint32_t state) {
  SurfaceListener* l = ListenerOf(key_focus_);
  // Only the press counts; the release of the same key is ignored.
  if (l && state == WL_KEYBOARD_KEY_STATE_PRESSED) RunHandler("OnKeyDown", [l] { l->OnKeyDown(); });
}

void Seat::PointerEnter(wl_surface* surface, std::uint32_t serial) {
  pointer_focus_ = surface;
  // A press from before this enter must not turn a release here into a click. The cursor request
  // below has to carry this event's serial, or the compositor ignores it.
  left_down_ = false;
  // No cursor over the saver: a pointer without a surface shows nothing.
  if (ListenerOf(surface)) wl_pointer_set_cursor(pointer_, serial, nullptr, 0, 0);
}

void Seat::Motion() {
  if (SurfaceListener* l = ListenerOf(pointer_focus_)) RunHandler("OnMouseMove", [l] { l->OnMouseMove(); });
}

void Seat::Button(std::uint32_t button, std::uint32_t state) {
  // The listener is that of the surface under the pointer at this event, for the press and the
  // release alike.
  SurfaceListener* l = ListenerOf(pointer_focus_);
  if (!l || button != BTN_LEFT) return;
  if (state == WL_POINTER_BUTTON_STATE_PRESSED) {
    left_down_ = true;
  } else if (left_down_) {
    // Press then release gives one OnClick, and a release without a press gives none. The flag is
    // cleared before the handler runs, and nothing of the seat is touched after it, so the handler
    // may unwatch the surface.
    left_down_ = false;
    RunHandler("OnClick", [l] { l->OnClick(); });
  }
}

}  // namespace mavu::wayland
