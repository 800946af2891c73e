/*
 * Records sprite draws instead of carrying them out. SetUp empties the record and installs
 * RecordDraw as the draw hook, and Calls hands the record to the test.
 */
#include "motion_fixture.h"

#include "platform/runtime/clock.h"
#include "sprites/draw_hook.h"

namespace mavu::test {
namespace {

std::vector<DrawCall>& Recorded() {
  // RecordDraw is a free function with no test object to write to, so the list is static and
  // outlives each test.
  static std::vector<DrawCall> calls;
  return calls;
}

int RecordDraw(std::uint8_t kasa, std::int32_t x, std::int32_t y, const Bitmap* mask,
               const Bitmap* image, Canvas* target, double scale) {
  Recorded().push_back({kasa, x, y, mask, image, target, scale});
  return 0;
}

}  // namespace

void MotionTest::SetUp() {
  Recorded().clear();
  SetDrawSpriteHook(&RecordDraw);
}

TmavuMv& MotionTest::MakeSprite(int kind, int sp, int w, int h) {
  sprite_.MvType = static_cast<std::uint8_t>(kind);
  sprite_.Sp = static_cast<std::uint8_t>(sp);
  sprite_.Image->SetSize(w, h);
  sprite_.Mask->SetSize(w, h);
  sprite_.Target = &surface_;
  sprite_.ScreenW = 640;
  sprite_.ScreenH = 480;
  return sprite_;
}

ScriptedRandom& MotionTest::Script(std::vector<double> values) {
  // Destroys the previous script with its log, so a reference from an earlier call must not be
  // used after this.
  random_ = std::make_unique<ScriptedRandom>(std::move(values));
  SetRandomSource(random_.get());
  return *random_;
}

const std::vector<DrawCall>& MotionTest::Calls() const { return Recorded(); }

}  // namespace mavu::test
