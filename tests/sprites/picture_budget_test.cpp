// The pictures' memory budget: the smallest of the memory limits less the surfaces.
#include "sprites/picture_preparation.h"

#include <gtest/gtest.h>

#include "platform/runtime/memory_limits.h"

namespace mavu {
namespace {

constexpr std::uint64_t kMiB = 1 << 20;
constexpr std::uint64_t kNone = kUnlimitedMemory;

TEST(PictureBudget, IsTheSmallestLimitLessTheSurfaces) {
  struct Case {
    MemoryLimits limits;
    std::uint64_t surfaces, budget;
  } cases[] = {
      {{8000 * kMiB, kNone, kNone}, 8 * kMiB, 3992 * kMiB},  // half of what is available
      {{8000 * kMiB, 1000 * kMiB, kNone}, 8 * kMiB, 992 * kMiB},
      {{8000 * kMiB, kNone, 500 * kMiB}, 8 * kMiB, 492 * kMiB},
      {{8000 * kMiB, 1000 * kMiB, 500 * kMiB}, 600 * kMiB, 0},
      {{kNone, kNone, kNone}, 8 * kMiB, kNone},
  };
  for (const Case& c : cases) EXPECT_EQ(PictureBudget(c.limits, c.surfaces), c.budget);
}

// Whatever this machine says, the budget is below what it has available.
TEST(PictureBudget, ThisMachinesBudgetIsBelowItsAvailableMemory) {
  const MemoryLimits limits = ReadMemoryLimits();
  ASSERT_NE(limits.available, kNone);
  EXPECT_LE(PictureBudget(limits, 0), limits.available / 2);
}

}  // namespace
}  // namespace mavu
