/*
 * Each draw looks up the current source anew: the one that was set, or else the process's
 * generator. Sources set here are not owned, so they must outlive their use.
 */
#include "platform/runtime/random.h"

#include "platform/runtime/process_state.h"

namespace mavu {
namespace {
RandomSource* g_current = nullptr;
}

std::uint32_t LcgRandom::Int(std::uint32_t n) {
  Step();
  // The 64-bit product keeps the high bits. From state 0, the first step gives 1 and Int(100) is
  // 0; the second gives 134775814 and Int(100) is 3.
  return static_cast<std::uint32_t>((static_cast<std::uint64_t>(state_) * n) >> 32);
}

double LcgRandom::Real() {
  Step();
  return static_cast<double>(state_) / 4294967296.0;
}

LcgRandom& ProcessRandom() {
  static LcgRandom random;
  return random;
}

static RandomSource& Current() {
  if (g_current) return *g_current;
  return ProcessRandom();
}

std::uint32_t RandomInt(std::uint32_t n) { return Current().Int(n); }

double RandomReal() { return Current().Real(); }

void ResetRandom() {
  ProcessRandom().Reset();
  g_current = nullptr;
}

void SetRandomSource(RandomSource* source) { g_current = source; }

// The object holds no state, so a kept reference follows later changes of source.
RandomSource& SharedRandomSource() {
  class Shared : public RandomSource {
   public:
    std::uint32_t Int(std::uint32_t n) override { return RandomInt(n); }
    double Real() override { return RandomReal(); }
  };
  static Shared shared;
  return shared;
}

namespace {
[[maybe_unused]] const bool g_random_reset_registered = RegisterStateReset([] { ResetRandom(); });
}  // namespace

}  // namespace mavu
