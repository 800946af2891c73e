// Which display system the saver draws on. Covering the screen itself (no
// switch, or /s) on a Wayland desktop, it is a Wayland client: a key must
// reach it, and only a Wayland window gets the keyboard there. That is when
// WAYLAND_DISPLAY names a compositor offering the shell and shared-memory
// buffers its windows need; MAVU32_DISPLAY=x11 keeps it on X11 (Xwayland).
// A daemon's window (--root, --window-id) and --window are X11 windows in
// every case, and so is the settings dialog.
#pragma once

#include <memory>

#include "app/launch.h"
#include "platform/wayland/connection.h"

namespace mavu {

// Whether `launch` may run on Wayland, given the environment's
// WAYLAND_DISPLAY and MAVU32_DISPLAY (null when unset).
bool MayUseWayland(const Launch& launch, const char* wayland_display, const char* forced);

// The compositor to run the saver on, with at least one output; null when
// the saver runs on X11.
std::unique_ptr<wayland::Connection> OpenWaylandForSaver(const Launch& launch);

}  // namespace mavu
