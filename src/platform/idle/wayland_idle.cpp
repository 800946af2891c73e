/*
 * Listens to a Wayland compositor's idle notifications and passes them on as idle() and active().
 * OpenWaylandIdle connects, and Open collects the globals through OnGlobal, then asks for a
 * notification from one of two protocols. Afterwards the poll loop drives it: Prepare readies the
 * connection for reading and gives its descriptor, and Dispatch reads and runs the listeners.
 * Every Prepare must be followed by one Dispatch, which either reads or cancels the read that
 * Prepare announced.
 */
#include "platform/idle/wayland_idle.h"

#include <poll.h>
#include <wayland-client.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "ext-idle-notify-v1-client-protocol.h"
#include "idle-client-protocol.h"

namespace mavu::idle {

namespace {

class WaylandIdle : public IdleSource {
 public:
  WaylandIdle(wl_display* display, IdleEvents events) : display_(display), events_(std::move(events)) {}
  // Objects made from others go first, and the connection last, since each destroy call still
  // needs it.
  ~WaylandIdle() override {
    if (ext_notification_) ext_idle_notification_v1_destroy(ext_notification_);
    if (kde_timeout_) org_kde_kwin_idle_timeout_release(kde_timeout_);
    if (ext_notifier_) ext_idle_notifier_v1_destroy(ext_notifier_);
    if (kde_idle_) org_kde_kwin_idle_destroy(kde_idle_);
    if (seat_) wl_seat_destroy(seat_);
    if (registry_) wl_registry_destroy(registry_);
    wl_display_disconnect(display_);
  }

  bool Open(std::uint32_t threshold_ms) {
    registry_ = wl_display_get_registry(display_);
    wl_registry_add_listener(registry_, &kRegistryListener, this);
    // The roundtrip waits until the compositor has announced its globals. They come in no fixed
    // order, so nothing is requested from OnGlobal itself: the seat may follow the notifier.
    if (wl_display_roundtrip(display_) < 0 || !seat_) return false;
    if (ext_notifier_) {
      // The two protocols take the seat and the timeout in opposite order.
      ext_notification_ = ext_idle_notifier_v1_get_idle_notification(ext_notifier_, threshold_ms, seat_);
      ext_idle_notification_v1_add_listener(ext_notification_, &kExtListener, this);
      name_ = "ext_idle_notifier_v1";
    } else if (kde_idle_) {
      kde_timeout_ = org_kde_kwin_idle_get_idle_timeout(kde_idle_, seat_, threshold_ms);
      org_kde_kwin_idle_timeout_add_listener(kde_timeout_, &kKdeListener, this);
      name_ = "org_kde_kwin_idle";
    } else {
      return false;
    }
    // EAGAIN means the socket is full; what remains is sent by the flush in Prepare.
    return wl_display_flush(display_) >= 0 || errno == EAGAIN;
  }

  const char* Name() const override { return name_; }

  int Prepare() override {
    while (wl_display_prepare_read(display_) != 0) wl_display_dispatch_pending(display_);
    // The loop above has emptied the event queue, as libwayland requires before a read. Requests
    // must leave before the caller polls, or it could wait for an answer to something never sent.
    wl_display_flush(display_);
    return wl_display_get_fd(display_);
  }

  bool Dispatch(short revents) override {
    if (revents & (POLLIN | POLLHUP | POLLERR)) {
      // This ends the announced read even when it fails, so no cancel is needed on that path.
      if (wl_display_read_events(display_) < 0) return false;
    } else {
      wl_display_cancel_read(display_);
    }
    return wl_display_dispatch_pending(display_) >= 0;
  }

 private:
  static void OnGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                       std::uint32_t) {
    auto* self = static_cast<WaylandIdle*>(data);
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && !self->seat_)
      self->seat_ = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    else if (std::strcmp(interface, ext_idle_notifier_v1_interface.name) == 0)
      self->ext_notifier_ =
          static_cast<ext_idle_notifier_v1*>(wl_registry_bind(registry, name, &ext_idle_notifier_v1_interface, 1));
    else if (std::strcmp(interface, org_kde_kwin_idle_interface.name) == 0)
      self->kde_idle_ =
          static_cast<org_kde_kwin_idle*>(wl_registry_bind(registry, name, &org_kde_kwin_idle_interface, 1));
  }
  static void OnGlobalRemove(void*, wl_registry*, std::uint32_t) {}
  // The auto* parameter lets one function serve both protocols' listener types, whose events come
  // in the same order: idle, then resumed.
  static void OnIdle(void* data, auto*) { static_cast<WaylandIdle*>(data)->events_.idle(); }
  static void OnResumed(void* data, auto*) { static_cast<WaylandIdle*>(data)->events_.active(); }

  // libwayland keeps the pointer to a listener, not a copy, so these tables are static.
  static constexpr wl_registry_listener kRegistryListener = {OnGlobal, OnGlobalRemove};
  static constexpr ext_idle_notification_v1_listener kExtListener = {OnIdle, OnResumed};
  static constexpr org_kde_kwin_idle_timeout_listener kKdeListener = {OnIdle, OnResumed};

  wl_display* display_;
  IdleEvents events_;
  const char* name_ = "";
  wl_registry* registry_ = nullptr;
  wl_seat* seat_ = nullptr;
  ext_idle_notifier_v1* ext_notifier_ = nullptr;
  org_kde_kwin_idle* kde_idle_ = nullptr;
  ext_idle_notification_v1* ext_notification_ = nullptr;
  org_kde_kwin_idle_timeout* kde_timeout_ = nullptr;
};

}  // namespace

std::unique_ptr<IdleSource> OpenWaylandIdle(std::uint32_t threshold_ms, IdleEvents events) {
  // Without WAYLAND_DISPLAY libwayland would try "wayland-0", which on an
  // X11 session may be some other compositor.
  const char* name = std::getenv("WAYLAND_DISPLAY");
  if (!name || !*name) return nullptr;
  wl_display* display = wl_display_connect(nullptr);
  if (!display) return nullptr;
  // The source now owns the connection and closes it if Open fails.
  auto source = std::make_unique<WaylandIdle>(display, std::move(events));
  if (!source->Open(threshold_ms)) return nullptr;
  return source;
}

}  // namespace mavu::idle
