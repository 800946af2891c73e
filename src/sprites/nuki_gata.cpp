#include "sprites/nuki_gata.h"

namespace mavu {

int LoadPicture(std::uint8_t, const std::string&, Bitmap*) { return -1; }

int MakeMask(const Bitmap*, Bitmap* mask) { return mask ? 0 : -1; }

int DrawSprite(std::uint8_t, std::int32_t, std::int32_t, const Bitmap*, const Bitmap*, Bitmap*,
               double) {
  return 0;
}

}  // namespace mavu
