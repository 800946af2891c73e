// The cookies of our org.freedesktop.ScreenSaver: kept by sender, released
// only by their holder, dropped when the holder leaves, and bounded.
#include "watcher/inhibit_cookies.h"

#include <gtest/gtest.h>

#include <set>

namespace mavu::watch {
namespace {

TEST(InhibitCookiesTest, OnlyTheHolderReleasesItsCookie) {
  InhibitCookies c;
  const auto a = c.Add(":1.10"), b = c.Add(":1.11");
  ASSERT_TRUE(a && b);
  EXPECT_NE(*a, *b);
  EXPECT_FALSE(c.Remove(":1.11", *a));  // another program's cookie
  EXPECT_FALSE(c.Remove(":1.10", 0));
  EXPECT_FALSE(c.Remove(":1.10", 12345));
  EXPECT_TRUE(c.Remove(":1.10", *a));
  EXPECT_FALSE(c.Remove(":1.10", *a));  // only once
  EXPECT_TRUE(c.Held());
  EXPECT_TRUE(c.Remove(":1.11", *b));
  EXPECT_FALSE(c.Held());
}

TEST(InhibitCookiesTest, ASenderThatLeavesTakesAllItsCookies) {
  InhibitCookies c;
  c.Add(":1.10");
  c.Add(":1.10");
  const auto other = c.Add(":1.12");
  EXPECT_FALSE(c.DropSender(":1.11"));
  EXPECT_TRUE(c.DropSender(":1.10"));
  EXPECT_EQ(c.Count(), 1u);
  EXPECT_TRUE(c.Remove(":1.12", *other));
  EXPECT_FALSE(c.Held());
  c.Add(":1.13");
  c.Clear();
  EXPECT_FALSE(c.Held());
  EXPECT_TRUE(c.Add(":1.13"));
}

TEST(InhibitCookiesTest, EachSenderAndTheSessionAreBounded) {
  InhibitCookies c;
  std::set<std::uint32_t> seen;
  for (std::size_t i = 0; i < InhibitCookies::kPerSender; ++i) {
    const auto k = c.Add(":1.10");
    ASSERT_TRUE(k);
    EXPECT_NE(*k, 0u);
    EXPECT_TRUE(seen.insert(*k).second);
  }
  EXPECT_FALSE(c.Add(":1.10"));
  // Releasing one makes room for one.
  EXPECT_TRUE(c.Remove(":1.10", *seen.begin()));
  EXPECT_TRUE(c.Add(":1.10"));
  // Many senders together stop at the session's bound.
  for (int sender = 0; sender < 1000; ++sender)
    for (std::size_t i = 0; i < InhibitCookies::kPerSender; ++i) c.Add(":2." + std::to_string(sender));
  EXPECT_EQ(c.Count(), InhibitCookies::kTotal);
  EXPECT_FALSE(c.Add(":3.1"));
}

}  // namespace
}  // namespace mavu::watch
