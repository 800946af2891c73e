// Idleness from a Wayland compositor: ext_idle_notifier_v1 where offered
// (KWin 5.27, sway 1.8 and later, Hyprland, labwc), else org_kde_kwin_idle
// (sway 1.7). Both honour the compositor's own idle inhibitors.
#pragma once

#include <memory>

#include "platform/idle/idle_source.h"

namespace mavu::idle {

// Null when WAYLAND_DISPLAY names no compositor or it offers neither protocol.
std::unique_ptr<IdleSource> OpenWaylandIdle(std::uint32_t threshold_ms, IdleEvents events);

}  // namespace mavu::idle
