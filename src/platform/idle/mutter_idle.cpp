/*
 * Turns signals from GNOME's idle monitor into idle() and active() calls. OpenMutterIdle looks up
 * who owns the monitor's name, and Open subscribes to that owner's signals before it asks for the
 * idle watch. After that the work happens in two bus callbacks: OnFired moves between the idle and
 * active states, and OnOwnerChanged sets lost_, which Dispatch and Ended report. The callbacks
 * receive a raw pointer to the object, so it must stay at one address while its slots live, and
 * the bus must outlive it.
 */
#include "platform/idle/mutter_idle.h"

#include <systemd/sd-bus.h>

#include <optional>
#include <string>

namespace mavu::idle {

namespace {

constexpr const char* kMonitorService = "org.gnome.Mutter.IdleMonitor";
constexpr const char* kMonitorPath = "/org/gnome/Mutter/IdleMonitor/Core";
constexpr const char* kMonitorInterface = "org.gnome.Mutter.IdleMonitor";

class MutterIdle : public IdleSource {
 public:
  MutterIdle(Bus& bus, std::string owner, IdleEvents events)
      : bus_(bus), owner_(std::move(owner)), events_(std::move(events)) {}
  ~MutterIdle() override {
    sd_bus_slot_unref(fired_);
    sd_bus_slot_unref(gone_);
  }

  bool Open(std::uint32_t threshold_ms) {
    // Only the monitor's owner may fire our watches: the signal's sender is
    // matched against its unique name.
    if (sd_bus_match_signal(bus_.get(), &fired_, owner_.c_str(), kMonitorPath, kMonitorInterface, "WatchFired", OnFired,
                            this) < 0)
      return false;
    const std::string gone = "type='signal',sender='org.freedesktop.DBus',interface='org.freedesktop.DBus',"
                             "member='NameOwnerChanged',arg0='" + owner_ + "'";
    if (sd_bus_add_match(bus_.get(), &gone_, gone.c_str(), OnOwnerChanged, this) < 0) return false;
    // Both matches are in place before this call. A WatchFired that arrives while the call waits
    // for its reply is queued by sd-bus, so OnFired runs later with idle_watch_ already set.
    idle_watch_ = AddWatch("AddIdleWatch", threshold_ms);
    return idle_watch_.has_value();
  }

  const char* Name() const override { return kMonitorService; }
  int Prepare() override { return -1; }
  bool Dispatch(short) override { return !lost_; }
  bool Ended() const override { return lost_; }

 private:
  std::optional<std::uint32_t> AddWatch(const char* method, std::optional<std::uint64_t> ms = std::nullopt) {
    sd_bus_message* reply = nullptr;
    sd_bus_error error = SD_BUS_ERROR_NULL;
    // For "t" sd-bus takes a 64-bit variadic argument, so ms is held as 64 bits although the
    // threshold has 32.
    const int r = ms ? sd_bus_call_method(bus_.get(), kMonitorService, kMonitorPath, kMonitorInterface, method, &error, &reply, "t", *ms)
                     : sd_bus_call_method(bus_.get(), kMonitorService, kMonitorPath, kMonitorInterface, method, &error, &reply, "");
    std::uint32_t id = 0;
    const bool ok = r >= 0 && sd_bus_message_read(reply, "u", &id) >= 0;
    sd_bus_error_free(&error);
    sd_bus_message_unref(reply);
    return ok ? std::optional<std::uint32_t>(id) : std::nullopt;
  }

  static int OnFired(sd_bus_message* m, void* data, sd_bus_error*) {
    auto* self = static_cast<MutterIdle*>(data);
    std::uint32_t id = 0;
    if (sd_bus_message_read(m, "u", &id) < 0) return 0;
    // Say the idle watch is 7. Its firing sets idle_ and adds an active watch, say 8; the firing
    // of 8 clears both, and the next 7 starts a new spell. A repeated 7 while idle_ is set matches
    // neither branch, so idle() is not called twice in a spell.
    if (id == self->idle_watch_ && !self->idle_) {
      self->idle_ = true;
      // One-shot: added anew for each idle spell.
      self->active_watch_ = self->AddWatch("AddUserActiveWatch");
      self->events_.idle();
    } else if (self->active_watch_ && id == *self->active_watch_) {
      self->active_watch_.reset();
      self->idle_ = false;
      self->events_.active();
    }
    return 0;
  }

  // The monitor's owner has left: the desktop session is over.
  static int OnOwnerChanged(sd_bus_message* m, void* data, sd_bus_error*) {
    auto* self = static_cast<MutterIdle*>(data);
    const char *name = nullptr, *before = nullptr, *after = nullptr;
    if (sd_bus_message_read(m, "sss", &name, &before, &after) >= 0 && name && self->owner_ == name &&
        after && !*after)
      self->lost_ = true;
    return 0;
  }

  Bus& bus_;
  const std::string owner_;
  IdleEvents events_;
  sd_bus_slot* fired_ = nullptr;
  sd_bus_slot* gone_ = nullptr;
  std::optional<std::uint32_t> idle_watch_, active_watch_;
  bool idle_ = false;
  bool lost_ = false;
};

}  // namespace

std::unique_ptr<IdleSource> OpenMutterIdle(Bus& bus, std::uint32_t threshold_ms, IdleEvents events) {
  const std::string owner = bus.NameOwner(kMonitorService);
  if (owner.empty()) return nullptr;
  // From here the unique_ptr owns the source, so when Open fails halfway the destructor releases
  // the slots it had already filled.
  auto source = std::make_unique<MutterIdle>(bus, owner, std::move(events));
  if (!source->Open(threshold_ms)) return nullptr;
  return source;
}

}  // namespace mavu::idle
