// A connection to a D-Bus bus through sd-bus, made to sit in a poll() loop
// beside other connections: one file descriptor, the events to wait for,
// and the time by which it must be processed again.
#pragma once

#include <memory>
#include <string>

struct sd_bus;

namespace mavu::idle {

class Bus {
 public:
  // The session bus (DBUS_SESSION_BUS_ADDRESS, else the user's bus in
  // XDG_RUNTIME_DIR) and the system bus; null when there is none.
  static std::unique_ptr<Bus> Session();
  static std::unique_ptr<Bus> System();
  ~Bus();
  Bus(const Bus&) = delete;
  Bus& operator=(const Bus&) = delete;

  sd_bus* get() const { return bus_; }

  // For poll(): the descriptor, the events to wait for, and the
  // milliseconds until Process() must run again (-1: no such time).
  int Fd() const;
  short Events() const;
  int TimeoutMs() const;
  // Handles everything that has arrived; false once the connection has ended.
  bool Process();

  enum class NameResult { kOurs, kTaken, kError };
  // Asks for a well-known name without waiting in line for it. With
  // `yield`, a program that asks to replace us gets it.
  NameResult RequestName(const std::string& name, bool yield);
  // Whether some program owns `name` now, and its unique name ("" when none).
  std::string NameOwner(const std::string& name);

 private:
  explicit Bus(sd_bus* bus) : bus_(bus) {}
  sd_bus* bus_;
};

}  // namespace mavu::idle
