// Idleness on X11 from the MIT-SCREEN-SAVER extension: the server's own
// screen-saver timer set to the threshold, whose On and Off notifications
// tell idle and active. The timer, unlike the idle time, stops while a
// program holds XScreenSaverSuspend (as a video player does), and starts
// counting anew when it lets go. The server's settings are put back at the
// end.
#pragma once

#include <memory>

#include "platform/idle/idle_source.h"

namespace mavu::idle {

// Null when DISPLAY names no server or it lacks the extension (Xwayland).
std::unique_ptr<IdleSource> OpenX11Idle(std::uint32_t threshold_ms, IdleEvents events);

}  // namespace mavu::idle
