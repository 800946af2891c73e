// What the saver needs to know of a Wayland output, gathered from the
// compositor's wl_output and xdg-output events, and the order in which the
// saver covers the outputs: the primary first.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace mavu::wayland {

struct OutputInfo {
  std::uint32_t global = 0;  // the registry's name for the output
  std::string name;          // the compositor's ("HEADLESS-1", "DP-2")
  int x = 0, y = 0;          // top-left corner in the desktop's logical space
  bool placed = false;       // xdg-output told the corner
  int mode_width = 0;        // the current mode, in device pixels, before the transform
  int mode_height = 0;
  int transform = 0;         // wl_output.transform: odd values turn it by 90 or 270 degrees
  int scale = 1;             // the integer scale the compositor asks buffers to have
  bool done = false;         // the compositor has described it whole

  // The size in device pixels as the output shows it (turned by its transform).
  int Width() const { return transform % 2 ? mode_height : mode_width; }
  int Height() const { return transform % 2 ? mode_width : mode_height; }
};

// The outputs in the order the saver covers them: the primary (the one at
// the logical corner (0, 0), else the first described) first, the others in
// the order the compositor announced them. Outputs without a size are left
// out. Indices into `outputs`.
std::vector<std::size_t> CoverOrder(std::span<const OutputInfo> outputs);

}  // namespace mavu::wayland
