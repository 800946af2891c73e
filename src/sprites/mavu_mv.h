// The sprite: one of the up to ten pictures on the saver screen, with its
// settings, its picture and mask, the surface it draws into and the state of
// its motion. MoveStep advances a sprite by one frame.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/bitmap.h"

namespace mavu {

// X of a travel sprite that has not been put at its start edge yet.
inline constexpr std::int32_t NotPlaced = -999;

class TmavuMv {
 public:
  TmavuMv();
  virtual ~TmavuMv();
  TmavuMv(const TmavuMv&) = delete;
  TmavuMv& operator=(const TmavuMv&) = delete;

  std::string Fname;             // path of the picture file
  const std::unique_ptr<Bitmap> Image;  // the loaded picture, owned, never replaced
  const std::unique_ptr<Bitmap> Mask;   // its transparency mask, owned, never replaced
  Bitmap* Target = nullptr;      // the surface it draws into, borrowed
  std::uint8_t MvType = 0;       // motion kind
  std::int32_t X = NotPlaced;    // left edge on the surface
  std::int32_t Y = NotPlaced;    // top edge on the surface
  double Scale = 1.0;            // base drawing scale
  std::int32_t ScreenW = 0;      // surface size
  std::int32_t ScreenH = 0;
  std::uint8_t Sp = 0;           // speed: 1 fast, anything else normal
  std::uint8_t Kasa = 1;         // overlay: 1 masked (pure white transparent), else opaque
  double StampTime = -1.0;       // time of day the stamp was placed; negative: none
  double ZoomScale = -1.0;       // current zoom scale; negative: start a new zoom

  // The motion kinds, one frame each. Every one returns at once, changing
  // nothing and drawing no random number, while Target is unset.
  void MoveFloatRight();
  void MoveFloatLeft();
  void MoveRight();
  void MoveLeft();
  void MoveFloatUp();
  void MoveFloatDown();
  void MoveUp();
  void MoveDown();
  void MoveStamp();
  void MoveZoom();
};

// Advances the sprite by one frame: runs the routine of its motion kind
// (kinds 10 to 255 move as kind 0).
void MoveStep(TmavuMv& sprite);

}  // namespace mavu
