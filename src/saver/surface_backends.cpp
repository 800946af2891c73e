/*
 * Maps the kind of host to the function that makes its windows. SurfaceBackendFor walks a constant
 * table and returns the first entry whose test accepts the host; the caller then uses that entry's
 * create function for each window. The create functions turn the request into what their window
 * class takes and pass the listener on.
 */
#include "saver/surface_backends.h"

#include <array>

#include "platform/raster/headless_surface.h"
#include "platform/wayland/window.h"
#include "platform/x11/surface_window.h"
#include "platform/x11/x11_window.h"
#include "saver/saver_palette.h"

namespace mavu {
namespace {

// A saver window of our own: every monitor's carries the saver's caption
// and class, and the saver palette on a palette display.
std::unique_ptr<Surface> CreateX11Window(const SurfaceRequest& request, SurfaceListener* listener) {
  SurfaceWindowOptions options;
  options.x = request.place.x;
  options.y = request.place.y;
  options.width = request.place.width;
  options.height = request.place.height;
  options.title = "frMavu";
  options.wm_name = "frMavu";
  options.wm_class = "TfrMavu";
  // The options hold only a pointer; the palette is a static that lasts as long as the process.
  options.colormap = request.palette ? &SaverPalette() : nullptr;
  options.full_screen = request.host.kind == SaverHost::Kind::kFullScreen;
  // Exact placement is asked for only when full-screen windows share the desktop with others of
  // their kind, never for a windowed host.
  options.exact_place = options.full_screen && request.several;
  options.grab_input = request.primary;
  return std::make_unique<SurfaceWindow>(options, listener);
}

std::unique_ptr<Surface> CreateDaemonWindow(const SurfaceRequest& request, SurfaceListener* listener) {
  return std::make_unique<ForeignSurface>(x11::OpenDisplay(), request.host.foreign, listener);
}

// A full-screen toplevel on the request's output.
std::unique_ptr<Surface> CreateWaylandWindow(const SurfaceRequest& request, SurfaceListener* listener) {
  // Requires a kWayland host with its connection set; the pointer is null by default.
  wayland::Connection& connection = *request.host.wayland;
  const auto index = static_cast<std::size_t>(request.monitor);
  // The monitor number doubles as the index into the covered outputs, so both must be in the same
  // order. An index out of range makes at() throw, and so does a negative one, which the cast
  // turns into a huge value.
  return std::make_unique<wayland::Window>(connection, *connection.Covered().at(index), listener);
}

std::unique_ptr<Surface> CreateHeadless(const SurfaceRequest&, SurfaceListener* listener) {
  return std::make_unique<HeadlessSurface>(listener);
}

bool Is(const SaverHost& host, SaverHost::Kind kind) { return host.kind == kind; }

// The tests accept disjoint kinds, but headless must stay last because SurfaceBackendFor falls
// back on the last entry.
const std::array<SurfaceBackend, 4> kBackends{{
    {"wayland", [](const SaverHost& host) { return Is(host, SaverHost::Kind::kWayland); },
     &CreateWaylandWindow},
    {"x11",
     [](const SaverHost& host) {
       return Is(host, SaverHost::Kind::kFullScreen) || Is(host, SaverHost::Kind::kWindowed);
     },
     &CreateX11Window},
    {"x11-daemon", [](const SaverHost& host) { return Is(host, SaverHost::Kind::kForeign); },
     &CreateDaemonWindow},
    {"headless", [](const SaverHost& host) { return Is(host, SaverHost::Kind::kHeadless); },
     &CreateHeadless},
}};

}  // namespace

const SurfaceBackend& SurfaceBackendFor(const SaverHost& host) {
  for (const SurfaceBackend& backend : kBackends)
    if (backend.serves(host)) return backend;
  return kBackends.back();  // headless: draws, shows nothing
}

}  // namespace mavu
