#include "saver/frm_mavu.h"

#include "settings/state.h"
#include "platform/runtime/app_errors.h"
#include "platform/runtime/memory_limits.h"
#include "saver/background_sound.h"
#include "saver/saver_palette.h"
#include "settings/settings_file.h"
#include "sprites/mavu_mv.h"
#include "sprites/picture_preparation.h"

#include <algorithm>
#include <span>

#include <FL/Fl.H>
#include <FL/x.H>

namespace mavu {

// A frame draws each sprite once; a frame shown from its draws needs them all.
static_assert(Damage::kCapacity >= kMaxSprites);

TfrMavu::TfrMavu(ScreenInfo screen, std::vector<Monitor> others)
    : screen_(screen), other_monitors_(std::move(others)) {
  Timer1.SetEnabled(false);
  Timer2.SetEnabled(false);
  Timer1.OnTimer = [this] { Timer1Timer(); };
  Timer2.OnTimer = [this] { Timer2Timer(); };
}

TfrMavu::~TfrMavu() = default;

void TfrMavu::FormCreate() {
  SpriteCount = 10;
  for (auto& s : SpriteTable) s.reset();
  AppPath = ExecutableFolder();
  pic_.SetDamageLog(&damage_);
  PaletteDevice = IsPaletteDevice();
  // On a palette display the window's colormap is the saver palette, so the
  // 8-bit pictures and the surface hold indices into it.
  if (PaletteDevice) SetDevicePalette(SaverPalette());
  MoveCount = 0;
  pic_.SetSize(screen_.width, screen_.height);
  pic_.FillRect({0, 0, pic_.Width(), pic_.Height()}, kBlack);
  CloseOnKey = CloseOnMouseMove = CloseOnClick = 1;
  LoadSettings();
  // The other monitors' sprites share the picture objects, which the
  // preparation below fills: a failure further on still leaves every
  // monitor covered.
  CreateOtherMonitors();
  ListSoundFolder(SaveDat, wavFname);
  PreparePictures();
}

void TfrMavu::CreateOtherMonitors() {
  const auto count = static_cast<std::size_t>(std::clamp<std::int32_t>(SpriteCount, 0, kMaxSprites));
  others_.clear();
  for (const Monitor& monitor : other_monitors_) {
    auto scene = std::make_unique<MonitorScene>(
        monitor, OtherMonitorRandomStart(static_cast<int>(others_.size()) + 1));
    scene->CreateSurface();
    scene->ShareSprites(std::span(SpriteTable).first(count));
    others_.push_back(std::move(scene));
  }
}

void TfrMavu::PreparePictures() {
  const auto count = static_cast<std::size_t>(std::clamp<std::int32_t>(SpriteCount, 0, kMaxSprites));
  // The surfaces are already allocated; the pictures share what memory is left.
  std::uint64_t surfaces = pic_.ByteSize();
  for (const auto& scene : others_) surfaces += scene->surface().ByteSize();
  const std::uint64_t budget = PictureBudget(ReadMemoryLimits(), surfaces);
  mavu::PreparePictures(std::span(SpriteTable).first(count), PaletteDevice ? 1 : 0, 0, budget);
}

void TfrMavu::FormShow() {
  if (PaletteDevice) pic_.SetPixelFormat(PixelFormat::k8Bit);
  HandSurfaceToSprites();
  for (auto& scene : others_) {
    if (PaletteDevice) scene->surface().SetPixelFormat(PixelFormat::k8Bit);
    scene->HandSurfaceToSprites();
  }
  StartSoundTimer(SaveDat, wavFname, Timer2);
  if (SpriteCount > 0) {
    Timer1.SetInterval(1000);
    Timer1.SetEnabled(true);
  }
}

void TfrMavu::HandSurfaceToSprites() {
  damage_.MarkWhole();  // a surface new in size or format
  base_scale_ = BaseScaleFor(pic_.Width());
  for (int i = 0; i < SpriteCount; ++i) {
    // A creation that an error ended early can leave entries without a sprite.
    if (!SpriteTable[static_cast<std::size_t>(i)]) continue;
    TmavuMv& sprite = *SpriteTable[static_cast<std::size_t>(i)];
    sprite.Target = &pic_;
    sprite.ScreenW = pic_.Width();
    sprite.ScreenH = pic_.Height();
    sprite.Scale = base_scale_;
  }
}

void TfrMavu::SurfaceResized(int width, int height) {
  if (width == pic_.Width() && height == pic_.Height()) return;
  pic_.SetSize(width, height);  // back in memory of its own
  pic_.FillRect({0, 0, pic_.Width(), pic_.Height()}, kBlack);
  HandSurfaceToSprites();
  if (window_) window_->Present(pic_);
  DrawOnDemand();
}

void TfrMavu::DrawOnDemand() {
  if (window_ && window_->DrawsOnDemand(pic_)) pic_.DropPixels();
}

void TfrMavu::ShowFrames() {
  if (window_) window_->Present(pic_);
  DrawOnDemand();
  damage_.MarkWhole();
  for (auto& scene : others_) scene->ShowFrames();
}

void TfrMavu::Timer1Timer() {
  SelectSaverPalette(true);
  // Black where the last frame drew, which leaves the whole surface black.
  damage_.ClearDrawn(pic_);
  for (int i = 0; i < SpriteCount; ++i)
    if (TmavuMv* sprite = SpriteTable[static_cast<std::size_t>(i)].get()) MoveStep(*sprite);
  // Ended before it is shown: a surface without pixels is shown from the
  // draws of the last frame ended.
  const std::span<const Rect> changed = damage_.Changed(pic_);
  damage_.EndFrame();
  if (window_) window_->Present(pic_, changed);
  // The other monitors after the primary one, each from its own generator,
  // so the primary's draws are those of a saver on one monitor.
  for (auto& scene : others_) scene->Frame();
  SelectSaverPalette(false);
}

// The sound timer: one WAV file of the sound folder, chosen at random.
void TfrMavu::Timer2Timer() { PlayRandomSound(wavFname); }

void TfrMavu::SelectSaverPalette(bool on) {
  if (!PaletteDevice) return;
  if (on) {
    saved_palette_ = DevicePalette();
    SetDevicePalette(SaverPalette());
  } else {
    SetDevicePalette(saved_palette_);
  }
}

void TfrMavu::FormKeyDown() {
  if (CloseOnKey == 1) Close();
}

void TfrMavu::picClick() {
  if (CloseOnClick == 1) Close();
}

void TfrMavu::picMouseMove() {
  if (MoveCount > 10) {
    if (CloseOnMouseMove == 1) Close();
  } else {
    ++MoveCount;
  }
}

bool TfrMavu::FormCloseQuery() { return true; }

void TfrMavu::Close() {
  if (closed_ || !FormCloseQuery()) return;
  closed_ = true;
  if (window_) window_->Hide();
  for (auto& scene : others_)
    if (scene->window()) scene->window()->Hide();
}

void TfrMavu::FormDestroy() {
  if (window_) window_->RestorePointer();
}

// A window's events, as its surface reports them. Input on any monitor's
// window reaches the one form, so the movements are counted over all of them.
class TfrMavu::Events : public SurfaceListener {
 public:
  Events(TfrMavu& form, MonitorScene* scene) : form_(form), scene_(scene) {}
  void OnKeyDown() override { form_.FormKeyDown(); }
  void OnClick() override { form_.picClick(); }
  void OnMouseMove() override { form_.picMouseMove(); }
  void OnCloseRequest() override { form_.Close(); }
  void OnResize(int width, int height) override {
    if (scene_)
      scene_->Resized(width, height);
    else
      form_.SurfaceResized(width, height);
  }

 private:
  TfrMavu& form_;
  MonitorScene* scene_;  // none: the primary monitor's window
};

// A saver window at this place and size: every monitor's carries the saver's
// caption and class, and the saver palette on a palette display.
SurfaceWindowOptions TfrMavu::SaverWindowOptions(int x, int y, int width, int height) const {
  SurfaceWindowOptions options;
  options.x = x;
  options.y = y;
  options.width = width;
  options.height = height;
  options.title = "frMavu";
  options.wm_name = "frMavu";
  options.wm_class = "TfrMavu";
  options.colormap = PaletteDevice ? &SaverPalette() : nullptr;
  return options;
}

void TfrMavu::Run(const SaverHost& host) {
  events_.push_back(std::make_unique<Events>(*this, nullptr));
  if (host.kind == SaverHost::Kind::kForeign) {
    window_ = std::make_unique<ForeignSurface>(fl_display, host.foreign, events_.back().get());
  } else {
    SurfaceWindowOptions options = SaverWindowOptions(screen_.x, screen_.y, screen_.width, screen_.height);
    options.full_screen = host.kind == SaverHost::Kind::kFullScreen;
    options.exact_place = options.full_screen && !others_.empty();
    window_ = std::make_unique<SurfaceWindow>(options, events_.back().get());
  }
  window_->Present(pic_);
  ShowOtherMonitors();
  window_->Show();
  RunHandler("FormShow", [this] { FormShow(); });
  ShowFrames();
  // The errors of creation were held back until the window is up.
  ReleaseErrorReports();
  // Each handler catches its own errors; this catches what a toolkit
  // callback of no handler of ours lets out, and the loop goes on.
  while (!closed_) RunHandler(nullptr, [] { Fl::wait(1e20); });
  FormDestroy();
  Timer1.SetEnabled(false);
  Timer2.SetEnabled(false);
  for (auto& scene : others_) scene->SetWindow(nullptr);
  window_.reset();
}

// Every other monitor gets a window just like the primary's, placed exactly
// on it. They are shown first, so the primary's, shown last, holds the
// keyboard and pointer grab.
void TfrMavu::ShowOtherMonitors() {
  for (auto& scene : others_) {
    const Monitor& m = scene->monitor();
    SurfaceWindowOptions options = SaverWindowOptions(m.x, m.y, m.width, m.height);
    options.exact_place = true;
    options.grab_input = false;
    events_.push_back(std::make_unique<Events>(*this, scene.get()));
    scene->SetWindow(std::make_unique<SurfaceWindow>(options, events_.back().get()));
    scene->window()->Present(scene->surface());
    scene->window()->Show();
  }
}

}  // namespace mavu
