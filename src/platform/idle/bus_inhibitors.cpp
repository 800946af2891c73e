/*
 * Follows whether a desktop service reports an idle inhibitor, and calls back when that changes.
 * Each Watch function describes its service to a Probe as a method call, a reader for the reply
 * and the signals to match. Start() sends the first call; after that each matching signal sends it
 * again, and OnReply() compares the answer with the last known state. Calls are asynchronous, so
 * the replies and signals are handled while the bus is processed.
 */
#include "platform/idle/bus_inhibitors.h"

#include <systemd/sd-bus.h>

#include <sstream>
#include <string>
#include <vector>

namespace mavu::idle {

namespace {

// One service's inhibitor state: a set of signal matches that each trigger
// an asynchronous re-read, whose reply is turned into "held" by `read`.
class Probe : public InhibitorProbe {
 public:
  using Reader = bool (*)(sd_bus_message* reply);
  // The method call that asks for the state; `signature` decides which of the last three fields
  // are sent. The strings are kept as pointers and must outlive the probe, as literals do.
  struct Query {
    const char* service;
    const char* path;
    const char* interface;
    const char* method;
    const char* signature;  // "", "ss" (text, text) or "u" (number)
    const char* text1;
    const char* text2;
    std::uint32_t number;
  };

  Probe(Bus& bus, Query query, Reader read, HeldChanged changed)
      : bus_(bus), query_(query), read_(read), changed_(std::move(changed)) {}
  // Releasing the slots cancels the outstanding call and the matches, whose callbacks hold a bare
  // pointer to this probe.
  ~Probe() override {
    sd_bus_slot_unref(pending_);
    for (sd_bus_slot* s : matches_) sd_bus_slot_unref(s);
  }

  // Re-reads on each signal `member` of `interface` from the service.
  bool Watch(const char* interface, const char* member, const char* arg0 = nullptr) {
    std::string rule = std::string("type='signal',interface='") + interface + "',member='" + member + "'";
    if (arg0) rule += std::string(",arg0='") + arg0 + "'";
    sd_bus_slot* slot = nullptr;
    if (sd_bus_add_match(bus_.get(), &slot, rule.c_str(), OnSignal, this) < 0) return false;
    matches_.push_back(slot);
    return true;
  }

  void Read() {
    // Drops a call still under way, so an older reply can't arrive after a newer one and overwrite
    // its state. With two signals in a row, just the second call is answered.
    sd_bus_slot_unref(pending_);
    pending_ = nullptr;
    sd_bus_message* call = nullptr;
    if (sd_bus_message_new_method_call(bus_.get(), &call, query_.service, query_.path, query_.interface,
                                       query_.method) < 0)
      return;
    const std::string signature = query_.signature;
    // An empty signature appends nothing and leaves r at 0, so the call is sent without arguments.
    int r = 0;
    if (signature == "ss")
      r = sd_bus_message_append(call, "ss", query_.text1, query_.text2);
    else if (signature == "u")
      r = sd_bus_message_append(call, "u", query_.number);
    // The last 0 selects sd-bus's default timeout. A timeout also reaches OnReply() as an error,
    // and so counts as not held.
    if (r >= 0) sd_bus_call_async(bus_.get(), &pending_, call, OnReply, this, 0);
    sd_bus_message_unref(call);
  }

 private:
  static int OnSignal(sd_bus_message*, void* data, sd_bus_error*) {
    static_cast<Probe*>(data)->Read();
    // 0 lets other handlers see the message as well.
    return 0;
  }
  static int OnReply(sd_bus_message* reply, void* data, sd_bus_error*) {
    auto* self = static_cast<Probe*>(data);
    // No service, or an error: nothing is held there.
    const bool held = !sd_bus_message_is_method_error(reply, nullptr) && self->read_(reply);
    // Just changes are passed on. As held_ starts false, a first reply of "not held" calls nobody.
    if (held != self->held_) {
      self->held_ = held;
      self->changed_(held);
    }
    return 0;
  }

  Bus& bus_;
  Query query_;
  Reader read_;
  HeldChanged changed_;
  bool held_ = false;
  sd_bus_slot* pending_ = nullptr;
  std::vector<sd_bus_slot*> matches_;
};

bool ReadBool(sd_bus_message* reply) {
  // sd-bus stores a D-Bus boolean as an int, so a C++ bool here would be overwritten past its end.
  int b = 0;
  return sd_bus_message_read(reply, "b", &b) >= 0 && b != 0;
}

// BlockInhibited is a colon-separated list: "shutdown:sleep:idle".
bool ReadIdleBlock(sd_bus_message* reply) {
  const char* what = nullptr;
  // Properties.Get wraps the value in a variant; one that holds no string counts as no block.
  if (sd_bus_message_read(reply, "v", "s", &what) < 0 || !what) return false;
  std::stringstream list(what);
  // Whole items are compared: "sleep:idle" gives "sleep", then "idle" and a match, while an item
  // that merely contains the word does not count. An empty list gives no items and so false.
  for (std::string item; std::getline(list, item, ':');)
    if (item == "idle") return true;
  return false;
}

// Gives null if a match could not be added; the probe is then destroyed along with the matches it
// did get. The first read comes after the matches are in place, so a change between the two is
// still signalled.
std::unique_ptr<InhibitorProbe> Start(std::unique_ptr<Probe> probe, bool watching) {
  if (!watching) return nullptr;
  probe->Read();
  return probe;
}

}  // namespace

std::unique_ptr<InhibitorProbe> WatchLogindIdleBlock(Bus& system_bus, HeldChanged changed) {
  auto p = std::make_unique<Probe>(system_bus,
                                   Probe::Query{"org.freedesktop.login1", "/org/freedesktop/login1",
                                                "org.freedesktop.DBus.Properties", "Get", "ss",
                                                "org.freedesktop.login1.Manager", "BlockInhibited", 0},
                                   ReadIdleBlock, std::move(changed));
  // The signal's first argument names the interface whose properties changed; matching it spares a
  // re-read for changes on logind's other interfaces.
  const bool ok = p->Watch("org.freedesktop.DBus.Properties", "PropertiesChanged", "org.freedesktop.login1.Manager");
  return Start(std::move(p), ok);
}

std::unique_ptr<InhibitorProbe> WatchPowerDevil(Bus& session_bus, HeldChanged changed) {
  auto p = std::make_unique<Probe>(session_bus,
                                   Probe::Query{"org.freedesktop.PowerManagement",
                                                "/org/freedesktop/PowerManagement/Inhibit",
                                                "org.freedesktop.PowerManagement.Inhibit", "HasInhibit", "", nullptr,
                                                nullptr, 0},
                                   ReadBool, std::move(changed));
  const bool ok = p->Watch("org.freedesktop.PowerManagement.Inhibit", "HasInhibitChanged");
  return Start(std::move(p), ok);
}

std::unique_ptr<InhibitorProbe> WatchGnomeSession(Bus& session_bus, HeldChanged changed) {
  // 8: the session manager's "idle" action.
  auto p = std::make_unique<Probe>(session_bus,
                                   Probe::Query{"org.gnome.SessionManager", "/org/gnome/SessionManager",
                                                "org.gnome.SessionManager", "IsInhibited", "u", nullptr, nullptr, 8},
                                   ReadBool, std::move(changed));
  // Both signals are required: with one missing, the state would go stale when an inhibitor came
  // or went.
  const bool ok = p->Watch("org.gnome.SessionManager", "InhibitorAdded") &&
                  p->Watch("org.gnome.SessionManager", "InhibitorRemoved");
  return Start(std::move(p), ok);
}

}  // namespace mavu::idle
