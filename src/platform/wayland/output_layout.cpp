/*
 * Lists the outputs that have a size by index, with the one at the logical origin moved to the
 * front.
 */
#include "platform/wayland/output_layout.h"

#include <algorithm>

namespace mavu::wayland {

std::vector<std::size_t> CoverOrder(std::span<const OutputInfo> outputs) {
  std::vector<std::size_t> order;
  for (std::size_t i = 0; i < outputs.size(); ++i)
    if (outputs[i].Width() > 0 && outputs[i].Height() > 0) order.push_back(i);
  const auto corner = std::find_if(order.begin(), order.end(), [&](std::size_t i) {
    return outputs[i].placed && outputs[i].x == 0 && outputs[i].y == 0;
  });
  // Only the corner output moves: 0, 1, 2 with the corner at 2 becomes 2, 0, 1.
  if (corner != order.end()) std::rotate(order.begin(), corner, corner + 1);
  return order;
}

}  // namespace mavu::wayland
