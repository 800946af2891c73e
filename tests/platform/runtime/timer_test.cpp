// The frame timer's first tick can come sooner than a whole interval.
#include <gtest/gtest.h>

#include <FL/Fl.H>

#include <chrono>

#include "platform/runtime/timer.h"

namespace mavu {
namespace {

using namespace std::chrono_literals;

// With a minute's interval, a first tick after 0 ms wakes the event loop,
// which would otherwise wait 20 s, and comes long before; the timer then
// keeps its interval.
TEST(TimerTest, StartAfterBringsTheFirstTickForward) {
  Timer timer("Timer1");
  timer.SetInterval(60000);
  int ticks = 0;
  timer.OnTimer = [&] { ++ticks; };
  const auto start = std::chrono::steady_clock::now();
  timer.StartAfter(0);
  EXPECT_TRUE(timer.Armed());
  // The loop wakes for the tick, and runs it as it goes on.
  Fl::wait(20.0);
  Fl::check();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
  EXPECT_EQ(ticks, 1);
  EXPECT_EQ(timer.Interval(), 60000);
  EXPECT_TRUE(timer.Armed());
  timer.SetEnabled(false);
  EXPECT_FALSE(timer.Armed());
}

}  // namespace
}  // namespace mavu
