// The buffers a Wayland window's frames are drawn into: whatever the
// compositor holds or lets go of, the buffer handed over shows exactly the
// frame, a held buffer is never written, there are at most two, and the
// damage covers every pixel that differs from the frame handed over before.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "platform/raster/frame.h"
#include "platform/raster/sprite_draw.h"
#include "platform/wayland/frame_buffers.h"

namespace mavu::wayland {
namespace {

constexpr int kW = 64, kH = 40;

Bitmap Solid(int w, int h, Color c) {
  Bitmap b;
  b.SetSize(w, h);
  b.FillRect({0, 0, w, h}, c);
  return b;
}

// Two opaque pictures moving over the frame, one step a frame.
struct Scene {
  Bitmap red = Solid(12, 9, 0xC02020);
  Bitmap blue = Solid(7, 15, 0x2020C0);
  std::array<SpriteDraw, 2> draws{};
  std::vector<Rect> changed;

  static Rect Covered(const SpriteDraw& d) {
    const auto at = [](std::int64_t v) { return static_cast<int>(v); };
    return {at(d.dest.x), at(d.dest.y), at(d.dest.x + d.dest.w), at(d.dest.y + d.dest.h)};
  }
  void Step(int k) {
    std::vector<Rect> last;
    for (const SpriteDraw& d : draws) last.push_back(Covered(d));
    draws[0] = {{(k * 5) % kW - 6, 3 + k % 20, 12, 9}, nullptr, &red};
    draws[1] = {{50 - (k * 3) % kW, (k * 7) % kH, 14, 15}, nullptr, &blue};  // stretched twice as wide
    changed = last;
    for (const SpriteDraw& d : draws) changed.push_back(Covered(d));
  }
  Frame View() const {
    Frame f;
    f.size = {kW, kH};
    for (const SpriteDraw& d : draws) f.draws.Add(d);
    for (const Rect& r : changed) f.changed.Add(r);
    return f;
  }
  Bitmap Expected() const {
    Bitmap b;
    b.SetSize(kW, kH);
    DrawFramePiece(draws, {0, 0, kW, kH}, b);
    return b;
  }
};

std::vector<std::uint32_t> Pixels(const ShmBuffer& b) {
  std::vector<std::uint32_t> out;
  for (int y = 0; y < b.Height(); ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(b.Row(y));
    out.insert(out.end(), row, row + b.Width());
  }
  return out;
}

std::vector<std::uint32_t> Pixels(const Bitmap& b) {
  std::vector<std::uint32_t> out;
  for (int y = 0; y < b.Height(); ++y) out.insert(out.end(), b.Row32(y), b.Row32(y) + b.Width());
  return out;
}

bool Inside(int x, int y, std::span<const Rect> areas) {
  for (const Rect& r : areas)
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
  return false;
}

// What the compositor does with a buffer once it is attached: lets go of it
// before the next frame, holds it until the next frame's buffer is
// attached, or holds it two frames long (so that one frame in three finds
// both buffers held).
constexpr int kFramesHeld[] = {0, 1, 2};

TEST(FrameBuffers, TheBufferHandedOverShowsTheFrameAndHeldBuffersStayUntouched) {
  for (const int frames_held : kFramesHeld) {
    SCOPED_TRACE(frames_held);
    Scene scene;
    FrameBuffers buffers(nullptr);
    std::vector<std::pair<ShmBuffer*, int>> held;  // and the frame they were attached at
    Bitmap on_screen = Solid(kW, kH, 0x00FF00);  // what the surface showed before its first frame: anything
    int skipped = 0;
    for (int k = 0; k < 40; ++k) {
      std::erase_if(held, [&](const auto& h) {
        if (k - h.second <= frames_held) return false;
        h.first->Released();
        return true;
      });
      scene.Step(k);
      std::vector<std::vector<std::uint32_t>> held_before;
      for (const auto& h : held) held_before.push_back(Pixels(*h.first));
      ShmBuffer* b = buffers.Draw(scene.View());
      for (std::size_t i = 0; i < held.size(); ++i) ASSERT_EQ(Pixels(*held[i].first), held_before[i]) << k;
      ASSERT_LE(buffers.Count(), 2);
      if (!b) {
        ASSERT_TRUE(buffers.Owed());
        ++skipped;
        continue;
      }
      const Bitmap expected = scene.Expected();
      ASSERT_EQ(Pixels(*b), Pixels(expected)) << "frame " << k;
      // Outside the damage the new buffer must equal what was shown.
      for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
          if (Inside(x, y, buffers.Damage())) continue;
          ASSERT_EQ(expected.RawPixel(x, y), on_screen.RawPixel(x, y)) << k << " at " << x << "," << y;
        }
      }
      on_screen = Solid(kW, kH, 0);
      DrawFramePiece(scene.draws, {0, 0, kW, kH}, on_screen);
      b->Attached();
      held.emplace_back(b, k);
    }
    // Two buffers are enough while the compositor holds at most one.
    EXPECT_EQ(skipped > 0, frames_held == 2);
    EXPECT_EQ(buffers.Count(), frames_held == 0 ? 1 : 2);
  }
}

TEST(FrameBuffers, AFrameWithBothBuffersHeldIsOwedToTheNext) {
  Scene scene;
  FrameBuffers buffers(nullptr);
  scene.Step(0);
  ShmBuffer* first = buffers.Draw(scene.View());
  first->Attached();
  scene.Step(1);
  ShmBuffer* second = buffers.Draw(scene.View());
  second->Attached();
  ASSERT_NE(first, second);
  scene.Step(2);
  EXPECT_EQ(buffers.Draw(scene.View()), nullptr);
  EXPECT_TRUE(buffers.Owed());
  const std::vector<Rect> owed = scene.changed;
  first->Released();
  scene.Step(3);
  ShmBuffer* third = buffers.Draw(scene.View());
  ASSERT_EQ(third, first);
  EXPECT_FALSE(buffers.Owed());
  EXPECT_EQ(Pixels(*third), Pixels(scene.Expected()));
  // The skipped frame's areas are damaged too: the surface never showed it.
  for (const Rect& r : owed)
    for (int y = std::max(r.top, 0); y < std::min(r.bottom, kH); ++y)
      for (int x = std::max(r.left, 0); x < std::min(r.right, kW); ++x)
        ASSERT_TRUE(Inside(x, y, buffers.Damage())) << x << "," << y;
}

TEST(FrameBuffers, ANewSizeStartsAfreshAndDamagesEverything) {
  Scene scene;
  FrameBuffers buffers(nullptr);
  scene.Step(0);
  buffers.Draw(scene.View())->Attached();
  Frame bigger = scene.View();
  bigger.size = {80, 50};
  ShmBuffer* b = buffers.Draw(bigger);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->Width(), 80);
  EXPECT_EQ(buffers.Count(), 1);
  ASSERT_EQ(buffers.Damage().size(), 1u);
  EXPECT_EQ(buffers.Damage()[0].right, 80);
  EXPECT_EQ(buffers.Damage()[0].bottom, 50);
  EXPECT_EQ(buffers.Draw(Frame{}), nullptr);
}

}  // namespace
}  // namespace mavu::wayland
