// The saver form: one scene per monitor, the primary's as scene 0, each
// shown in a window (full screen, an ordinary window for trying it out, or a
// window it was given). It reads the settings when created and prepares the
// pictures then or, in the saver, on a thread of its own once the windows are
// up; runs the frame timer once the pictures are ready, asking every scene
// for its frame; and closes on a key, a left click or sustained mouse
// movement on any of them, also while the pictures are still decoding.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/raster/palette.h"
#include "platform/runtime/timer.h"
#include "platform/storage/file_list.h"
#include "platform/x11/monitors.h"
#include "platform/x11/screen.h"
#include "saver/background_pictures.h"
#include "saver/scene.h"
#include "saver/surface_backends.h"
#include "settings/settings.h"
#include "sprites/mavu_mv.h"

namespace mavu {

class TfrMavu {
 public:
  // The window is built headless: nothing is shown until Run (or a test calls
  // the handlers itself). `screen` is the primary monitor (or the whole
  // screen), scene 0; every monitor in `others` gets a scene of its own.
  explicit TfrMavu(ScreenInfo screen, std::vector<Monitor> others = {});
  ~TfrMavu();
  TfrMavu(const TfrMavu&) = delete;
  TfrMavu& operator=(const TfrMavu&) = delete;

  // Shows the frames on the display and runs the event loop until the
  // window closes.
  void Run(const SaverHost& host = {});
  // Creation leaves the pictures to Run, which decodes them on a thread of
  // its own once the windows are up, black, and taking input; the frames
  // begin when they are ready. Without it (tests, benchmarks) FormCreate
  // prepares them before it returns.
  void PreparePicturesOnceShown() { prepare_once_shown_ = true; }
  // Gives every scene a window from the backend that serves `host`, holding
  // the scene's black frame until it is shown. Run does it first; a test
  // may do it alone (SaverHost::Kind::kHeadless).
  void MakeWindows(const SaverHost& host);

  // Handlers, in the order they run over a saver's life.
  void FormCreate();
  void FormShow();
  void Timer1Timer();
  void Timer2Timer();
  void FormKeyDown();
  void picClick();
  void picMouseMove();
  bool FormCloseQuery();
  void FormDestroy();

  bool IsPaletteDevice() const { return screen_.palette_device; }
  void SelectSaverPalette(bool on);
  // Asks the window to close; FormCloseQuery decides.
  void Close();
  bool Closed() const { return closed_; }
  // The windows are up: each shows its scene's frame whole now, and the
  // frames from here on.
  void ShowFrames();

  // Every monitor's scene: the primary's first, then the others in the
  // order they were given.
  std::vector<std::unique_ptr<Scene>>& Scenes() { return scenes_; }
  double BaseScale() const { return scenes_.front()->BaseScale(); }

  Timer Timer1{"Timer1"};  // frame timer
  Timer Timer2{"Timer2"};  // sound timer
  FileList wavFname{"*.wav"};

  // The sprites, built at creation from the settings' picture rows; the
  // first SpriteCount of them are animated, and the rest stay empty.
  std::array<std::unique_ptr<TmavuMv>, kMaxSprites> SpriteTable;
  std::int32_t SpriteCount = 0;
  SSAVEDAT SaveDat;             // the sound settings, as the sound folder leaves them
  bool PaletteDevice = false;   // the display uses a palette

  std::int32_t MoveCount = 0;
  // On from the start: a creation that an error ended early (before it sets
  // them) must still leave a saver that a key, a click or the mouse ends.
  std::uint8_t CloseOnKey = 1;
  std::uint8_t CloseOnMouseMove = 1;
  std::uint8_t CloseOnClick = 1;

 private:
  void BuildSprites(const Settings& settings);
  std::span<const std::unique_ptr<TmavuMv>> ActiveSprites() const;
  void PreparePictures();
  std::uint64_t PictureBudgetBesideScreens() const;
  void StartPictures();
  void PicturesReady();
  void BeginFrames();

  class Events;

  ScreenInfo screen_;
  Palette saved_palette_{};
  bool closed_ = false;
  std::vector<std::unique_ptr<Scene>> scenes_;  // never empty
  std::vector<std::unique_ptr<Events>> events_;
  bool prepare_once_shown_ = false;
  bool pictures_waiting_ = false;  // creation left the pictures to Run
  std::chrono::steady_clock::time_point shown_at_;
  // Last: it goes first, stopping its decoding before the sprites go.
  std::unique_ptr<BackgroundPictures> pictures_;
};

}  // namespace mavu
