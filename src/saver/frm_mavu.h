// The saver window: a borderless, topmost window covering the whole screen,
// whose whole client area is the surface `pic`. It reads the settings and
// prepares the pictures when created, runs the frame timer once shown, and
// closes on a key, a left click or sustained mouse movement.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/raster/bitmap.h"
#include "platform/raster/damage.h"
#include "platform/storage/file_list.h"
#include "platform/x11/monitors.h"
#include "platform/raster/palette.h"
#include "platform/x11/screen.h"
#include "platform/x11/surface_window.h"
#include "platform/runtime/timer.h"
#include "saver/monitor_scene.h"

namespace mavu {

// Where the saver shows its frames.
struct SaverHost {
  enum class Kind {
    kFullScreen,  // its own full-screen window
    kWindowed,    // its own ordinary window, for trying it out
    kForeign,     // a window it was given (a screen-saver daemon's, or the root)
  };
  Kind kind = Kind::kFullScreen;
  Window foreign = 0;
};

class TfrMavu {
 public:
  // The window is built headless: nothing is shown until Run (or a test calls
  // the handlers itself). `screen` is the primary monitor (or the whole
  // screen); every monitor in `others` gets an animation of its own.
  explicit TfrMavu(ScreenInfo screen, std::vector<Monitor> others = {});
  ~TfrMavu();
  TfrMavu(const TfrMavu&) = delete;
  TfrMavu& operator=(const TfrMavu&) = delete;

  // Shows the frames on the display and runs the event loop until the
  // window closes.
  void Run(const SaverHost& host = {});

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
  // The surface follows a window whose size changed: it is made anew, black,
  // and the sprites get its new size.
  void SurfaceResized(int width, int height);

  bool IsPaletteDevice() const { return screen_.palette_device; }
  void SelectSaverPalette(bool on);
  // Asks the window to close; FormCloseQuery decides.
  void Close();
  bool Closed() const { return closed_; }
  // The window is up: it shows the surface whole now, and the frames from
  // here on, every monitor's (drawn on demand where the window can).
  void ShowFrames();

  Bitmap& pic() { return pic_; }
  // The window that shows the frames: Run makes it; a test may hand the
  // headless form one of its own.
  void SetWindow(std::unique_ptr<Surface> window) { window_ = std::move(window); }
  // The other monitors' animations, in the order they were given.
  std::vector<std::unique_ptr<MonitorScene>>& OtherMonitors() { return others_; }
  double BaseScale() const { return base_scale_; }

  Timer Timer1{"Timer1"};  // frame timer
  Timer Timer2{"Timer2"};  // sound timer
  FileList wavFname{"*.wav"};

  std::int32_t MoveCount = 0;
  // On from the start: a creation that an error ended early (before it sets
  // them) must still leave a saver that a key, a click or the mouse ends.
  std::uint8_t CloseOnKey = 1;
  std::uint8_t CloseOnMouseMove = 1;
  std::uint8_t CloseOnClick = 1;

 private:
  void PreparePictures();
  void HandSurfaceToSprites();
  // Where the window can draw the frames it shows from their draws, the
  // surface lets go of its pixels: the saver then holds no screen-sized image.
  void DrawOnDemand();

  class Events;
  void CreateOtherMonitors();
  void ShowOtherMonitors();
  SurfaceWindowOptions SaverWindowOptions(int x, int y, int width, int height) const;

  ScreenInfo screen_;
  Palette saved_palette_{};
  Bitmap pic_;
  Damage damage_;  // what the frames change on pic_
  double base_scale_ = 1.0;
  bool closed_ = false;
  std::vector<Monitor> other_monitors_;
  std::vector<std::unique_ptr<MonitorScene>> others_;
  std::vector<std::unique_ptr<Events>> events_;
  std::unique_ptr<Surface> window_;
};

}  // namespace mavu
