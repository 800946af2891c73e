// The presenter puts a frame's areas on the screen through a staging image
// smaller than the frame, drawing them there from the frame's draws: a frame
// too large for it goes in rounds, areas are packed behind one another, and
// an area that does not fit goes in bands of rows. Whatever the rounds, and
// whatever the screen's pixel layout, the screen ends up showing the frame.
#include <gtest/gtest.h>

#include <X11/Xutil.h>

#include <bit>

#include "e2e/harness.h"
#include "platform/raster/canvas.h"
#include "platform/raster/sprite_draw.h"
#include "platform/x11/x11_presenter.h"

namespace mavu::e2e {
namespace {

// A whole frame holds about one and a half staging images.
constexpr int kWidth = 1024, kHeight = 768;
static_assert(std::size_t{kWidth} * kHeight * 4 > X11Presenter::kStagingBytes);

// A picture whose every pixel depends on its place and on `seed`.
Bitmap Pattern(int seed) {
  Bitmap b;
  b.SetSize(kWidth, kHeight);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      b.Row32(y)[x] = static_cast<Color>(x * 2654435761u ^ y * 40503u ^ seed * 0x9E3779u) & 0xFFFFFF;
  return b;
}

// A frame of the whole screen showing `picture`, opaque, that changed in `changed`.
Frame FrameOf(const Bitmap& picture, std::initializer_list<Rect> changed) {
  Frame frame{{kWidth, kHeight}, PixelFormat::k32Bit, {}, {}};
  frame.draws.Add({{0, 0, kWidth, kHeight}, nullptr, &picture});
  for (const Rect& r : changed) frame.changed.Add(r);
  return frame;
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
  presenter.Present(FrameOf(first, {}));  // a size not shown before goes whole
  EXPECT_EQ(presenter.UsesSharedMemory(), shared_memory);
  EXPECT_EQ(Difference(x.Capture(), first), "") << "whole frame";

  // Areas that hold more than the staging image together: one of nearly the
  // whole frame (in bands), and small ones packed behind it and behind each
  // other, one at the frame's right edge, one of a single pixel, one that
  // sticks out of the frame.
  const Bitmap next = Pattern(2);
  Bitmap second = Pattern(1);
  const std::initializer_list<Rect> areas = {{0, 0, kWidth, 700}, {10, 700, 300, 768}, {1000, 705, 1024, 730},
                                             {500, 740, 501, 741}, {900, 750, 1100, 900}};
  for (const Rect& a : areas)
    for (int y = a.top; y < std::min(a.bottom, kHeight); ++y)
      for (int x0 = a.left; x0 < std::min(a.right, kWidth); ++x0) second.Row32(y)[x0] = next.Row32(y)[x0];
  presenter.Present(FrameOf(next, areas));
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

// The value the window's pixel holds for the frame's pixel at (x, y): the
// raw value (an index) on an 8-bit screen; elsewhere its colour, each
// channel cut to the visual's bits and placed by its mask.
unsigned long WindowValue(const XImage& img, const Bitmap& frame, int x, int y) {
  if (img.depth == 8) return frame.RawPixel(x, y);
  const Color c = frame.Pixel(x, y);
  unsigned long v = 0;
  const std::pair<unsigned long, Color> channels[] = {
      {img.red_mask, c >> 16 & 0xFF}, {img.green_mask, c >> 8 & 0xFF}, {img.blue_mask, c & 0xFF}};
  for (const auto& [mask, channel] : channels)
    v |= static_cast<unsigned long>(channel >> (8 - std::popcount(mask))) << std::countr_zero(mask);
  return v;
}

// The first place where the window differs from `frame`, or "" when none does.
std::string WindowDifference(Display* d, Window window, const Bitmap& frame) {
  XSync(d, False);
  XImage* img = XGetImage(d, window, 0, 0, static_cast<unsigned>(frame.Width()),
                          static_cast<unsigned>(frame.Height()), AllPlanes, ZPixmap);
  if (!img) return "no image";
  std::string difference;
  for (int y = 0; y < frame.Height() && difference.empty(); ++y)
    for (int x = 0; x < frame.Width(); ++x)
      if (XGetPixel(img, x, y) != WindowValue(*img, frame, x, y)) {
        difference = "first difference at " + std::to_string(x) + "," + std::to_string(y);
        break;
      }
  XDestroyImage(img);
  return difference;
}

struct DrawnCase {
  const char* name;
  bool shared_memory;
  int depth;  // 16: pixels laid out otherwise than the frame's, converted
  int width;  // odd on the 8-bit screen: its rows are padded to 4 bytes
};
void PrintTo(const DrawnCase& c, std::ostream* os) { *os << c.name; }

class DrawnFrameE2e : public ::testing::TestWithParam<DrawnCase> {};

TEST_P(DrawnFrameE2e, FramesAreDrawnFromTheirDraws) {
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
  Canvas canvas;
  canvas.Reset({w, h}, format);
  // The frame its draws make, drawn whole into a bitmap of its own.
  const auto expected = [&](const Frame& frame) {
    Bitmap e(format);
    e.SetSize(w, h);
    DrawFramePiece(frame.draws.Span(), frame.Whole(), e);
    return e;
  };
  const auto draw_frame = [&](std::initializer_list<SpriteDraw> draws) {
    for (const SpriteDraw& s : draws) canvas.Draw(s);
    return canvas.EndFrame();
  };
  // Draws at every edge, overlapping, stretched, masked and opaque, of odd
  // widths; one sticks out of the frame on all four sides. The whole frame
  // is more than the staging image holds.
  const Frame first = draw_frame({{{-50, -40, 200, 150}, &a.mask, &a.image},
                                  {{100, 60, 401, 300}, nullptr, &a.image},
                                  {{w - 20, 300, 37, 29}, &b.mask, &b.image},
                                  {{-100, -100, w + 200, h + 200}, &b.mask, &b.image},
                                  {{500, h - 10, 73, 58}, &a.mask, &a.image}});
  presenter.Present(first);
  EXPECT_EQ(WindowDifference(d, window, expected(first)), "") << "whole frame";

  // Two frames of a few pictures each: the first still changes everything
  // (the frame before covered it all), the second only its areas and the
  // first's.
  const Frame next = draw_frame({{{30, 20, 200, 150}, &a.mask, &a.image}, {{700, 500, 111, 87}, nullptr, &b.image}});
  presenter.Present(next);
  EXPECT_EQ(WindowDifference(d, window, expected(next)), "") << "the next frame";
  const Frame last = draw_frame({{{41, 25, 200, 150}, &a.mask, &a.image}, {{w - 61, 10, 111, 87}, nullptr, &b.image}});
  ASSERT_GT(last.changed.size(), 1u);
  presenter.Present(last);
  EXPECT_EQ(WindowDifference(d, window, expected(last)), "") << "changed areas";
  XDestroyWindow(d, window);
}

INSTANTIATE_TEST_SUITE_P(Presenting, DrawnFrameE2e,
                         ::testing::Values(DrawnCase{"SharedMemory", true, 24, kWidth},
                                           DrawnCase{"Socket", false, 24, kWidth},
                                           DrawnCase{"EightBitOddWidth", true, 8, kWidth - 3},
                                           DrawnCase{"SixteenBitConverted", true, 16, kWidth - 3}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

INSTANTIATE_TEST_SUITE_P(Presenting, PresenterE2e, ::testing::Values(true, false),
                         [](const auto& param_info) { return param_info.param ? "SharedMemory" : "Socket"; });

}  // namespace
}  // namespace mavu::e2e
