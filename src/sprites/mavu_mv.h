// The sprite: one of the up to ten pictures on the saver screen, with its
// settings, its picture and mask, the surface it draws into and the state of
// its motion. MoveStep advances a sprite by one frame.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/raster/bitmap.h"
#include "platform/raster/canvas.h"
#include "platform/runtime/random.h"

namespace mavu {

// X of a travel sprite that has not been put at its start edge yet.
inline constexpr std::int32_t NotPlaced = -999;

class TmavuMv {
 public:
  TmavuMv();
  ~TmavuMv();
  // A sprite with the same settings as `original` that shows the very same
  // picture and mask (shared, not copied), with a motion of its own: the
  // sprite of a monitor's animation. It has no Target yet.
  static std::unique_ptr<TmavuMv> SharingPicture(const TmavuMv& original);
  TmavuMv(const TmavuMv&) = delete;
  TmavuMv& operator=(const TmavuMv&) = delete;

  std::string Fname;             // path of the picture file
  // The loaded picture and its transparency mask: owned (together with the
  // sprites that share them), never replaced.
  const std::shared_ptr<Bitmap> Image;
  const std::shared_ptr<Bitmap> Mask;
  Canvas* Target = nullptr;      // the screen it draws into, borrowed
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
  // Where its motion draws random numbers from: the shared source, unless
  // the scene it moves in has a generator of its own. Borrowed, never none.
  RandomSource* Random = &SharedRandomSource();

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

 private:
  TmavuMv(std::shared_ptr<Bitmap> image, std::shared_ptr<Bitmap> mask);
};

// Advances the sprite by one frame: runs the routine of its motion kind
// (kinds 10 to 255 move as kind 0).
void MoveStep(TmavuMv& sprite);

}  // namespace mavu
