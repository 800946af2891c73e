/*
 * Moves one monitor's sprites over its canvas and presents each finished frame to the window, if
 * there is one. The sprites keep pointers to the canvas and random source but copies of the size
 * and scale, so HandSurfaceToSprites has to follow ShareSprites and each change of size.
 */
#include "saver/scene.h"

#include <utility>

namespace mavu {

double BaseScaleFor(int width) { return width >= 320 ? 1.0 : width * 0.0009765625; }

std::uint32_t OtherMonitorRandomStart(int n) {
  // The unsigned product wraps instead of overflowing: n = 2 gives 1013904242.
  return static_cast<std::uint32_t>(n) * 2654435769u;
}

Scene::Scene(int index, const Monitor& monitor)
    : monitor_(monitor),
      own_random_(OtherMonitorRandomStart(index)),
      random_(index == 0 ? SharedRandomSource() : own_random_) {}

void Scene::CreateSurface() { canvas_.Reset({monitor_.width, monitor_.height}, PixelFormat::k32Bit); }

// Size and canvas address stay the same, so the sprites needn't be handed the canvas again.
void Scene::SetPixelFormat(PixelFormat format) { canvas_.Reset(canvas_.size(), format); }

void Scene::ShareSprites(std::span<const std::unique_ptr<TmavuMv>> originals) {
  sprites_.clear();
  for (const auto& original : originals) {
    // A creation that an error ended early can leave entries without a sprite.
    if (!original) continue;
    sprites_.push_back(TmavuMv::SharingPicture(*original));
    // For scenes after 0 this points into the scene itself, which must outlive its sprites'
    // drawing.
    sprites_.back()->Random = &random_;
  }
}

void Scene::HandSurfaceToSprites() {
  for (auto& sprite : sprites_) {
    sprite->Target = &canvas_;
    sprite->ScreenW = canvas_.Width();
    sprite->ScreenH = canvas_.Height();
    sprite->Scale = BaseScale();
  }
}

void Scene::Step() {
  for (auto& sprite : sprites_) MoveStep(*sprite);
  const Frame& frame = canvas_.EndFrame();
  if (window_) window_->Present(frame);
}

void Scene::Resized(int width, int height) {
  if (width == canvas_.Width() && height == canvas_.Height()) return;
  canvas_.Reset({width, height}, canvas_.Format());
  HandSurfaceToSprites();
  ShowFrames();
}

void Scene::SetWindow(std::unique_ptr<Surface> window) { window_ = std::move(window); }

void Scene::ShowFrames() {
  if (window_) window_->Present(canvas_.LastFrame());
}

}  // namespace mavu
