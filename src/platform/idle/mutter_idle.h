// GNOME's idle monitor on the session bus (org.gnome.Mutter.IdleMonitor):
// an idle watch for the threshold, which Mutter fires again after each
// activity, and a one-shot user-active watch added each time the user goes
// idle.
#pragma once

#include <memory>

#include "platform/idle/bus.h"
#include "platform/idle/idle_source.h"

namespace mavu::idle {

// Null when nobody serves the idle monitor on `bus`.
std::unique_ptr<IdleSource> OpenMutterIdle(Bus& bus, std::uint32_t threshold_ms, IdleEvents events);

}  // namespace mavu::idle
