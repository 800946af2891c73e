#include "saver/frm_mavu.h"

#include "app/globals.h"
#include "platform/memory_budget.h"
#include "saver/saver_palette.h"
#include "settings/settings_file.h"
#include "sprites/mavu_mv.h"
#include "sprites/picture_preparation.h"

#include <algorithm>
#include <span>

#include <FL/Fl.H>
#include <FL/x.H>

namespace mavu {

TfrMavu::TfrMavu(ScreenInfo screen) : screen_(screen) {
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
  pic_.SetDeviceDependent(true);
  PaletteDevice = IsPaletteDevice();
  // On a palette display the window's colormap is the saver palette, so the
  // 8-bit pictures and the surface hold indices into it.
  if (PaletteDevice) SetDevicePalette(SaverPalette());
  MoveCount = 0;
  pic_.SetSize(screen_.width, screen_.height);
  pic_.FillRect({0, 0, pic_.Width(), pic_.Height()}, kBlack);
  cursor_hidden_ = true;  // the window hides the pointer when it is shown
  CloseOnKey = CloseOnMouseMove = CloseOnClick = 1;
  LoadSettings();
  SoundFolderStep();
  PreparePictures();
}

void TfrMavu::PreparePictures() {
  const auto count = static_cast<std::size_t>(std::clamp<std::int32_t>(SpriteCount, 0, kMaxSprites));
  // The surface is already allocated; the pictures share what memory is left.
  const std::uint64_t budget = PictureBudget(ReadMemoryLimits(), pic_.ByteSize());
  mavu::PreparePictures(std::span(SpriteTable).first(count), PaletteDevice ? 1 : 0, 0, budget);
}

void TfrMavu::FormShow() {
  if (PaletteDevice) pic_.SetPixelFormat(PixelFormat::k8Bit);
  HandSurfaceToSprites();
  ArmSoundTimer();
  if (SpriteCount > 0) {
    Timer1.SetInterval(1000);
    Timer1.SetEnabled(true);
  }
}

void TfrMavu::HandSurfaceToSprites() {
  base_scale_ = pic_.Width() >= 320 ? 1.0 : pic_.Width() * 0.0009765625;
  for (int i = 0; i < SpriteCount; ++i) {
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
  UseSharedFrameBuffer();
}

void TfrMavu::UseSharedFrameBuffer() {
  if (window_) pic_.MovePixelsTo(window_->SharedFrameBuffer(pic_));
}

void TfrMavu::ReleaseSharedFrameBuffer() { pic_.ReclaimPixels(); }

void TfrMavu::Timer1Timer() {
  SelectSaverPalette(true);
  pic_.FillRect({0, 0, pic_.Width(), pic_.Height()}, kBlack);
  for (int i = 0; i < SpriteCount; ++i) MoveStep(*SpriteTable[static_cast<std::size_t>(i)]);
  if (window_) window_->Present(pic_);
  SelectSaverPalette(false);
}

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
  ReleaseSharedFrameBuffer();  // before the window lets go of it
  if (window_) window_->Hide();
}

void TfrMavu::FormDestroy() {
  if (window_) window_->RestorePointer();
  cursor_hidden_ = false;
}

// The window's events, as the surface reports them.
class TfrMavu::Events : public SurfaceListener {
 public:
  explicit Events(TfrMavu& form) : form_(form) {}
  void OnKeyDown() override { form_.FormKeyDown(); }
  void OnClick() override { form_.picClick(); }
  void OnMouseMove() override { form_.picMouseMove(); }
  void OnCloseRequest() override { form_.Close(); }
  void OnResize(int width, int height) override { form_.SurfaceResized(width, height); }

 private:
  TfrMavu& form_;
};

void TfrMavu::Run(const SaverHost& host) {
  events_ = std::make_unique<Events>(*this);
  if (host.kind == SaverHost::Kind::kForeign) {
    window_ = std::make_unique<ForeignSurface>(fl_display, host.foreign, events_.get());
  } else {
    SurfaceWindowOptions options;
    options.width = screen_.width;
    options.height = screen_.height;
    options.title = "frMavu";
    options.wm_name = "frMavu";
    options.wm_class = "TfrMavu";
    options.colormap = PaletteDevice ? &SaverPalette() : nullptr;
    options.full_screen = host.kind == SaverHost::Kind::kFullScreen;
    window_ = std::make_unique<SurfaceWindow>(options, events_.get());
  }
  window_->Present(pic_);
  window_->Show();
  FormShow();
  window_->Present(pic_);
  UseSharedFrameBuffer();
  while (!closed_) Fl::wait(1e20);
  ReleaseSharedFrameBuffer();
  FormDestroy();
  Timer1.SetEnabled(false);
  Timer2.SetEnabled(false);
  window_.reset();
}

}  // namespace mavu
