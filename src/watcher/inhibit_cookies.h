// The inhibitors that programs of the session hold through our
// org.freedesktop.ScreenSaver: cookies kept by the bus name of the program
// that asked, so that only it can release them and all of them go when it
// leaves the bus. The bus is open to every program of the session, so a
// program's cookies, and all cookies together, are bounded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>

namespace mavu::watch {

class InhibitCookies {
 public:
  static constexpr std::size_t kPerSender = 32;
  static constexpr std::size_t kTotal = 1024;

  // A new cookie for `sender` (never 0); nullopt when the sender, or the
  // session as a whole, holds as many as it may.
  std::optional<std::uint32_t> Add(const std::string& sender);
  // Releases `cookie` when `sender` holds it; false when it does not (an
  // unknown cookie, or another program's).
  bool Remove(const std::string& sender, std::uint32_t cookie);
  // Drops every cookie of a sender that has left the bus; true when it held any.
  bool DropSender(const std::string& sender);
  // Drops every cookie (the service has been handed to another program).
  void Clear();

  bool Held() const { return !owner_.empty(); }
  std::size_t Count() const { return owner_.size(); }

 private:
  std::map<std::uint32_t, std::string> owner_;
  std::map<std::string, std::set<std::uint32_t>> by_sender_;
  std::uint32_t next_ = 1;
};

}  // namespace mavu::watch
