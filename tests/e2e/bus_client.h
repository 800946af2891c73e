// A test's own connection to a D-Bus bus, through sd-bus: calls with simple
// arguments, and the connection's end, which the bus tells every program
// watching the caller's name.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

struct sd_bus;

namespace mavu::e2e {

class BusClient {
 public:
  // Connects to the bus at `address` ("unix:path=..."); throws when it cannot.
  explicit BusClient(const std::string& address);
  ~BusClient();
  BusClient(const BusClient&) = delete;
  BusClient& operator=(const BusClient&) = delete;

  // The connection's unique name (":1.23").
  std::string UniqueName() const;
  // Whether some program owns the well-known `name`.
  bool NameHasOwner(const std::string& name);

  // A method call whose arguments are given in sd-bus's signature form. The
  // reply's first value for "u", "b", "t", "o" and "s" replies; an error
  // name (e.g. "org.freedesktop.DBus.Error.InvalidArgs") in `error`.
  struct Reply {
    std::string error;
    std::uint64_t number = 0;  // "u", "t", "b"
    std::string text;          // "s", "o"
    bool ok() const { return error.empty(); }
  };
  Reply Call(const std::string& dest, const std::string& path, const std::string& interface,
             const std::string& method, const char* signature = nullptr, ...);

  // org.freedesktop.ScreenSaver on `path`: Inhibit's cookie, or nullopt.
  std::optional<std::uint32_t> Inhibit(const std::string& path = "/org/freedesktop/ScreenSaver");
  bool UnInhibit(std::uint32_t cookie, const std::string& path = "/org/freedesktop/ScreenSaver");

  sd_bus* bus() const { return bus_; }

 private:
  sd_bus* bus_ = nullptr;
};

}  // namespace mavu::e2e
