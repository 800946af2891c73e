// The one process-wide random source. A linear congruential generator with a
// 32-bit state that starts at 0 and is never reseeded, so every run of the
// saver draws the same sequence: step state := state * 134775813 + 1.
// Everything that needs a random number (the motion kinds, the sound timer)
// draws it through RandomInt or RandomReal, in a fixed order.
#pragma once

#include <cstdint>

namespace mavu {

class RandomSource {
 public:
  virtual ~RandomSource() = default;
  // A whole number in [0, n): the high 32 bits of state * n after one step.
  virtual std::uint32_t Int(std::uint32_t n) = 0;
  // A real number in [0, 1): state / 2^32 after one step.
  virtual double Real() = 0;
};

class LcgRandom : public RandomSource {
 public:
  std::uint32_t Int(std::uint32_t n) override;
  double Real() override;
  std::uint32_t State() const { return state_; }
  void Reset() { state_ = 0; }

 private:
  void Step() { state_ = state_ * 134775813u + 1u; }
  std::uint32_t state_ = 0;
};

// Draws from the current source (the process's LCG unless a test replaced it).
std::uint32_t RandomInt(std::uint32_t n);
double RandomReal();

// The process's own generator.
LcgRandom& ProcessRandom();
// Puts the process's generator back to its start state and makes it current.
void ResetRandom();
// Makes `source` current (nullptr: the process's generator). For tests.
void SetRandomSource(RandomSource* source);

}  // namespace mavu
