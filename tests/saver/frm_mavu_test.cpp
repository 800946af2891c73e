// The saver window's handlers, run headless.
#include <gtest/gtest.h>

#include "settings/state.h"
#include "platform/runtime/random.h"
#include "saver/frm_mavu.h"
#include "support/clean_state.h"
#include "support/drawing_window.h"
#include "support/test_support.h"

namespace mavu {
namespace {

class SaverFormTest : public test::CleanState {
 protected:
  test::TempDir dir;
  void SetUp() override { OverrideExecutableFolder(dir.path()); }
};

TEST_F(SaverFormTest, CreationWithoutSettingsGivesABlackScreenAndNoFrames) {
  TfrMavu form(ScreenInfo{640, 480, false});
  std::vector<std::uint8_t> memory(640 * 480 * 4);
  auto window = std::make_unique<test::DrawingWindow>(memory.data());
  const test::DrawingWindow& shown = *window;
  form.SetWindow(std::move(window));
  form.FormCreate();
  EXPECT_EQ(AppPath, dir.path());
  EXPECT_EQ(SpriteCount, 0);
  EXPECT_FALSE(PaletteDevice);
  EXPECT_EQ(form.pic().Width(), 640);
  EXPECT_EQ(form.pic().Height(), 480);
  EXPECT_EQ(form.pic().Format(), PixelFormat::k32Bit);
  EXPECT_EQ(form.CloseOnKey, 1);
  EXPECT_EQ(form.CloseOnClick, 1);
  EXPECT_EQ(form.CloseOnMouseMove, 1);
  form.FormShow();
  EXPECT_FALSE(form.Timer1.Armed());
  EXPECT_FALSE(form.Timer2.Armed());
  EXPECT_EQ(shown.pointer_restores, 0);
  form.FormDestroy();
  EXPECT_EQ(shown.pointer_restores, 1) << "the end shows the pointer again";
}

TEST_F(SaverFormTest, BaseScaleFollowsTheSurfaceWidth) {
  const struct { int width; double scale; } rows[] = {
      {1920, 1.0}, {320, 1.0}, {319, 319 / 1024.0}, {160, 0.15625}, {1, 1 / 1024.0}};
  for (const auto& row : rows) {
    TfrMavu form(ScreenInfo{row.width, 100, false});
    form.FormCreate();
    form.FormShow();
    EXPECT_DOUBLE_EQ(form.BaseScale(), row.scale) << row.width;
  }
}

TEST_F(SaverFormTest, TwelfthMouseMoveCloses) {
  TfrMavu form(ScreenInfo{640, 480, false});
  form.FormCreate();
  for (int i = 0; i < 11; ++i) form.picMouseMove();
  EXPECT_FALSE(form.Closed());
  EXPECT_EQ(form.MoveCount, 11);
  form.picMouseMove();
  EXPECT_TRUE(form.Closed());
}

TEST_F(SaverFormTest, CloseSwitchesGateEachTrigger) {
  struct Row { void (TfrMavu::*handler)(); std::uint8_t TfrMavu::*flag; };
  const Row rows[] = {{&TfrMavu::FormKeyDown, &TfrMavu::CloseOnKey},
                      {&TfrMavu::picClick, &TfrMavu::CloseOnClick}};
  for (const auto& row : rows) {
    TfrMavu form(ScreenInfo{640, 480, false});
    form.FormCreate();
    form.*row.flag = 0;
    (form.*row.handler)();
    EXPECT_FALSE(form.Closed());
    form.*row.flag = 1;
    (form.*row.handler)();
    EXPECT_TRUE(form.Closed());
  }
}

// An error right after creation's first step (SpriteCount := 10, the table
// emptied) skips the rest of it; show and the frames then run with what is
// there instead of touching sprites that were never made.
TEST_F(SaverFormTest, ShowAndFramesRunAfterAnErrorEndedCreationEarly) {
  TfrMavu form(ScreenInfo{64, 48, false});
  SpriteCount = 10;
  form.FormShow();
  EXPECT_TRUE(form.Timer1.Armed());
  form.Timer1Timer();
  form.Timer1Timer();
  EXPECT_TRUE(form.pic().Empty());
  form.FormKeyDown();
  EXPECT_TRUE(form.Closed()) << "a key still ends it";
}

TEST_F(SaverFormTest, PaletteDisplayGivesAnEightBitSurface) {
  TfrMavu form(ScreenInfo{64, 48, true});
  form.FormCreate();
  EXPECT_TRUE(PaletteDevice);
  form.FormShow();
  EXPECT_EQ(form.pic().Format(), PixelFormat::k8Bit);
  EXPECT_EQ(form.pic().RawPixel(10, 10), 0u);  // black
  form.Timer1Timer();
  EXPECT_EQ(form.pic().Pixel(63, 47), kBlack);
}

}  // namespace
}  // namespace mavu
