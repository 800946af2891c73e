/*
 * Gives a test its own blocking connection to a D-Bus bus. Requests go through Call(), which
 * builds the message from a signature and its arguments, waits for the answer and turns it into a
 * Reply. Failures after connecting come back as text in Reply::error, while a failed connection
 * throws from the constructor.
 */
#include "e2e/bus_client.h"

#include <systemd/sd-bus.h>

#include <cstdarg>
#include <cstring>
#include <stdexcept>

namespace mavu::e2e {

BusClient::BusClient(const std::string& address) {
  int r = sd_bus_new(&bus_);
  if (r >= 0) r = sd_bus_set_address(bus_, address.c_str());
  // Makes sd_bus_start() say Hello to the bus, without which the connection gets no unique name.
  if (r >= 0) r = sd_bus_set_bus_client(bus_, 1);
  if (r >= 0) r = sd_bus_start(bus_);
  if (r < 0) {
    // The destructor does not run when the constructor throws, so the bus is released here.
    sd_bus_unref(bus_);
    bus_ = nullptr;
    throw std::runtime_error("cannot connect to " + address + ": " + std::strerror(-r));
  }
}

BusClient::~BusClient() { sd_bus_flush_close_unref(bus_); }

std::string BusClient::UniqueName() const {
  const char* name = nullptr;
  sd_bus_get_unique_name(bus_, &name);
  return name ? name : "";
}

bool BusClient::NameHasOwner(const std::string& name) {
  return Call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner", "s",
              name.c_str())
             .number != 0;
}

namespace {

BusClient::Reply ReadReply(sd_bus_message* m) {
  BusClient::Reply out;
  char type = 0;
  const char* contents = nullptr;
  if (sd_bus_message_peek_type(m, &type, &contents) <= 0) return out;
  if (type == 'u') {
    std::uint32_t v = 0;
    sd_bus_message_read_basic(m, type, &v);
    out.number = v;
  } else if (type == 'b') {
    // sd-bus writes a boolean as an int; a C++ bool would be too small for it.
    int v = 0;
    sd_bus_message_read_basic(m, type, &v);
    out.number = v != 0;
  } else if (type == 't') {
    std::uint64_t v = 0;
    sd_bus_message_read_basic(m, type, &v);
    out.number = v;
  } else if (type == 's' || type == 'o') {
    const char* v = nullptr;
    sd_bus_message_read_basic(m, type, &v);
    // The string belongs to the message, which Call() releases, so it is copied.
    out.text = v ? v : "";
  }
  return out;
}

}  // namespace

BusClient::Reply BusClient::Call(const std::string& dest, const std::string& path,
                                 const std::string& interface, const std::string& method,
                                 const char* signature, ...) {
  sd_bus_message* call = nullptr;
  sd_bus_message* reply = nullptr;
  sd_bus_error error = SD_BUS_ERROR_NULL;
  Reply out;
  int r = sd_bus_message_new_method_call(bus_, &call, dest.c_str(), path.c_str(), interface.c_str(),
                                         method.c_str());
  if (r >= 0 && signature) {
    va_list ap;
    va_start(ap, signature);
    r = sd_bus_message_appendv(call, signature, ap);
    va_end(ap);
  }
  // The timeout is in microseconds: 10 seconds.
  if (r >= 0) r = sd_bus_call(bus_, call, 10'000'000, &error, &reply);
  // A step that fails locally may set no D-Bus error name; the errno text then keeps ok() false.
  if (r < 0)
    out.error = error.name ? error.name : std::string("errno: ") + std::strerror(-r);
  else
    out = ReadReply(reply);
  sd_bus_error_free(&error);
  sd_bus_message_unref(call);
  sd_bus_message_unref(reply);
  return out;
}

std::optional<std::uint32_t> BusClient::Inhibit(const std::string& path) {
  const Reply r = Call("org.freedesktop.ScreenSaver", path, "org.freedesktop.ScreenSaver", "Inhibit", "ss",
                       "test player", "playing a film");
  if (!r.ok()) return std::nullopt;
  return static_cast<std::uint32_t>(r.number);
}

bool BusClient::UnInhibit(std::uint32_t cookie, const std::string& path) {
  return Call("org.freedesktop.ScreenSaver", path, "org.freedesktop.ScreenSaver", "UnInhibit", "u", cookie)
      .ok();
}

}  // namespace mavu::e2e
