// The presenter puts a frame's areas on the screen through a staging image
// smaller than the frame: a frame too large for it goes in rounds, areas are
// packed behind one another, and an area that does not fit goes in bands of
// rows. Whatever the rounds, the screen ends up showing the frame, whether
// copied from the frame's pixels or drawn from the draws of a frame that has
// none.
#include <gtest/gtest.h>

#include <X11/Xutil.h>

#include "e2e/harness.h"
#include "platform/raster/damage.h"
#include "platform/raster/sprite_draw.h"
#include "platform/x11/x11_presenter.h"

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

// A picture of w x h in `format` whose pixels depend on their place, and its
// mask: white (the picture shows) except for a band down the middle.
struct Picture {
  Bitmap image, mask{PixelFormat::k1Bit};
  Picture(PixelFormat format, int w, int h, std::uint32_t seed) : image(format) {
    image.SetSize(w, h);
    mask.SetSize(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const auto ux = static_cast<std::uint32_t>(x), uy = static_cast<std::uint32_t>(y);
        const std::uint32_t v = ux * 40503u ^ uy * 2654435761u ^ seed * 0x51ED27u;
        image.SetRawPixel(x, y, format == PixelFormat::k8Bit ? v % 256 : v & 0xFFFFFF);
        mask.SetRawPixel(x, y, x < w / 3 || x >= 2 * w / 3 ? 1 : 0);
      }
  }
};

// The first place where the window's pixel values differ from `frame`'s raw
// values (indices on an 8-bit screen), or "" when none does.
std::string RawDifference(Display* d, Window window, const Bitmap& frame) {
  XSync(d, False);
  XImage* img = XGetImage(d, window, 0, 0, static_cast<unsigned>(frame.Width()),
                          static_cast<unsigned>(frame.Height()), AllPlanes, ZPixmap);
  if (!img) return "no image";
  std::string difference;
  for (int y = 0; y < frame.Height() && difference.empty(); ++y)
    for (int x = 0; x < frame.Width(); ++x)
      if ((XGetPixel(img, x, y) & 0xFFFFFF) != frame.RawPixel(x, y)) {
        difference = "first difference at " + std::to_string(x) + "," + std::to_string(y);
        break;
      }
  XDestroyImage(img);
  return difference;
}

struct DrawnCase {
  const char* name;
  bool shared_memory;
  int depth;
  int width;  // odd on the 8-bit screen: its rows are padded to 4 bytes
};
void PrintTo(const DrawnCase& c, std::ostream* os) { *os << c.name; }

class DrawnFrameE2e : public ::testing::TestWithParam<DrawnCase> {};

TEST_P(DrawnFrameE2e, FrameWithoutPixelsIsDrawnFromItsDraws) {
  const DrawnCase& c = GetParam();
  const int w = c.width, h = kHeight;
  Xvfb x(std::to_string(w) + "x" + std::to_string(h) + "x" + std::to_string(c.depth),
         c.shared_memory ? std::vector<std::string>{} : std::vector<std::string>{"-extension", "MIT-SHM"});
  Display* d = x.display();
  const int screen = DefaultScreen(d);
  const Window window = XCreateSimpleWindow(d, RootWindow(d, screen), 0, 0, static_cast<unsigned>(w),
                                            static_cast<unsigned>(h), 0, 0, 0);
  XMapWindow(d, window);
  XSync(d, False);
  X11Presenter presenter(d, window, DefaultVisual(d, screen), DefaultDepth(d, screen));

  const PixelFormat format = c.depth == 8 ? PixelFormat::k8Bit : PixelFormat::k32Bit;
  const Picture a(format, 200, 150, 1), b(format, 37, 29, 2);
  Damage damage;
  Bitmap frame(format);
  frame.SetSize(w, h);
  frame.SetDamageLog(&damage);
  ASSERT_TRUE(presenter.DrawsOnDemand(frame));
  frame.DropPixels();
  const Rect whole{0, 0, w, h};
  // The frame the draws make, drawn whole into a bitmap of its own.
  const auto expected = [&] {
    Bitmap e(format);
    e.SetSize(w, h);
    DrawFramePiece(damage.Shown(), whole, e);
    return e;
  };
  const auto draw_frame = [&](std::initializer_list<SpriteDraw> draws) {
    for (const SpriteDraw& s : draws)
      damage.Add(Intersection(whole, {static_cast<int>(s.dest.x), static_cast<int>(s.dest.y),
                                      static_cast<int>(s.dest.x + s.dest.w),
                                      static_cast<int>(s.dest.y + s.dest.h)}),
                 s);
    const std::span<const Rect> changed = damage.Changed(frame);
    damage.EndFrame();
    return changed;
  };
  // Draws at every edge, overlapping, stretched, masked and opaque, of odd
  // widths; one sticks out of the frame on all four sides. The whole frame
  // is more than the staging image holds.
  draw_frame({{{-50, -40, 200, 150}, &a.mask, &a.image},
              {{100, 60, 401, 300}, nullptr, &a.image},
              {{w - 20, 300, 37, 29}, &b.mask, &b.image},
              {{-100, -100, w + 200, h + 200}, &b.mask, &b.image},
              {{500, h - 10, 73, 58}, &a.mask, &a.image}});
  presenter.Present(frame);
  EXPECT_EQ(RawDifference(d, window, expected()), "") << "whole frame from its draws";

  // Two frames of a few pictures each: the first still changes everything
  // (the frame before covered it all), the second only its areas and the
  // first's.
  presenter.Present(frame, draw_frame({{{30, 20, 200, 150}, &a.mask, &a.image},
                                       {{700, 500, 111, 87}, nullptr, &b.image}}));
  EXPECT_EQ(RawDifference(d, window, expected()), "") << "the next frame from its draws";
  const std::span<const Rect> changed = draw_frame({{{41, 25, 200, 150}, &a.mask, &a.image},
                                                    {{w - 61, 10, 111, 87}, nullptr, &b.image}});
  ASSERT_GT(changed.size(), 1u);
  presenter.Present(frame, changed);
  EXPECT_EQ(RawDifference(d, window, expected()), "") << "changed areas from their draws";
  XDestroyWindow(d, window);
}

INSTANTIATE_TEST_SUITE_P(Presenting, DrawnFrameE2e,
                         ::testing::Values(DrawnCase{"SharedMemory", true, 24, kWidth},
                                           DrawnCase{"Socket", false, 24, kWidth},
                                           DrawnCase{"EightBitOddWidth", true, 8, kWidth - 3}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

INSTANTIATE_TEST_SUITE_P(Presenting, PresenterE2e, ::testing::Values(true, false),
                         [](const auto& param_info) { return param_info.param ? "SharedMemory" : "Socket"; });

}  // namespace
}  // namespace mavu::e2e
