// The frame timer's first tick can come sooner than a whole interval.
#include <gtest/gtest.h>

#include <FL/Fl.H>

#include <chrono>

#include "platform/runtime/timer.h"

namespace mavu {
namespace {

using namespace std::chrono_literals;

// With a minute's interval, a first tick after 0 ms comes long before the
// half minute this waits; the timer then keeps its interval.
TEST(TimerTest, StartAfterBringsTheFirstTickForward) {
  Timer timer("Timer1");
  timer.SetInterval(60000);
  int ticks = 0;
  timer.OnTimer = [&] { ++ticks; };
  timer.StartAfter(0);
  EXPECT_TRUE(timer.Armed());
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (ticks == 0 && std::chrono::steady_clock::now() < deadline) Fl::wait(1.0);
  EXPECT_EQ(ticks, 1);
  EXPECT_EQ(timer.Interval(), 60000);
  EXPECT_TRUE(timer.Armed());
  timer.SetEnabled(false);
  EXPECT_FALSE(timer.Armed());
}

}  // namespace
}  // namespace mavu
