/*
 * Answers screen-saver calls from other programs by passing them to the callbacks in
 * ScreenSaverCalls. ServeScreenSaver checks that the name is free, then Open registers the
 * objects, the two signal matches and finally the name. Each method handler reads its arguments,
 * takes the caller's bus name from the message, asks a callback and replies. No inhibitors are
 * stored here: the owner of the callbacks keeps them, and sender_left and name_lost tell it when
 * to drop them. The slots carry a raw pointer to the Service, so the destructor releases them.
 */
#include "platform/idle/screensaver_service.h"

#include <systemd/sd-bus.h>

#include <string>

namespace mavu::idle {

namespace {

constexpr const char* kServiceName = "org.freedesktop.ScreenSaver";
constexpr const char* kServiceInterface = "org.freedesktop.ScreenSaver";

class Service : public ScreenSaverService {
 public:
  explicit Service(ScreenSaverCalls calls) : calls_(std::move(calls)) {}
  ~Service() override {
    for (sd_bus_slot* slot : {objects_[0], objects_[1], left_, lost_}) sd_bus_slot_unref(slot);
  }

  // The name is requested last, so the objects already answer when the first caller finds it. On
  // failure the slots filled so far are released by the destructor.
  bool Open(Bus& bus) {
    for (int i = 0; i < 2; ++i)
      if (sd_bus_add_object_vtable(bus.get(), &objects_[i], i == 0 ? "/org/freedesktop/ScreenSaver" : "/ScreenSaver",
                                   kServiceInterface, kVtable, this) < 0)
        return false;
    // Programs that leave the bus: their unique names lose their owner.
    if (sd_bus_add_match(bus.get(), &left_,
                         "type='signal',sender='org.freedesktop.DBus',interface='org.freedesktop.DBus',"
                         "member='NameOwnerChanged',arg2=''",
                         OnNameOwnerChanged, this) < 0)
      return false;
    if (sd_bus_add_match(bus.get(), &lost_,
                         "type='signal',sender='org.freedesktop.DBus',interface='org.freedesktop.DBus',"
                         "member='NameLost',arg0='org.freedesktop.ScreenSaver'",
                         OnNameLost, this) < 0)
      return false;
    return bus.RequestName(kServiceName, true) == Bus::NameResult::kOurs;
  }

 private:
  static Service* Self(void* data) { return static_cast<Service*>(data); }

  // A negative return makes sd-bus send the caller an error reply. The application and reason
  // strings are read from the message but not passed on; the inhibitor is tied to the sender
  // alone.
  static int OnInhibit(sd_bus_message* m, void* data, sd_bus_error* error) {
    const char *application = nullptr, *reason = nullptr;
    const int r = sd_bus_message_read(m, "ss", &application, &reason);
    if (r < 0) return r;
    const char* sender = sd_bus_message_get_sender(m);
    if (!sender) return sd_bus_error_set(error, SD_BUS_ERROR_ACCESS_DENIED, "Callers must have a bus name");
    const auto cookie = Self(data)->calls_.inhibit(sender);
    if (!cookie)
      return sd_bus_error_set(error, SD_BUS_ERROR_LIMITS_EXCEEDED, "This program holds too many inhibitors");
    return sd_bus_reply_method_return(m, "u", *cookie);
  }

  static int OnUnInhibit(sd_bus_message* m, void* data, sd_bus_error* error) {
    std::uint32_t cookie = 0;
    const int r = sd_bus_message_read(m, "u", &cookie);
    if (r < 0) return r;
    const char* sender = sd_bus_message_get_sender(m);
    // The sender goes along with the cookie, so a number that belongs to another program gets the
    // same error as one that does not exist.
    if (!sender || !Self(data)->calls_.uninhibit(sender, cookie))
      return sd_bus_error_set(error, SD_BUS_ERROR_INVALID_ARGS, "No such inhibitor of this program");
    return sd_bus_reply_method_return(m, "");
  }

  static int OnGetActive(sd_bus_message* m, void* data, sd_bus_error*) {
    return sd_bus_reply_method_return(m, "b", Self(data)->calls_.active() ? 1 : 0);
  }

  static int OnSimulate(sd_bus_message* m, void* data, sd_bus_error*) {
    Self(data)->calls_.simulate_activity();
    return sd_bus_reply_method_return(m, "");
  }

  static int OnNameOwnerChanged(sd_bus_message* m, void* data, sd_bus_error*) {
    const char *name = nullptr, *before = nullptr, *after = nullptr;
    // Only the bus itself sends this signal with authority.
    const char* sender = sd_bus_message_get_sender(m);
    if (!sender || std::string(sender) != "org.freedesktop.DBus") return 0;
    // The match on an empty new owner also lets through well-known names that are given up, and
    // the ':' test drops those. When :1.42 disconnects, the signal carries ":1.42", ":1.42" and
    // "", and sender_left gets ":1.42".
    if (sd_bus_message_read(m, "sss", &name, &before, &after) < 0 || !name || name[0] != ':') return 0;
    if (after && !*after) Self(data)->calls_.sender_left(name);
    return 0;
  }

  static int OnNameLost(sd_bus_message* m, void* data, sd_bus_error*) {
    const char* sender = sd_bus_message_get_sender(m);
    if (sender && std::string(sender) == "org.freedesktop.DBus") Self(data)->calls_.name_lost();
    return 0;
  }

  static const sd_bus_vtable kVtable[];

  ScreenSaverCalls calls_;
  sd_bus_slot* objects_[2] = {nullptr, nullptr};
  sd_bus_slot* left_ = nullptr;
  sd_bus_slot* lost_ = nullptr;
};

// sd-bus compares a call's signature with the one listed here before it runs the handler. The
// types in each reply must agree with the third column.
const sd_bus_vtable Service::kVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("Inhibit", "ss", "u", OnInhibit, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("UnInhibit", "u", "", OnUnInhibit, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GetActive", "", "b", OnGetActive, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("SimulateUserActivity", "", "", OnSimulate, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_VTABLE_END};

}  // namespace

std::unique_ptr<ScreenSaverService> ServeScreenSaver(Bus& bus, ScreenSaverCalls calls) {
  // Another program may still take the name after this check; RequestName in Open then gives
  // something other than kOurs, and the result is null as well.
  if (!bus.NameOwner(kServiceName).empty()) return nullptr;
  auto service = std::make_unique<Service>(std::move(calls));
  if (!service->Open(bus)) return nullptr;
  return service;
}

}  // namespace mavu::idle
