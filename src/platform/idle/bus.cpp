/*
 * Wraps one sd-bus connection so that a poll() loop can drive it. Each round, the loop takes Fd(),
 * Events() and TimeoutMs(), waits, then calls Process(), which runs the callbacks registered on
 * the connection. NameOwner() and RequestName() instead wait for the bus's answer.
 */
#include "platform/idle/bus.h"

#include <poll.h>
#include <systemd/sd-bus.h>
#include <time.h>

#include <cerrno>

namespace mavu::idle {

std::unique_ptr<Bus> Bus::Session() {
  sd_bus* bus = nullptr;
  if (sd_bus_open_user(&bus) < 0) return nullptr;
  return std::unique_ptr<Bus>(new Bus(bus));
}

std::unique_ptr<Bus> Bus::System() {
  sd_bus* bus = nullptr;
  if (sd_bus_open_system(&bus) < 0) return nullptr;
  return std::unique_ptr<Bus>(new Bus(bus));
}

Bus::~Bus() { sd_bus_flush_close_unref(bus_); }

int Bus::Fd() const { return sd_bus_get_fd(bus_); }

short Bus::Events() const {
  // If the events can't be had, wait for input.
  const int e = sd_bus_get_events(bus_);
  return static_cast<short>(e < 0 ? POLLIN : e);
}

int Bus::TimeoutMs() const {
  std::uint64_t until = 0;
  if (sd_bus_get_timeout(bus_, &until) < 0 || until == UINT64_MAX) return -1;
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  const std::uint64_t now = static_cast<std::uint64_t>(ts.tv_sec) * 1'000'000u +
                            static_cast<std::uint64_t>(ts.tv_nsec) / 1000u;
  if (until <= now) return 0;
  // Rounded up, so poll() doesn't wake just before the deadline and spin: 1500 µs left gives 2 ms.
  const std::uint64_t ms = (until - now + 999) / 1000;
  return ms > 60'000 ? 60'000 : static_cast<int>(ms);
}

bool Bus::Process() {
  for (;;) {
    const int r = sd_bus_process(bus_, nullptr);
    // An interrupted call is no end of the connection; the next round goes on.
    if (r < 0) return r == -EINTR;
    if (r == 0) return sd_bus_is_open(bus_) > 0;
  }
}

Bus::NameResult Bus::RequestName(const std::string& name, bool yield) {
  const std::uint64_t flags = yield ? SD_BUS_NAME_ALLOW_REPLACEMENT : 0;
  const int r = sd_bus_request_name(bus_, name.c_str(), flags);
  // -EALREADY means this connection owns the name already.
  if (r >= 0 || r == -EALREADY) return NameResult::kOurs;
  return r == -EEXIST ? NameResult::kTaken : NameResult::kError;
}

std::string Bus::NameOwner(const std::string& name) {
  sd_bus_message* reply = nullptr;
  sd_bus_error error = SD_BUS_ERROR_NULL;
  std::string owner;
  if (sd_bus_call_method(bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                         "GetNameOwner", &error, &reply, "s", name.c_str()) >= 0) {
    const char* unique = nullptr;
    // `unique` points into the reply, so it is copied before the reply is released.
    if (sd_bus_message_read(reply, "s", &unique) >= 0 && unique) owner = unique;
  }
  sd_bus_error_free(&error);
  sd_bus_message_unref(reply);
  return owner;
}

}  // namespace mavu::idle
