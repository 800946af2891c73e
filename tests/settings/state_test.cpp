/*
 * Gives the shared settings, the executable folder override and the draw hook values of their own,
 * calls ResetProcessState once and checks what that leaves behind.
 */
#include "settings/state.h"

#include <gtest/gtest.h>

#include "platform/runtime/process_state.h"
#include "sprites/draw_hook.h"
#include "sprites/nuki_gata.h"

namespace mavu {
namespace {

int NoDraw(std::uint8_t, std::int32_t, std::int32_t, const Bitmap*, const Bitmap*, Canvas*, double) {
  return 0;
}

TEST(SharedState, ResetPutsBackTheSharedValuesTheFolderAndTheDrawHook) {
  // Each value set here differs from the one expected after the reset, so a field the reset
  // skipped makes its check fail.
  SpriteTable[0] = std::make_unique<TmavuMv>();
  SpriteCount = 3;
  SaveDat = {0, 99, "/music/"};
  AppPath = "/somewhere/";
  PaletteDevice = true;
  OverrideExecutableFolder("/nowhere/");
  SetDrawSpriteHook(&NoDraw);

  ResetProcessState();
  for (const auto& s : SpriteTable) EXPECT_EQ(s, nullptr);
  EXPECT_EQ(SpriteCount, 0);
  EXPECT_EQ(SaveDat.SoundOn, 1);
  EXPECT_EQ(SaveDat.SoundInterval, 15);
  EXPECT_EQ(SaveDat.SoundFolder, "");
  EXPECT_EQ(AppPath, "");
  EXPECT_FALSE(PaletteDevice);
  EXPECT_NE(ExecutableFolder(), "/nowhere/");
  EXPECT_EQ(DrawSpriteHook(), &DrawSprite);
}

}  // namespace
}  // namespace mavu
