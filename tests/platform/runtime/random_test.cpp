#include <gtest/gtest.h>

#include "platform/runtime/random.h"

namespace mavu {
namespace {

// The generator's first states from seed 0 are 1, 134775814, ...: each draw
// steps once and then scales the new state.
TEST(Random, FirstDrawsFromSeedZero) {
  ResetRandom();
  EXPECT_EQ(RandomInt(100), 0u);             // state 1
  EXPECT_EQ(ProcessRandom().State(), 1u);
  EXPECT_EQ(RandomInt(1000), 31u);           // state 134775814: 134775814*1000 >> 32
  EXPECT_EQ(ProcessRandom().State(), 134775814u);
  const double r = RandomReal();             // state 134775814*134775813+1 mod 2^32
  const std::uint32_t s3 = 134775814u * 134775813u + 1u;
  EXPECT_EQ(ProcessRandom().State(), s3);
  EXPECT_DOUBLE_EQ(r, s3 / 4294967296.0);
  EXPECT_GE(r, 0.0);
  EXPECT_LT(r, 1.0);
}

TEST(Random, ResetStartsTheSequenceAgain) {
  ResetRandom();
  const auto a = RandomInt(640), b = RandomInt(480);
  ResetRandom();
  EXPECT_EQ(RandomInt(640), a);
  EXPECT_EQ(RandomInt(480), b);
}

TEST(Random, IntBelowZeroOrOneIsZero) {
  ResetRandom();
  for (int i = 0; i < 100; ++i) {
    EXPECT_EQ(RandomInt(0), 0u);
    EXPECT_EQ(RandomInt(1), 0u);
  }
}

class Scripted : public RandomSource {
 public:
  std::uint32_t Int(std::uint32_t) override { return 7; }
  double Real() override { return 0.5; }
};

TEST(Random, ReplacedSourceIsUsedUntilReset) {
  Scripted scripted;
  SetRandomSource(&scripted);
  EXPECT_EQ(RandomInt(100), 7u);
  EXPECT_EQ(RandomReal(), 0.5);
  ResetRandom();
  EXPECT_EQ(RandomInt(100), 0u);
}

// The shared source as an object steps whatever source is current at each
// draw: the process's generator, or one a test put in place later.
TEST(Random, SharedSourceDrawsFromTheCurrentOne) {
  ResetRandom();
  RandomSource& shared = SharedRandomSource();
  LcgRandom reference;
  EXPECT_EQ(shared.Int(1000), reference.Int(1000));
  EXPECT_EQ(shared.Real(), reference.Real());
  EXPECT_EQ(ProcessRandom().State(), reference.State());
  Scripted scripted;
  SetRandomSource(&scripted);
  EXPECT_EQ(shared.Int(1000), 7u);
  EXPECT_EQ(shared.Real(), 0.5);
  EXPECT_EQ(ProcessRandom().State(), reference.State()) << "the process's generator was left alone";
  ResetRandom();
}

TEST(Random, AGeneratorStartsWhereItIsToldAndResetsThere) {
  LcgRandom g(12345);
  EXPECT_EQ(g.State(), 12345u);
  const std::uint32_t first = g.Int(1u << 31);
  EXPECT_EQ(g.State(), 12345u * 134775813u + 1u);
  g.Reset();
  EXPECT_EQ(g.Int(1u << 31), first);
}

}  // namespace
}  // namespace mavu
