// The saver's frames as pixels, without a display: every scene of a form
// gets a headless window through the saver's own backend table, whose screen
// shows what a window on that monitor would.
#pragma once

#include <vector>

#include "platform/raster/headless_surface.h"
#include "saver/frm_mavu.h"

namespace mavu::test {

// The windows, the primary monitor's first.
inline std::vector<HeadlessSurface*> ShowHeadless(TfrMavu& form) {
  form.MakeWindows(SaverHost{SaverHost::Kind::kHeadless});
  std::vector<HeadlessSurface*> windows;
  for (auto& scene : form.Scenes()) windows.push_back(&dynamic_cast<HeadlessSurface&>(*scene->window()));
  return windows;
}

}  // namespace mavu::test
