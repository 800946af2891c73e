/*
 * Gathers what the compositor tells of one output into its OutputInfo. The listeners get the
 * Output itself as their data and write straight into info(), so the object must stay at its
 * address while its protocol objects live. Describe adds the xdg-output events, and may be called
 * again without harm.
 */
#include "platform/wayland/output.h"

#include <wayland-client.h>

#include "xdg-output-unstable-v1-client-protocol.h"

namespace mavu::wayland {
namespace {

OutputInfo& InfoOf(void* data) { return static_cast<Output*>(data)->info(); }

// The entries stand in the protocol's order: geometry, mode, done, scale, name, description. An
// output bound at a lower version does not get the later ones.
const wl_output_listener kOutputListener = {
    [](void* d, wl_output*, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t, const char*,
       const char*, std::int32_t transform) { InfoOf(d).transform = transform; },
    [](void* d, wl_output*, std::uint32_t flags, std::int32_t width, std::int32_t height, std::int32_t) {
      // Modes that are not current are passed over, so they cannot replace the size in use.
      if (!(flags & WL_OUTPUT_MODE_CURRENT)) return;
      InfoOf(d).mode_width = width;
      InfoOf(d).mode_height = height;
    },
    [](void* d, wl_output*) { InfoOf(d).done = true; },
    [](void* d, wl_output*, std::int32_t factor) { InfoOf(d).scale = factor > 0 ? factor : 1; },
    [](void* d, wl_output*, const char* name) { InfoOf(d).name = name; },
    [](void*, wl_output*, const char*) {},
};

const zxdg_output_v1_listener kXdgOutputListener = {
    [](void* d, zxdg_output_v1*, std::int32_t x, std::int32_t y) {
      InfoOf(d).x = x;
      InfoOf(d).y = y;
      // Tells a corner reported as (0, 0) from the zeros that x and y start with.
      InfoOf(d).placed = true;
    },
    [](void*, zxdg_output_v1*, std::int32_t, std::int32_t) {},
    [](void*, zxdg_output_v1*) {},
    [](void* d, zxdg_output_v1*, const char* name) { InfoOf(d).name = name; },
    [](void*, zxdg_output_v1*, const char*) {},
};

}  // namespace

Output::Output(wl_output* output, std::uint32_t global) : output_(output) {
  info_.global = global;
  wl_output_add_listener(output_, &kOutputListener, this);
}

Output::~Output() {
  if (xdg_output_) zxdg_output_v1_destroy(xdg_output_);
  // The release request exists only from version 3 on; for an older output just the client's
  // object is destroyed.
  if (wl_output_get_version(output_) >= WL_OUTPUT_RELEASE_SINCE_VERSION)
    wl_output_release(output_);
  else
    wl_output_destroy(output_);
}

void Output::Describe(zxdg_output_manager_v1* manager) {
  if (xdg_output_ || !manager) return;
  xdg_output_ = zxdg_output_manager_v1_get_xdg_output(manager, output_);
  zxdg_output_v1_add_listener(xdg_output_, &kXdgOutputListener, this);
}

}  // namespace mavu::wayland
