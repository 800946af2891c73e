// The saver window's handlers, run headless.
#include <gtest/gtest.h>

#include "platform/runtime/random.h"
#include "saver/frm_mavu.h"
#include "settings/program_folder.h"
#include "support/clean_state.h"
#include "support/drawing_window.h"
#include "support/headless_screens.h"
#include "support/test_support.h"

namespace mavu {
namespace {

// The program folder is a fresh temporary directory and no test here writes a settings file into
// it, so FormCreate finds no pictures.
class SaverFormTest : public test::CleanState {
 protected:
  test::TempDir dir;
  void SetUp() override { OverrideExecutableFolder(dir.path()); }
};

TEST_F(SaverFormTest, CreationWithoutSettingsGivesABlackScreenAndNoFrames) {
  TfrMavu form(ScreenInfo{640, 480, false});
  // Four bytes for each of 640 x 480 pixels, 1,228,800 in all, to match the 32-bit format checked
  // below.
  std::vector<std::uint8_t> memory(640 * 480 * 4);
  auto window = std::make_unique<test::DrawingWindow>(memory.data());
  // Taken before the move: the scene then owns the window, but the object keeps its address, so
  // its counter can still be read through this reference.
  const test::DrawingWindow& shown = *window;
  form.Scenes().front()->SetWindow(std::move(window));
  form.FormCreate();
  EXPECT_EQ(form.SpriteCount, 0);
  EXPECT_FALSE(form.PaletteDevice);
  const Canvas& screen = form.Scenes().front()->canvas();
  EXPECT_EQ(screen.size(), (Size{640, 480}));
  EXPECT_EQ(screen.Format(), PixelFormat::k32Bit);
  EXPECT_TRUE(screen.LastFrame().draws.empty());
  EXPECT_EQ(form.CloseOnKey, 1);
  EXPECT_EQ(form.CloseOnClick, 1);
  EXPECT_EQ(form.CloseOnMouseMove, 1);
  form.FormShow();
  // With a count of 0 FormShow arms neither timer; a count of 10 does arm Timer1, as a later test
  // shows.
  EXPECT_FALSE(form.Timer1.Armed());
  EXPECT_FALSE(form.Timer2.Armed());
  EXPECT_EQ(shown.pointer_restores, 0);
  form.FormDestroy();
  EXPECT_EQ(shown.pointer_restores, 1) << "the end shows the pointer again";
}

TEST_F(SaverFormTest, BaseScaleFollowsTheSurfaceWidth) {
  // The rows sit on both sides of the limit: from 320 up the scale is 1.0, below it is width /
  // 1024. It therefore jumps at the limit, from 1.0 at 320 to about 0.31 at 319, and 160 gives 160
  // / 1024 = 0.15625.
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
  // Member pointers pair a handler with the switch that gates it, so both triggers go through the
  // same steps.
  struct Row { void (TfrMavu::*handler)(); std::uint8_t TfrMavu::*flag; };
  const Row rows[] = {{&TfrMavu::FormKeyDown, &TfrMavu::CloseOnKey},
                      {&TfrMavu::picClick, &TfrMavu::CloseOnClick}};
  for (const auto& row : rows) {
    TfrMavu form(ScreenInfo{640, 480, false});
    form.FormCreate();
    // The switched-off call comes first because Closed() would already be true after a successful
    // close and could no longer show that a call was ignored.
    form.*row.flag = 0;
    (form.*row.handler)();
    EXPECT_FALSE(form.Closed());
    form.*row.flag = 1;
    (form.*row.handler)();
    EXPECT_TRUE(form.Closed());
  }
}

// Every monitor's window reports to the one form: the movements count over
// all of them and a close hides every window, while a window's new size
// makes its own scene's screen anew and shows it at once.
TEST_F(SaverFormTest, EveryMonitorsWindowReportsToTheOneForm) {
  TfrMavu form(ScreenInfo{64, 48, false}, {{64, 0, 32, 24, false}});
  form.FormCreate();
  const auto windows = test::ShowHeadless(form);
  ASSERT_EQ(windows.size(), 2u);
  for (HeadlessSurface* window : windows) window->Show();
  form.FormShow();
  // The surfaces come in the order of the scenes, so index 1 here is the scene with index 1 below.
  windows[1]->Listener()->OnResize(40, 30);
  EXPECT_EQ(form.Scenes()[1]->canvas().size(), (Size{40, 30}));
  EXPECT_EQ(windows[1]->Screen().Width(), 40);
  EXPECT_EQ(form.Scenes()[0]->canvas().size(), (Size{64, 48}));
  // The moves alternate: window 0 gets six and window 1 five. The next one is only window 1's
  // sixth but the twelfth in all, so the close proves that one count is shared.
  for (int i = 0; i < 11; ++i) windows[static_cast<std::size_t>(i % 2)]->Listener()->OnMouseMove();
  EXPECT_FALSE(form.Closed());
  windows[1]->Listener()->OnMouseMove();
  EXPECT_TRUE(form.Closed());
  EXPECT_FALSE(windows[0]->Shown());
  EXPECT_FALSE(windows[1]->Shown());
}

// Each host's windows come from its own backend.
TEST(SurfaceBackends, EveryHostHasItsBackend) {
  const struct { SaverHost::Kind kind; std::string name; } rows[] = {
      {SaverHost::Kind::kFullScreen, "x11"},
      {SaverHost::Kind::kWayland, "wayland"},
      {SaverHost::Kind::kWindowed, "x11"},
      {SaverHost::Kind::kForeign, "x11-daemon"},
      {SaverHost::Kind::kHeadless, "headless"},
  };
  for (const auto& row : rows) EXPECT_EQ(SurfaceBackendFor(SaverHost{row.kind}).name, row.name);
}

// An error right after creation's first step (SpriteCount := 10, the table
// emptied) skips the rest of it; show and the frames then run with what is
// there instead of touching sprites that were never made.
TEST_F(SaverFormTest, ShowAndFramesRunAfterAnErrorEndedCreationEarly) {
  TfrMavu form(ScreenInfo{64, 48, false});
  // FormCreate is left out on purpose: the count claims ten sprites while none has been made.
  form.SpriteCount = 10;
  form.FormShow();
  EXPECT_TRUE(form.Timer1.Armed());
  form.Timer1Timer();
  form.Timer1Timer();
  EXPECT_TRUE(form.Scenes().front()->canvas().LastFrame().draws.empty());
  form.FormKeyDown();
  EXPECT_TRUE(form.Closed()) << "a key still ends it";
}

TEST_F(SaverFormTest, PaletteDisplayGivesAnEightBitSurface) {
  // The third value marks a palette display, and FormCreate carries it over into PaletteDevice.
  TfrMavu form(ScreenInfo{64, 48, true});
  form.FormCreate();
  EXPECT_TRUE(form.PaletteDevice);
  const HeadlessSurface& window = *test::ShowHeadless(form).front();
  form.FormShow();
  form.ShowFrames();
  EXPECT_EQ(window.Screen().Format(), PixelFormat::k8Bit);
  // On an 8-bit surface the raw pixel is a palette index, while Pixel below gives the colour that
  // the index stands for.
  EXPECT_EQ(window.Screen().RawPixel(10, 10), 0u);  // black
  form.Timer1Timer();
  // The last pixel of a 64 x 48 screen, so the black reaches the far corner after a frame too.
  EXPECT_EQ(window.Screen().Pixel(63, 47), kBlack);
}

}  // namespace
}  // namespace mavu
