// What a Wayland desktop shows, read back for tests: sway's outputs through
// grim, KWin's screen through its ScreenShot2 D-Bus service.
#pragma once

#include <string>
#include <vector>

#include "e2e/desktops.h"
#include "platform/raster/bitmap.h"
#include "platform/x11/monitors.h"

namespace mavu::e2e {

// A binary PPM (P6, as grim writes it) as a bitmap; empty when unreadable.
Bitmap ReadPpm(const std::string& path);

// The outputs `names` of a sway desktop, each captured by grim in device
// pixels and placed at its monitor's corner, on a bitmap as large as the
// monitors together; empty when a capture fails.
Bitmap GrimCapture(const Desktop& sway, const std::vector<std::string>& names,
                   const std::vector<Monitor>& monitors);

// The area `m` of a KWin desktop's screen, in device pixels; empty when KWin
// refuses or fails. KWin lets only programs named in a desktop entry take
// screenshots: the first call writes one for the test program into the
// desktop's data folder (KWin's HOME).
Bitmap KwinCapture(const Desktop& kwin, const Monitor& m);

}  // namespace mavu::e2e
