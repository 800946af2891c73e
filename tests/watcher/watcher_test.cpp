// The watcher's decisions with a fake saver and a clock that the test moves:
// start after idleness, end on activity, re-arm, inhibitors and the
// threshold that counts from their release, never two savers, a saver that
// will not end.
#include "watcher/watcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

namespace mavu::watch {
namespace {

constexpr Millis kThreshold = 5000;

// Records what the watcher asks of the saver.
class FakeSaver : public SaverControl {
 public:
  bool Start() override {
    log.push_back("start");
    return start_works;
  }
  void Stop() override { log.push_back("stop"); }
  void Kill() override { log.push_back("kill"); }
  std::vector<std::string> log;
  bool start_works = true;
};

class WatcherTest : public ::testing::Test {
 protected:
  // Moves the clock to `t`, running the deadlines that fall on the way as a
  // poll loop would.
  void RunUntil(Millis t) {
    while (auto d = w.NextDeadline()) {
      if (*d > t) break;
      now = *d;
      w.OnTimer(now);
    }
    now = t;
  }
  using Log = std::vector<std::string>;
  FakeSaver saver;
  Watcher w{kThreshold, saver};
  Millis now = 100'000;
};

TEST_F(WatcherTest, StartsOnIdleEndsOnActivityAndStartsAgainNextSpell) {
  w.OnIdle(now);
  EXPECT_EQ(saver.log, Log({"start"}));
  EXPECT_TRUE(w.SaverShown());
  w.OnActive(now + 10);
  EXPECT_EQ(saver.log, Log({"start", "stop"}));
  w.OnSaverEnded(now + 20);
  EXPECT_FALSE(w.SaverRunning());
  w.OnIdle(now + 9000);
  EXPECT_EQ(saver.log, Log({"start", "stop", "start"}));
}

TEST_F(WatcherTest, NeverTwoSavers) {
  w.OnIdle(now);
  w.OnIdle(now + 1);  // a repeated idle report
  w.OnActive(now + 2);
  // Idle again before the first saver has ended: the second waits for it.
  w.OnIdle(now + 3);
  EXPECT_EQ(saver.log, Log({"start", "stop"}));
  w.OnSaverEnded(now + 4);
  EXPECT_EQ(saver.log, Log({"start", "stop", "start"}));
}

TEST_F(WatcherTest, SaverThatEndsByItselfIsNotRestartedUntilTheUserWasActive) {
  w.OnIdle(now);
  w.OnSaverEnded(now + 100);  // the saver's own key rule, before the source tells
  RunUntil(now + 60'000);
  EXPECT_EQ(saver.log, Log({"start"}));
  w.OnActive(now);
  w.OnIdle(now + kThreshold);
  EXPECT_EQ(saver.log, Log({"start", "start"}));
}

TEST_F(WatcherTest, SaverThatCannotStartIsTriedOncePerIdleSpell) {
  saver.start_works = false;
  w.OnIdle(now);
  RunUntil(now + 60'000);
  EXPECT_EQ(saver.log, Log({"start"}));
  EXPECT_FALSE(w.SaverRunning());
  w.OnActive(now);
  saver.start_works = true;
  w.OnIdle(now + kThreshold);
  EXPECT_EQ(saver.log, Log({"start", "start"}));
  EXPECT_TRUE(w.SaverShown());
}

TEST_F(WatcherTest, SaverThatDoesNotEndWhenAskedIsKilled) {
  w.OnIdle(now);
  w.OnActive(now);
  RunUntil(now + Watcher::kKillAfter - 1);
  EXPECT_EQ(saver.log, Log({"start", "stop"}));
  RunUntil(now + 2);
  EXPECT_EQ(saver.log, Log({"start", "stop", "kill"}));
  w.OnSaverEnded(now);
  EXPECT_FALSE(w.NextDeadline());
}

// Inhibitors: what is held when, and when the saver must start (or
// never). The idle report comes at 0; the threshold is 5000.
constexpr Millis kNever = INT64_MIN;
struct InhibitCase {
  const char* name;
  Millis hold_at, release_at;
  Millis active_at;      // user activity
  Millis idle_again_at;  // the source's next idle report
  Millis expected_start;
};

class InhibitTest : public WatcherTest, public ::testing::WithParamInterface<InhibitCase> {};

TEST_P(InhibitTest, SaverStartsAWholeThresholdAfterTheRelease) {
  const InhibitCase c = GetParam();
  const Millis t0 = now;
  struct Event {
    Millis at;
    int kind;
  };
  std::vector<Event> events{{0, 0}};
  if (c.hold_at != kNever) events.push_back({c.hold_at, 1});
  if (c.release_at != kNever) events.push_back({c.release_at, 2});
  if (c.active_at != kNever) events.push_back({c.active_at, 3});
  if (c.idle_again_at != kNever) events.push_back({c.idle_again_at, 0});
  std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) { return a.at < b.at; });
  // The clock moves in steps of 10 ms through the events and a minute past
  // them; the saver's start is seen at the step it happens.
  Millis started = kNever;
  std::size_t next = 0;
  now = t0 + events.front().at;
  for (; now <= t0 + events.back().at + 60'000 && started == kNever; now += 10) {
    RunUntil(now);
    for (; next < events.size() && t0 + events[next].at <= now; ++next) {
      const int kind = events[next].kind;
      if (kind == 0) w.OnIdle(now);
      if (kind == 1) w.OnInhibitor(Inhibitor::kBusService, true, now);
      if (kind == 2) w.OnInhibitor(Inhibitor::kBusService, false, now);
      if (kind == 3) w.OnActive(now);
    }
    if (!saver.log.empty()) started = now - t0;
  }
  EXPECT_EQ(started, c.expected_start) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InhibitTest,
    ::testing::Values(
        InhibitCase{"held before idle, never let go", -10'000, kNever, kNever, kNever, kNever},
        InhibitCase{"held before idle, let go later", -10'000, 2000, kNever, kNever, 7000},
        InhibitCase{"let go long before idle", -20'000, -10'000, kNever, kNever, 0},
        InhibitCase{"let go shortly before idle", -20'000, -2000, kNever, kNever, 3000},
        InhibitCase{"activity after the release waits for the next idle", -10'000, 2000, 4000, 9000, 9000},
        InhibitCase{"activity while held, idle again while held", -10'000, 30'000, 4000, 9000, 35'000}),
    [](const ::testing::TestParamInfo<InhibitCase>& param_info) {
      std::string n = param_info.param.name;
      for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

TEST_F(WatcherTest, InhibitorsOfSeveralKindsAllHaveToLetGo) {
  w.OnInhibitor(Inhibitor::kLogind, true, now);
  w.OnInhibitor(Inhibitor::kPowerDevil, true, now);
  w.OnIdle(now);
  w.OnInhibitor(Inhibitor::kLogind, false, now + 1000);
  RunUntil(now + 60'000);
  EXPECT_TRUE(saver.log.empty());
  w.OnInhibitor(Inhibitor::kPowerDevil, false, now);
  RunUntil(now + kThreshold);
  EXPECT_EQ(saver.log, Log({"start"}));
}

TEST_F(WatcherTest, AnInhibitorTakenWhileTheSaverShowsLeavesIt) {
  w.OnIdle(now);
  w.OnInhibitor(Inhibitor::kBusService, true, now + 10);
  EXPECT_EQ(saver.log, Log({"start"}));
  EXPECT_TRUE(w.SaverShown());
}

TEST_F(WatcherTest, SimulatedActivityEndsTheSaverAndIdlenessCountsFromIt) {
  w.OnIdle(now);
  w.OnSimulatedActivity(now + 100);
  EXPECT_EQ(saver.log, Log({"start", "stop"}));
  w.OnSaverEnded(now + 200);
  RunUntil(now + 100 + kThreshold - 1);
  EXPECT_EQ(saver.log, Log({"start", "stop"}));
  RunUntil(now + 1);
  EXPECT_EQ(saver.log, Log({"start", "stop", "start"}));
}

TEST_F(WatcherTest, ShutdownEndsTheSaverAndStartsNoOther) {
  w.OnIdle(now);
  EXPECT_TRUE(w.Shutdown(now));
  EXPECT_EQ(saver.log, Log({"start", "stop"}));
  w.OnSaverEnded(now);
  w.OnActive(now);
  w.OnIdle(now + kThreshold);
  EXPECT_EQ(saver.log, Log({"start", "stop"}));
  EXPECT_FALSE(w.Shutdown(now));
}

}  // namespace
}  // namespace mavu::watch
