// The presenter puts a frame's areas on the screen through a staging image
// smaller than the frame: a frame too large for it goes in rounds, areas are
// packed behind one another, and an area that does not fit goes in bands of
// rows. Whatever the rounds, the screen ends up showing the frame.
#include <gtest/gtest.h>

#include "e2e/harness.h"
#include "platform/x11_presenter.h"

namespace mavu::e2e {
namespace {

// A whole frame holds about one and a half staging images.
constexpr int kWidth = 1024, kHeight = 768;
static_assert(std::size_t{kWidth} * kHeight * 4 > X11Presenter::kStagingBytes);

// A frame whose every pixel depends on its place and on `seed`.
Bitmap Pattern(int seed) {
  Bitmap b;
  b.SetSize(kWidth, kHeight);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      b.Row32(y)[x] = static_cast<Color>(x * 2654435761u ^ y * 40503u ^ seed * 0x9E3779u) & 0xFFFFFF;
  return b;
}

// The first place where the screen differs from `frame`, or "" when none does.
std::string Difference(const Bitmap& screen, const Bitmap& frame) {
  for (int y = 0; y < frame.Height(); ++y)
    for (int x = 0; x < frame.Width(); ++x)
      if (screen.Pixel(x, y) != frame.Pixel(x, y))
        return "first difference at " + std::to_string(x) + "," + std::to_string(y);
  return "";
}

class PresenterE2e : public ::testing::TestWithParam<bool> {};

TEST_P(PresenterE2e, ScreenShowsTheFrameWhateverTheRounds) {
  const bool shared_memory = GetParam();
  Xvfb x(std::to_string(kWidth) + "x" + std::to_string(kHeight) + "x24",
         shared_memory ? std::vector<std::string>{} : std::vector<std::string>{"-extension", "MIT-SHM"});
  Display* d = x.display();
  const int screen = DefaultScreen(d);
  const Window window =
      XCreateSimpleWindow(d, RootWindow(d, screen), 0, 0, kWidth, kHeight, 0, 0, 0);
  XMapWindow(d, window);
  XSync(d, False);
  X11Presenter presenter(d, window, DefaultVisual(d, screen), DefaultDepth(d, screen));

  const Bitmap first = Pattern(1);
  presenter.Present(first);
  EXPECT_EQ(presenter.UsesSharedMemory(), shared_memory);
  EXPECT_EQ(Difference(x.Capture(), first), "") << "whole frame";

  // Areas that hold more than the staging image together: one of nearly the
  // whole frame (in bands), and small ones packed behind it and behind each
  // other, one at the frame's right edge, one of a single pixel, one that
  // sticks out of the frame.
  const Rect areas[] = {{0, 0, kWidth, 700},  {10, 700, 300, 768}, {1000, 705, 1024, 730},
                        {500, 740, 501, 741}, {900, 750, 1100, 900}};
  const Bitmap next = Pattern(2);
  Bitmap second = Pattern(1);
  for (const Rect& a : areas)
    for (int y = a.top; y < std::min(a.bottom, kHeight); ++y)
      for (int x0 = a.left; x0 < std::min(a.right, kWidth); ++x0) second.Row32(y)[x0] = next.Row32(y)[x0];
  presenter.Present(second, areas);
  EXPECT_EQ(Difference(x.Capture(), second), "") << "changed areas";
  XDestroyWindow(d, window);
}

INSTANTIATE_TEST_SUITE_P(Presenting, PresenterE2e, ::testing::Values(true, false),
                         [](const auto& param_info) { return param_info.param ? "SharedMemory" : "Socket"; });

}  // namespace
}  // namespace mavu::e2e
