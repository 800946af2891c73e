// Shared set-up for the motion tests: a recording draw hook, a scripted
// random source that logs every draw, and a sprite on a 640 x 480 surface.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/raster/bitmap.h"
#include "platform/runtime/random.h"
#include "sprites/mavu_mv.h"
#include "support/clean_state.h"

namespace mavu::test {

struct DrawCall {
  std::uint8_t kasa;
  std::int32_t x, y;
  const Bitmap* mask;
  const Bitmap* image;
  Canvas* target;
  double scale;
};

// Hands out scripted values in order (0 once the script runs out) and logs
// each call as "I<n>" or "R", so a test sees exactly which draws were taken.
class ScriptedRandom : public RandomSource {
 public:
  explicit ScriptedRandom(std::vector<double> script) : script_(std::move(script)) {}
  std::uint32_t Int(std::uint32_t n) override {
    Note("I" + std::to_string(n));
    return static_cast<std::uint32_t>(Next());
  }
  double Real() override {
    Note("R");
    return Next();
  }
  const std::string& Log() const { return log_; }

 private:
  double Next() { return pos_ < script_.size() ? script_[pos_++] : 0.0; }
  void Note(const std::string& s) { log_ += log_.empty() ? s : " " + s; }
  std::vector<double> script_;
  std::size_t pos_ = 0;
  std::string log_;
};

// The largest real draw the generator can give, (2^32 - 1) / 2^32.
inline constexpr double kMaxReal = 4294967295.0 / 4294967296.0;

class MotionTest : public test::CleanState {
 protected:
  void SetUp() override;

  // A sprite of the given kind and speed with a w x h picture on a 640 x 480
  // surface. Drawing is recorded, not done, so the surface stays unsized.
  TmavuMv& MakeSprite(int kind, int sp, int w = 100, int h = 50);
  // Scripts the random source; the returned object keeps the log.
  ScriptedRandom& Script(std::vector<double> values);

  // Every draw made since SetUp, in order.
  const std::vector<DrawCall>& Calls() const;

  Canvas surface_;
  TmavuMv sprite_;
  std::unique_ptr<ScriptedRandom> random_;
};

}  // namespace mavu::test
