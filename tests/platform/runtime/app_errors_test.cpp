// The application-wide error handler: what a failing handler reports, what
// it skips, and that reports come one at a time.
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/runtime/app_errors.h"

namespace mavu {
namespace {

class AppErrors : public ::testing::Test {
 protected:
  AppErrors() {
    SetErrorReporter([this](const std::string& m) {
      shown.push_back(m);
      if (during_report) during_report();
    });
  }
  ~AppErrors() override {
    ReleaseErrorReports();
    SetErrorReporter(nullptr);
    SetHandlerProbe(nullptr);
  }
  std::vector<std::string> shown;
  std::function<void()> during_report;
};

TEST_F(AppErrors, AnErrorIsReportedWithItsMessageAndEndsOnlyItsHandler) {
  const struct {
    std::function<void()> fail;
    const char* message;
  } rows[] = {
      {[] { throw std::runtime_error("画像 a.bmp を読めません"); }, "画像 a.bmp を読めません"},
      {[] { throw std::bad_alloc(); }, "std::bad_alloc"},
      {[] { (void)std::vector<int>().at(3); }, nullptr},  // std::out_of_range: the library's text
      {[] { throw 42; }, "unknown error"},
  };
  for (const auto& row : rows) {
    shown.clear();
    bool rest_ran = false;
    EXPECT_FALSE(RunHandler("Timer1", [&] {
      row.fail();
      rest_ran = true;
    }));
    EXPECT_FALSE(rest_ran);
    ASSERT_EQ(shown.size(), 1u);
    if (row.message) {
      EXPECT_EQ(shown[0], row.message);
    }
    EXPECT_FALSE(shown[0].empty());
  }
  bool ran = false;
  EXPECT_TRUE(RunHandler("Timer1", [&] { ran = true; }));
  EXPECT_TRUE(ran);
  EXPECT_EQ(shown.size(), 1u) << "a handler that ends normally reports nothing";
}

// A box runs an event loop, in which timers go on firing: their errors do not
// stack a second box on the first, and the next error after it is shown.
TEST_F(AppErrors, OneReportAtATime) {
  during_report = [this] {
    during_report = nullptr;
    RunHandler("Timer1", [] { throw std::runtime_error("while the box is up"); });
  };
  RunHandler("FormShow", [] { throw std::runtime_error("first"); });
  RunHandler("Timer2", [] { throw std::runtime_error("after it"); });
  EXPECT_EQ(shown, (std::vector<std::string>{"first", "after it"}));
}

TEST_F(AppErrors, AFailingReporterLeavesTheProgramGoing) {
  during_report = [] { throw std::bad_alloc(); };
  EXPECT_FALSE(RunHandler("OnResize", [] { throw std::runtime_error("one"); }));
  during_report = nullptr;
  RunHandler("OnResize", [] { throw std::runtime_error("two"); });
  EXPECT_EQ(shown, (std::vector<std::string>{"one", "two"}));
}

TEST_F(AppErrors, HeldReportsComeInOrderOnRelease) {
  HoldErrorReports();
  RunHandler("FormCreate", [] { throw std::runtime_error("creation"); });
  RunHandler("FormShow", [] { throw std::runtime_error("show"); });
  EXPECT_TRUE(shown.empty());
  ReleaseErrorReports();
  EXPECT_EQ(shown, (std::vector<std::string>{"creation", "show"}));
  RunHandler("Timer1", [] { throw std::runtime_error("later"); });
  EXPECT_EQ(shown.back(), "later");
}

TEST_F(AppErrors, TheProbeFailsTheNamedHandlerBeforeItRuns) {
  SetHandlerProbe([](const char* name) {
    if (std::string(name) == "Timer2") throw std::runtime_error("probe");
  });
  int runs = 0;
  EXPECT_FALSE(RunHandler("Timer2", [&] { ++runs; }));
  EXPECT_TRUE(RunHandler("Timer1", [&] { ++runs; }));
  EXPECT_TRUE(RunHandler(nullptr, [&] { ++runs; }));
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(shown, std::vector<std::string>{"probe"});
}

// Standard error gets every message, but a handler failing the same way
// again and again (a frame, every second) writes one line.
TEST_F(AppErrors, StandardErrorSkipsImmediateRepeats) {
  testing::internal::CaptureStderr();
  for (const char* m : {"frame", "frame", "frame", "sound", "frame"})
    RunHandler("Timer1", [m] { throw std::runtime_error(m); });
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Mavu32: frame\nMavu32: sound\nMavu32: frame\n");
  EXPECT_EQ(shown.size(), 5u) << "the reporter decides itself what to show again";
}

// A long message is cut to what the handler keeps, never inside a character.
TEST_F(AppErrors, LongMessagesAreCutBetweenCharacters) {
  std::string text = "x";
  while (text.size() < 3000) text += "画";
  RunHandler("FormCreate", [&] { throw std::runtime_error(text); });
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_LT(shown[0].size(), detail::kMessageSize);
  EXPECT_GT(shown[0].size(), detail::kMessageSize - 4);
  EXPECT_EQ(text.compare(0, shown[0].size(), shown[0]), 0);
  EXPECT_EQ((shown[0].size() - 1) % 3, 0u) << "ends after a whole three-byte character";
}

}  // namespace
}  // namespace mavu
