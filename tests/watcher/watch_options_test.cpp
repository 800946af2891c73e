// --watch [SECONDS]: the default, and what SECONDS may be.
#include "watcher/watch_options.h"

#include <gtest/gtest.h>

namespace mavu::watch {
namespace {

TEST(WatchOptionsTest, DefaultIsTenMinutes) {
  const auto o = ParseWatchOptions(nullptr);
  EXPECT_EQ(o.seconds, 600u);
  EXPECT_TRUE(o.error.empty());
}

TEST(WatchOptionsTest, SecondsAreAWholeNumberInRange) {
  // Zero is itself refused, so it can mark the error rows. 32767 is the largest value taken and
  // 32768 the first refused; the long row of nines exceeds even 64 bits, so the parser has to
  // notice overflow.
  struct Case {
    const char* text;
    std::uint32_t seconds;  // 0: an error
  } cases[] = {{"1", 1},   {"300", 300}, {"32767", 32767}, {"0", 0},   {"-5", 0},     {"32768", 0},
               {"abc", 0}, {"", 0},      {"5s", 0},        {" 5", 0},  {"+5", 0},     {"1.5", 0},
               {"0x10", 0}, {"99999999999999999999", 0}};
  for (const auto& c : cases) {
    const std::string text = c.text;
    const auto o = ParseWatchOptions(&text);
    if (c.seconds) {
      EXPECT_EQ(o.seconds, c.seconds) << text;
      EXPECT_TRUE(o.error.empty()) << text;
    } else {
      // Only the message is checked: what `seconds` holds after an error is left open.
      EXPECT_FALSE(o.error.empty()) << text;
    }
  }
}

}  // namespace
}  // namespace mavu::watch
