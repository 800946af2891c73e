#include "sprites/mavu_mv.h"

namespace mavu {

TmavuMv::TmavuMv() : Image(std::make_unique<Bitmap>()), Mask(std::make_unique<Bitmap>()) {}

TmavuMv::~TmavuMv() = default;

void MoveStep(TmavuMv& sprite) {
  switch (sprite.MvType) {
    case 1: sprite.MoveFloatLeft(); break;
    case 2: sprite.MoveRight(); break;
    case 3: sprite.MoveLeft(); break;
    case 4: sprite.MoveFloatUp(); break;
    case 5: sprite.MoveFloatDown(); break;
    case 6: sprite.MoveUp(); break;
    case 7: sprite.MoveDown(); break;
    case 8: sprite.MoveStamp(); break;
    case 9: sprite.MoveZoom(); break;
    default: sprite.MoveFloatRight(); break;
  }
}

}  // namespace mavu
