// The one process-wide random source. A linear congruential generator with a
// 32-bit state that starts at 0 and is never reseeded, so every run of the
// saver draws the same sequence: step state := state * 134775813 + 1.
// The sound timer and the primary monitor's sprites draw from it, in a fixed
// order (RandomInt, RandomReal, SharedRandomSource); another monitor's sprites
// draw from a generator of their own (an LcgRandom elsewhere on the sequence).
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
  // The process's generator starts at 0; a generator of its own (another
  // monitor's animation) may start elsewhere on the same sequence.
  explicit LcgRandom(std::uint32_t start = 0) : start_(start), state_(start) {}
  std::uint32_t Int(std::uint32_t n) override;
  double Real() override;
  std::uint32_t State() const { return state_; }
  void Reset() { state_ = start_; }

 private:
  void Step() { state_ = state_ * 134775813u + 1u; }
  std::uint32_t start_;
  std::uint32_t state_;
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

// The shared source as an object, for code that is handed a source: each
// draw goes to the source current when it is made, as RandomInt and
// RandomReal do.
RandomSource& SharedRandomSource();

}  // namespace mavu
