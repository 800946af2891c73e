/*
 * Counts rows up to the first empty Fname, checking the bound before each read.
 */
#include "settings/settings.h"

namespace mavu {

std::int32_t Settings::SpriteCount() const {
  std::int32_t count = 0;
  while (count < kMaxSprites && !SpriteTable[static_cast<std::size_t>(count)].Fname.empty()) ++count;
  return count;
}

}  // namespace mavu
