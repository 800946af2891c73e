// The X error trap on a real server: each trap sees exactly the errors of
// the requests made while it is the innermost one.
#include <gtest/gtest.h>

#include "e2e/harness.h"
#include "platform/x11/x11_window.h"

namespace mavu::e2e {
namespace {

// A window id that no longer names a window: any request on it fails.
Window GoneWindow(Display* d) {
  const Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 8, 8, 0, 0, 0);
  XDestroyWindow(d, w);
  XSync(d, False);
  return w;
}

TEST(ErrorTrapE2e, NestedTrapsEachSeeOnlyTheirOwnRequestsErrors) {
  Xvfb x;
  Display* d = x.display();
  const Window gone = GoneWindow(d);
  {
    x11::ErrorTrap outer(d);
    XMapWindow(d, gone);
    {
      x11::ErrorTrap inner(d);
      EXPECT_FALSE(inner.Failed()) << "the outer trap's error is not the inner one's";
    }
    EXPECT_TRUE(outer.Failed()) << "an inner trap does not swallow the outer one's error";
  }
  {
    x11::ErrorTrap outer(d);
    {
      x11::ErrorTrap inner(d);
      XMapWindow(d, gone);
      EXPECT_TRUE(inner.Failed());
    }
    EXPECT_FALSE(outer.Failed()) << "the inner trap's error is not the outer one's";
    XUnmapWindow(d, gone);
    EXPECT_TRUE(outer.Failed());
  }
}

}  // namespace
}  // namespace mavu::e2e
