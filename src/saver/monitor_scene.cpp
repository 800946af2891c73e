#include "saver/monitor_scene.h"

#include <utility>

namespace mavu {

double BaseScaleFor(int width) { return width >= 320 ? 1.0 : width * 0.0009765625; }

std::uint32_t OtherMonitorRandomStart(int n) {
  return static_cast<std::uint32_t>(n) * 2654435769u;
}

MonitorScene::MonitorScene(const Monitor& monitor, std::uint32_t random_start)
    : monitor_(monitor), random_(random_start) {}

void MonitorScene::CreateSurface() {
  surface_.SetDamageLog(&damage_);
  surface_.SetSize(monitor_.width, monitor_.height);
}

void MonitorScene::ShareSprites(std::span<const std::unique_ptr<TmavuMv>> originals) {
  sprites_.clear();
  for (const auto& original : originals) sprites_.push_back(TmavuMv::SharingPicture(*original));
}

void MonitorScene::HandSurfaceToSprites() {
  damage_.MarkWhole();  // a surface new in size or format
  for (auto& sprite : sprites_) {
    sprite->Target = &surface_;
    sprite->ScreenW = surface_.Width();
    sprite->ScreenH = surface_.Height();
    sprite->Scale = BaseScaleFor(surface_.Width());
  }
}

void MonitorScene::Frame() {
  // Black where the last frame drew, which leaves the whole surface black.
  damage_.ClearDrawn(surface_);
  {
    RandomSourceScope own(random_);
    for (auto& sprite : sprites_) MoveStep(*sprite);
  }
  // Ended before it is shown, as the primary monitor's frame.
  const std::span<const Rect> changed = damage_.Changed(surface_);
  damage_.EndFrame();
  if (window_) window_->Present(surface_, changed);
}

void MonitorScene::Resized(int width, int height) {
  if (width == surface_.Width() && height == surface_.Height()) return;
  surface_.SetSize(width, height);  // back in memory of its own, black
  HandSurfaceToSprites();
  if (window_) window_->Present(surface_);
  DrawOnDemand();
}

void MonitorScene::SetWindow(std::unique_ptr<Surface> window) { window_ = std::move(window); }

void MonitorScene::ShowFrames() {
  if (!window_) return;
  window_->Present(surface_);
  DrawOnDemand();
  damage_.MarkWhole();
}

void MonitorScene::DrawOnDemand() {
  if (window_ && window_->DrawsOnDemand(surface_)) surface_.DropPixels();
}

}  // namespace mavu
