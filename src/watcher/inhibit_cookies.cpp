/*
 * Keeps two maps in step, cookie to owner and owner to cookies, so that a release is checked
 * against its owner and a departing sender's cookies are found without a full scan.
 */
#include "watcher/inhibit_cookies.h"

namespace mavu::watch {

std::optional<std::uint32_t> InhibitCookies::Add(const std::string& sender) {
  if (owner_.size() >= kTotal) return std::nullopt;
  // operator[] leaves no empty set behind: a new sender's set has size 0, passes the limit and
  // receives a cookie below.
  auto& mine = by_sender_[sender];
  if (mine.size() >= kPerSender) return std::nullopt;
  // Cookies count up and skip 0 and those still held, so a released cookie
  // is not handed out again soon.
  while (next_ == 0 || owner_.count(next_) != 0) ++next_;
  const std::uint32_t cookie = next_++;
  owner_[cookie] = sender;
  mine.insert(cookie);
  return cookie;
}

bool InhibitCookies::Remove(const std::string& sender, std::uint32_t cookie) {
  const auto it = owner_.find(cookie);
  if (it == owner_.end() || it->second != sender) return false;
  owner_.erase(it);
  auto mine = by_sender_.find(sender);
  mine->second.erase(cookie);
  if (mine->second.empty()) by_sender_.erase(mine);
  return true;
}

void InhibitCookies::Clear() {
  owner_.clear();
  by_sender_.clear();
}

bool InhibitCookies::DropSender(const std::string& sender) {
  const auto mine = by_sender_.find(sender);
  if (mine == by_sender_.end()) return false;
  for (std::uint32_t cookie : mine->second) owner_.erase(cookie);
  by_sender_.erase(mine);
  return true;
}

}  // namespace mavu::watch
