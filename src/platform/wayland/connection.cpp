/*
 * Connects to the compositor, binds the globals it announces and then hands the socket to the
 * event loop. Global runs from the registry's events during the roundtrips of Open, and again
 * whenever something is announced later; opened_ tells the two phases apart. Results of the
 * display calls go through Check, which sets lost_ for good, and from then on no call here reads
 * or sends. A loss found by the watch ends in TellLost, which asks the windows to close.
 */
#include "platform/wayland/connection.h"

#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/wayland/window.h"
#include "xdg-output-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace mavu::wayland {
namespace {

const wl_registry_listener kRegistryListener = {
    [](void* d, wl_registry* r, std::uint32_t name, const char* interface, std::uint32_t version) {
      static_cast<Connection*>(d)->Global(r, name, interface, version);
    },
    [](void* d, wl_registry*, std::uint32_t name) { static_cast<Connection*>(d)->GlobalRemoved(name); },
};

// The compositor asks whether we still answer.
const xdg_wm_base_listener kWmBaseListener = {
    [](void*, xdg_wm_base* base, std::uint32_t serial) { xdg_wm_base_pong(base, serial); },
};

// Binds at the lower of the two versions: asking for more than is offered is a protocol error, and
// more than `wanted` could bring events the listeners have no entry for. With 4 wanted, an offer
// of 3 binds 3 and an offer of 6 binds 4.
template <typename T>
T* Bind(wl_registry* r, std::uint32_t name, const wl_interface* interface, std::uint32_t offered,
        std::uint32_t wanted) {
  return static_cast<T*>(wl_registry_bind(r, name, interface, std::min(offered, wanted)));
}

}  // namespace

std::unique_ptr<Connection> Connection::Open() {
  const char* name = std::getenv("WAYLAND_DISPLAY");
  // Without this test libwayland would try its default socket name when the variable is unset.
  if (!name || !*name) return nullptr;
  wl_display* display = wl_display_connect(nullptr);
  if (!display) return nullptr;
  // The connection owns the display from here, so each early return below also disconnects.
  std::unique_ptr<Connection> c(new Connection(display));
  c->registry_ = wl_display_get_registry(display);
  wl_registry_add_listener(c->registry_, &kRegistryListener, c.get());
  // The globals, then what the outputs and the seat tell of themselves, then
  // the outputs' places (asked for once the outputs were known).
  for (int i = 0; i < 3; ++i)
    if (!c->Roundtrip()) return nullptr;
  if (!c->wm_base_ || !c->shm_ || !c->compositor_) return nullptr;
  std::vector<OutputInfo> infos;
  for (const auto& o : c->outputs_) infos.push_back(o->info());
  // CoverOrder gives indices into `infos`, which runs parallel to outputs_. The plain pointers
  // stay good as outputs_ grows, because it holds the outputs by unique_ptr and drops none before
  // the destructor.
  for (std::size_t i : CoverOrder(infos)) c->covered_.push_back(c->outputs_[i].get());
  // Set only now, so that outputs announced during the roundtrips do not run outputs_changed.
  c->opened_ = true;
  c->Watch();
  return c;
}

// Read when the compositor sends, and the requests made sent before the
// loop waits; a connection lost closes every window.
void Connection::Watch() {
  watch_ = std::make_unique<FdWatch>(
      Fd(), [this] { if (!Dispatch()) TellLost(); }, [this] { if (!Flush()) TellLost(); });
}

void Connection::TellLost() {
  // Both callbacks of the watch can find the connection lost; the windows hear of it once.
  if (told_lost_) return;
  told_lost_ = true;
  // A window closed by its listener removes itself from the list.
  const std::vector<Window*> windows = windows_;
  for (Window* w : windows) w->CloseRequest();
}

void Connection::Add(Window* window) { windows_.push_back(window); }

void Connection::Remove(Window* window) { std::erase(windows_, window); }

Connection::~Connection() {
  // The watch goes first, as its callbacks use the display. Every protocol object must go before
  // the disconnect at the end, which frees what they rely on.
  watch_.reset();
  outputs_.clear();
  seat_.reset();
  if (output_manager_) zxdg_output_manager_v1_destroy(output_manager_);
  if (wm_base_) xdg_wm_base_destroy(wm_base_);
  if (shm_) wl_shm_destroy(shm_);
  if (compositor_) wl_compositor_destroy(compositor_);
  if (registry_) wl_registry_destroy(registry_);
  wl_display_disconnect(display_);
}

// The first usable global of a kind is kept and later ones are passed over, except for outputs,
// which are all collected.
void Connection::Global(wl_registry* r, std::uint32_t name, const char* interface, std::uint32_t version) {
  const auto is = [interface](const wl_interface& i) { return std::strcmp(interface, i.name) == 0; };
  if (is(wl_compositor_interface) && !compositor_) {
    // damage_buffer came with version 4.
    if (version >= 4) compositor_ = Bind<wl_compositor>(r, name, &wl_compositor_interface, version, 4);
  } else if (is(wl_shm_interface) && !shm_) {
    shm_ = Bind<wl_shm>(r, name, &wl_shm_interface, version, 1);
  } else if (is(xdg_wm_base_interface) && !wm_base_) {
    wm_base_ = Bind<xdg_wm_base>(r, name, &xdg_wm_base_interface, version, 3);
    xdg_wm_base_add_listener(wm_base_, &kWmBaseListener, this);
  } else if (is(wl_seat_interface) && !seat_) {
    // Version 5 has every event we handle, and the devices' release.
    if (version >= 5) seat_ = std::make_unique<Seat>(Bind<wl_seat>(r, name, &wl_seat_interface, version, 5));
  } else if (is(zxdg_output_manager_v1_interface) && !output_manager_) {
    output_manager_ = Bind<zxdg_output_manager_v1>(r, name, &zxdg_output_manager_v1_interface, version, 3);
    // The manager and the outputs may be announced in either order. Outputs already known are
    // described here; one that comes later is described as it is added, and Describe does nothing
    // while there is no manager.
    for (const auto& o : outputs_) o->Describe(output_manager_);
  } else if (is(wl_output_interface)) {
    outputs_.push_back(std::make_unique<Output>(Bind<wl_output>(r, name, &wl_output_interface, version, 4), name));
    outputs_.back()->Describe(output_manager_);
    if (opened_ && outputs_changed) outputs_changed();
  }
}

void Connection::GlobalRemoved(std::uint32_t name) {
  const auto it = std::find_if(outputs_.begin(), outputs_.end(),
                               [name](const auto& o) { return o->info().global == name; });
  if (it == outputs_.end()) return;
  // The windows on it are told by the saver's end; the object stays until then.
  if (opened_ && outputs_changed) outputs_changed();
}

int Connection::Fd() const { return wl_display_get_fd(display_); }

// A flush that fails with EAGAIN only means that the socket is full: the rest stays queued for a
// later flush, and the result is still true. Any other failure, or an error recorded on the
// display, marks the connection lost.
bool Connection::Check(int result) {
  if (result < 0 && (errno != EAGAIN || wl_display_get_error(display_))) lost_ = true;
  return !lost_;
}

// Blocks when nothing is queued or readable, so the loop calls it once the socket has data.
bool Connection::Dispatch() { return !lost_ && Check(wl_display_dispatch(display_)); }

bool Connection::Flush() {
  if (lost_) return false;
  // Handlers run before the flush, so that requests they make, such as a pong, leave with it.
  return Check(wl_display_dispatch_pending(display_)) && Check(wl_display_flush(display_));
}

void Connection::Send() {
  if (!lost_) Check(wl_display_flush(display_));
}

bool Connection::Roundtrip() { return !lost_ && Check(wl_display_roundtrip(display_)); }

}  // namespace mavu::wayland
