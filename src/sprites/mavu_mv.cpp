/*
 * Builds sprites and runs each frame's motion routine by kind. A new sprite gets bitmaps of its
 * own, while SharingPicture passes on the original's pointers, so the bitmaps live until the last
 * sharer goes.
 */
#include "sprites/mavu_mv.h"

#include <utility>

namespace mavu {

TmavuMv::TmavuMv() : Image(std::make_shared<Bitmap>()), Mask(std::make_shared<Bitmap>()) {}

TmavuMv::TmavuMv(std::shared_ptr<Bitmap> image, std::shared_ptr<Bitmap> mask)
    : Image(std::move(image)), Mask(std::move(mask)) {}

std::unique_ptr<TmavuMv> TmavuMv::SharingPicture(const TmavuMv& original) {
  // std::make_unique could not reach the private constructor.
  std::unique_ptr<TmavuMv> copy(new TmavuMv(original.Image, original.Mask));
  // Position, Scale, screen size, stamp and zoom state keep their defaults, so the motion starts
  // afresh.
  copy->Fname = original.Fname;
  copy->MvType = original.MvType;
  copy->Sp = original.Sp;
  copy->Kasa = original.Kasa;
  return copy;
}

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
