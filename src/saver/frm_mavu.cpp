#include "saver/frm_mavu.h"

#include "platform/runtime/app_errors.h"
#include "platform/runtime/memory_limits.h"
#include "saver/background_sound.h"
#include "saver/saver_palette.h"
#include "settings/settings_file.h"
#include "settings/settings_place.h"
#include "sprites/picture_preparation.h"

#include <algorithm>
#include <span>
#include <system_error>

#include <FL/Fl.H>

namespace mavu {

// A frame draws each sprite once, and holds all its draws.
static_assert(Frame::kMaxDraws >= kMaxSprites);

TfrMavu::TfrMavu(ScreenInfo screen, std::vector<Monitor> others) : screen_(screen) {
  scenes_.push_back(std::make_unique<Scene>(0, Monitor{screen.x, screen.y, screen.width, screen.height}));
  for (const Monitor& monitor : others)
    scenes_.push_back(std::make_unique<Scene>(static_cast<int>(scenes_.size()), monitor));
  Timer1.SetEnabled(false);
  Timer2.SetEnabled(false);
  Timer1.OnTimer = [this] { Timer1Timer(); };
  Timer2.OnTimer = [this] { Timer2Timer(); };
}

TfrMavu::~TfrMavu() = default;

// The entries of the sprite table that the frames move.
std::span<const std::unique_ptr<TmavuMv>> TfrMavu::ActiveSprites() const {
  const auto count = static_cast<std::size_t>(std::clamp<std::int32_t>(SpriteCount, 0, kMaxSprites));
  return std::span(SpriteTable).first(count);
}

void TfrMavu::FormCreate() {
  pictures_waiting_ = false;
  SpriteCount = 10;
  for (auto& s : SpriteTable) s.reset();
  PaletteDevice = IsPaletteDevice();
  // On a palette display the window's colormap is the saver palette, so the
  // 8-bit pictures and the surface hold indices into it.
  if (PaletteDevice) SetDevicePalette(SaverPalette());
  MoveCount = 0;
  // Every monitor is covered, black, before anything can fail.
  for (auto& scene : scenes_) scene->CreateSurface();
  CloseOnKey = CloseOnMouseMove = CloseOnClick = 1;
  BuildSprites(LoadSettings(SettingsPlaceOfThisUser().read));
  ListSoundFolder(SaveDat, wavFname);
  pictures_waiting_ = prepare_once_shown_;
  if (!pictures_waiting_) PreparePictures();
}

// A sprite for each leading row that names a picture, with the row's
// settings; the saver animates those and no others.
void TfrMavu::BuildSprites(const Settings& settings) {
  SaveDat = settings.SaveDat;
  SpriteCount = settings.SpriteCount();
  for (std::size_t i = 0; i < static_cast<std::size_t>(SpriteCount); ++i) {
    const PictureRow& row = settings.SpriteTable[i];
    auto sprite = std::make_unique<TmavuMv>();
    sprite->Fname = row.Fname;
    sprite->Sp = row.Sp;
    sprite->MvType = row.MvType;
    sprite->Kasa = row.Kasa;
    SpriteTable[i] = std::move(sprite);
  }
}

// The pictures share what memory is left beside room for a 32-bit image
// of every monitor's screen, for what the windows hold to show the frames
// (a few rows on X11; a compositor's buffers may take whole screens).
std::uint64_t TfrMavu::PictureBudgetBesideScreens() const {
  std::uint64_t screens = 0;
  for (const auto& scene : scenes_)
    screens += BitmapBytes(PixelFormat::k32Bit, scene->canvas().Width(), scene->canvas().Height());
  return PictureBudget(ReadMemoryLimits(), screens);
}

void TfrMavu::PreparePictures() {
  mavu::PreparePictures(ActiveSprites(), PaletteDevice ? 1 : 0, 0, PictureBudgetBesideScreens());
}

// The windows are up, black: the pictures decode on a thread of their own
// while the event loop takes input, and the frames begin once they are ready.
void TfrMavu::StartPictures() {
  pictures_waiting_ = false;
  Fl::flush();
  try {
    pictures_ = std::make_unique<BackgroundPictures>(ActiveSprites(), PaletteDevice ? 1 : 0,
                                                     PictureBudgetBesideScreens(),
                                                     [this] { PicturesReady(); });
    return;
  } catch (const std::system_error&) {
    // No thread to be had: the pictures are prepared here, as creation would.
  }
  RunHandler("FormCreate", [this] { PreparePictures(); });
  BeginFrames();
}

// The pictures are decoded: the sprites take them and the frames begin. An
// error of the preparation is held until then and comes up above the
// windows, as creation's errors do. The first frame comes a frame interval
// after the windows came up, as when creation prepares the pictures, or at
// once when the decoding took longer.
void TfrMavu::PicturesReady() {
  if (closed_) return;
  HoldErrorReports();
  RunHandler("FormCreate", [this] { pictures_->HandOver(); });
  BeginFrames();
  if (Timer1.Armed()) {
    const auto since = std::chrono::steady_clock::now() - shown_at_;
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
    const int interval = Timer1.Interval();
    Timer1.StartAfter(interval - static_cast<int>(std::clamp<std::int64_t>(waited, 0, interval)));
  }
  ReleaseErrorReports();
}

void TfrMavu::BeginFrames() {
  RunHandler("FormShow", [this] { FormShow(); });
  ShowFrames();
}

// Every scene moves sprites of its own that share the table's pictures.
void TfrMavu::FormShow() {
  for (auto& scene : scenes_) {
    if (PaletteDevice) scene->SetPixelFormat(PixelFormat::k8Bit);
    scene->ShareSprites(ActiveSprites());
    scene->HandSurfaceToSprites();
  }
  StartSoundTimer(SaveDat, wavFname, Timer2);
  if (SpriteCount > 0) {
    Timer1.SetInterval(1000);
    Timer1.SetEnabled(true);
  }
}

void TfrMavu::ShowFrames() {
  for (auto& scene : scenes_) scene->ShowFrames();
}

void TfrMavu::Timer1Timer() {
  SelectSaverPalette(true);
  // The primary monitor's scene first: the process's source gives it the
  // draws of a saver on one monitor, between the sound timer's.
  for (auto& scene : scenes_) scene->Step();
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
  for (auto& scene : scenes_)
    if (scene->window()) scene->window()->Hide();
}

void TfrMavu::FormDestroy() {
  for (auto& scene : scenes_)
    if (scene->window()) scene->window()->RestorePointer();
}

// A window's events, as its surface reports them. Input on any monitor's
// window reaches the one form, so the movements are counted over all of them.
class TfrMavu::Events : public SurfaceListener {
 public:
  Events(TfrMavu& form, Scene& scene) : form_(form), scene_(scene) {}
  void OnKeyDown() override { form_.FormKeyDown(); }
  void OnClick() override { form_.picClick(); }
  void OnMouseMove() override { form_.picMouseMove(); }
  void OnCloseRequest() override { form_.Close(); }
  void OnResize(int width, int height) override { scene_.Resized(width, height); }

 private:
  TfrMavu& form_;
  Scene& scene_;
};

// A window for every scene, holding its black frame until it is shown.
// With several monitors each window lies exactly on its own; the primary's
// takes the keyboard and pointer.
void TfrMavu::MakeWindows(const SaverHost& host) {
  const SurfaceBackend& backend = SurfaceBackendFor(host);
  for (std::size_t i = 0; i < scenes_.size(); ++i) {
    const auto& scene = scenes_[i];
    events_.push_back(std::make_unique<Events>(*this, *scene));
    SurfaceRequest request;
    request.host = host;
    request.place = scene->monitor();
    request.monitor = static_cast<int>(i);
    request.primary = scene == scenes_.front();
    request.several = scenes_.size() > 1;
    request.palette = PaletteDevice;
    scene->SetWindow(backend.create(request, events_.back().get()));
    scene->ShowFrames();
  }
}

void TfrMavu::Run(const SaverHost& host) {
  MakeWindows(host);
  // The other monitors' windows first, so that the primary's, shown last,
  // holds the keyboard and pointer grab.
  for (std::size_t i = 1; i < scenes_.size(); ++i) scenes_[i]->window()->Show();
  scenes_.front()->window()->Show();
  shown_at_ = std::chrono::steady_clock::now();
  if (pictures_waiting_) StartPictures();
  else BeginFrames();
  // The errors of creation were held back until the window is up.
  ReleaseErrorReports();
  // Each handler catches its own errors; this catches what a toolkit
  // callback of no handler of ours lets out, and the loop goes on.
  while (!closed_) RunHandler(nullptr, [] { Fl::wait(1e20); });
  // A decoding still under way stops within a few rows.
  pictures_.reset();
  FormDestroy();
  Timer1.SetEnabled(false);
  Timer2.SetEnabled(false);
  for (auto& scene : scenes_) scene->SetWindow(nullptr);
}

}  // namespace mavu
