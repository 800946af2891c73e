/*
 * Tests the launch and environment first, then really connects; a null result at either step sends
 * the caller to X11.
 */
#include "app/display_choice.h"

#include <cstdlib>
#include <string_view>

namespace mavu {

bool MayUseWayland(const Launch& launch, const char* wayland_display, const char* forced) {
  return launch.kind == Launch::Kind::kTable && wayland_display && *wayland_display &&
         !(forced && std::string_view(forced) == "x11");
}

std::unique_ptr<wayland::Connection> OpenWaylandForSaver(const Launch& launch) {
  if (!MayUseWayland(launch, std::getenv("WAYLAND_DISPLAY"), std::getenv("MAVU32_DISPLAY"))) return nullptr;
  std::unique_ptr<wayland::Connection> connection = wayland::Connection::Open();
  // RunOnWayland takes the first covered output as primary unchecked, so a connection with no
  // outputs is dropped here.
  if (connection && connection->Covered().empty()) connection.reset();
  return connection;
}

}  // namespace mavu
