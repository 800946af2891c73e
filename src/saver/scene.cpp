#include "saver/scene.h"

#include <utility>

namespace mavu {

double BaseScaleFor(int width) { return width >= 320 ? 1.0 : width * 0.0009765625; }

std::uint32_t OtherMonitorRandomStart(int n) {
  return static_cast<std::uint32_t>(n) * 2654435769u;
}

Scene::Scene(int index, const Monitor& monitor)
    : monitor_(monitor),
      own_random_(OtherMonitorRandomStart(index)),
      random_(index == 0 ? SharedRandomSource() : own_random_) {
  surface_.SetDamageLog(&damage_);
}

void Scene::CreateSurface() {
  surface_.SetSize(monitor_.width, monitor_.height);
  damage_.MarkWhole();
}

void Scene::SetPixelFormat(PixelFormat format) {
  surface_.SetPixelFormat(format);
  damage_.MarkWhole();
}

void Scene::ShareSprites(std::span<const std::unique_ptr<TmavuMv>> originals) {
  sprites_.clear();
  for (const auto& original : originals) {
    // A creation that an error ended early can leave entries without a sprite.
    if (!original) continue;
    sprites_.push_back(TmavuMv::SharingPicture(*original));
    sprites_.back()->Random = &random_;
  }
}

void Scene::HandSurfaceToSprites() {
  damage_.MarkWhole();  // a surface new in size or format
  for (auto& sprite : sprites_) {
    sprite->Target = &surface_;
    sprite->ScreenW = surface_.Width();
    sprite->ScreenH = surface_.Height();
    sprite->Scale = BaseScale();
  }
}

void Scene::Step() {
  // Black where the last frame drew, which leaves the whole surface black.
  damage_.ClearDrawn(surface_);
  for (auto& sprite : sprites_) MoveStep(*sprite);
  // Ended before it is shown: a surface without pixels is shown from the
  // draws of the last frame ended.
  const std::span<const Rect> changed = damage_.Changed(surface_);
  damage_.EndFrame();
  if (window_) window_->Present(surface_, changed);
}

void Scene::Resized(int width, int height) {
  if (width == surface_.Width() && height == surface_.Height()) return;
  surface_.SetSize(width, height);  // back in memory of its own, black
  HandSurfaceToSprites();
  if (window_) window_->Present(surface_);
  DrawOnDemand();
}

void Scene::SetWindow(std::unique_ptr<Surface> window) { window_ = std::move(window); }

void Scene::ShowFrames() {
  if (!window_) return;
  window_->Present(surface_);
  DrawOnDemand();
  damage_.MarkWhole();
}

void Scene::DrawOnDemand() {
  if (window_ && window_->DrawsOnDemand(surface_)) surface_.DropPixels();
}

}  // namespace mavu
