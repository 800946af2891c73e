// The program's one X error handler on a real server: an error about a
// window that is gone goes quietly to the hook (the saver's end), any other
// error leaves one line on standard error and the program going, and errors
// under a trap are the trap's alone.
#include <gtest/gtest.h>

#include "e2e/harness.h"
#include "platform/x11/x11_errors.h"
#include "platform/x11/x11_window.h"

namespace mavu::e2e {
namespace {

int g_gone = 0;
void CountGone() { ++g_gone; }

class XErrorHandlerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    display = XOpenDisplay(x.name().c_str());
    ASSERT_NE(display, nullptr);
    previous = x11::InstallErrorHandler();
    g_gone = 0;
  }
  void TearDown() override {
    x11::SetWindowGoneHook(nullptr);
    XSetErrorHandler(previous);
    if (display) XCloseDisplay(display);
  }
  // What the requests of `step` leave on standard error once they are done.
  template <typename F>
  std::string StandardErrorOf(F step) {
    testing::internal::CaptureStderr();
    step();
    XSync(display, False);
    return testing::internal::GetCapturedStderr();
  }

  Xvfb x;
  Display* display = nullptr;
  XErrorHandler previous = nullptr;
  const Window kNoWindow = 0x3FFFFF;  // no client holds ids this low
};

TEST_F(XErrorHandlerTest, WindowGoneGoesToTheHookOtherErrorsAreReportedOnce) {
  x11::SetWindowGoneHook(CountGone);
  EXPECT_EQ(StandardErrorOf([&] { XMapWindow(display, kNoWindow); }), "");
  EXPECT_EQ(StandardErrorOf([&] { XClearWindow(display, kNoWindow); }), "");
  EXPECT_EQ(g_gone, 2);

  const std::string first = StandardErrorOf([&] { XFreePixmap(display, kNoWindow); });
  EXPECT_EQ(first.rfind("Mavu32: X error ", 0), 0u) << first;
  EXPECT_NE(first.find("BadPixmap"), std::string::npos) << first;
  EXPECT_EQ(StandardErrorOf([&] { XFreePixmap(display, kNoWindow); }), "") << "once a kind";
  EXPECT_EQ(g_gone, 2);
}

TEST_F(XErrorHandlerTest, ATrapTakesTheErrorsOfItsRequests) {
  x11::SetWindowGoneHook(CountGone);
  const std::string out = StandardErrorOf([&] {
    x11::ErrorTrap trap(display);
    XMapWindow(display, kNoWindow);
    EXPECT_TRUE(trap.Failed());
  });
  EXPECT_EQ(out, "");
  EXPECT_EQ(g_gone, 0);
  {
    x11::ErrorTrap trap(display);
    XSync(display, False);
    EXPECT_FALSE(trap.Failed());
  }
}

TEST_F(XErrorHandlerTest, WithoutAHookAWindowGoneIsReportedAndTheProgramGoesOn) {
  const std::string out = StandardErrorOf([&] { XMapWindow(display, kNoWindow); });
  EXPECT_NE(out.find("BadWindow"), std::string::npos) << out;
  EXPECT_EQ(g_gone, 0);
}

}  // namespace
}  // namespace mavu::e2e
