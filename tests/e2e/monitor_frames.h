// What the saver shows on each monitor, worked out headless: the tests of
// several monitors hold the screen against it.
#pragma once

#include <string>
#include <vector>

#include "platform/raster/bitmap.h"
#include "platform/x11/monitors.h"

namespace mavu::e2e {

// Writes three pictures and a settings file that moves them (travel, stamp
// and zoom, masked and opaque) into `folder`, sound off.
void WriteMonitorSettings(const std::string& folder);

// The surfaces of a headless saver whose settings lie in `folder`, after
// each of `count` frame ticks: frames[k][0] is the first monitor's (of
// `monitors`, the primary), frames[k][i] the i-th other's.
std::vector<std::vector<Bitmap>> HeadlessFrames(const std::string& folder,
                                                const std::vector<Monitor>& monitors, int count);

// Whether `screen` shows exactly `expected` with its top-left corner at (x, y).
bool ShowsAt(const Bitmap& screen, int x, int y, const Bitmap& expected);

// Whether `screen` shows the same tick's frame on every monitor of `monitors`
// (at their places); the tick it shows, or -1.
int TickShown(const Bitmap& screen, const std::vector<Monitor>& monitors,
              const std::vector<std::vector<Bitmap>>& frames);

}  // namespace mavu::e2e
