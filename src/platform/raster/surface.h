// Where a scene's frames are shown: a window of a display backend (an X11
// window, a daemon's X11 window, a Wayland toplevel) or a bitmap in memory
// (HeadlessSurface). The saver makes one surface for each monitor it covers,
// hands it every frame of that monitor's scene, and hears the window's input
// through a SurfaceListener. The interface knows no display system; a
// backend implements it on raster (frames, bitmaps, DrawFramePiece) and
// runtime (the error handler, the event loop) alone.
//
// What a surface does:
// - Present(frame): the window shows `frame` from its top-left corner. The
//   frame's draws (frame.h) are all there is: for each area to put on the
//   screen, draw it with DrawFramePiece(frame.draws.Span(), area, out), `out`
//   a Bitmap of frame.format that views the destination memory
//   (Bitmap::Wrap with the destination's row stride). Where the window's
//   pixels are laid out otherwise than frame.format (32-bit words
//   0x00RRGGBB, which is wl_shm's XRGB8888 and X11's usual 24-bit TrueColor
//   in LSBFirst order; or 8-bit palette indices), draw into a bitmap of
//   frame.format and convert from it.
//   Which areas: frame.changed, where the destination holds the frame
//   before (the last one presented); the whole frame (WholeFrame) where it
//   does not: the first frame, a new size, contents lost (an exposure), a
//   buffer that held an older frame (or, for such a buffer, frame.changed
//   together with the changed areas of every frame since it was drawn).
//   A frame of a size the window does not have yet (a resize on its way) is
//   shown at its own size from the corner.
//   Present may come before Show and while the window is hidden: the surface
//   keeps the last frame (a copy; the pictures its draws point to outlive
//   the surface) and shows it whole when the window comes up and whenever
//   its contents must be drawn again. It must not wait for the screen's next
//   refresh: one frame a second, at most a few pictures.
// - Show(): the window appears, black from its first moment (before any
//   frame is drawn into it), and starts reporting input. What kind of window
//   (full screen on a monitor, ordinary, someone else's) the backend was told
//   when the surface was made. Hide(): it goes, releasing any grab; a
//   surface may be shown again.
// - RestorePointer(): the pointer, hidden over a full-screen window, shows
//   again (the saver is ending).
// - The listener hears the window's events on the GUI thread, from the
//   program's one event loop (FLTK's Fl::wait; a backend with a connection
//   of its own watches its descriptor there, Fl::add_fd), each call inside
//   the application-wide error handler (RunHandler). The listener may call
//   back into the surface (Present, Hide) from within an event.
// - A surface's destructor hides it; the listener outlives the surface.
#pragma once

#include "platform/raster/frame.h"

namespace mavu {

class SurfaceListener {
 public:
  virtual ~SurfaceListener() = default;
  // A key went down, a modifier alone too.
  virtual void OnKeyDown() = 0;
  // The left button was pressed and released over the window.
  virtual void OnClick() = 0;
  // The pointer moved over the window: once for every motion event.
  virtual void OnMouseMove() = 0;
  // The window was closed, or it or its display went away.
  virtual void OnCloseRequest() = 0;
  // The window's size changed, in device pixels. The scene answers at once,
  // from within the call, with a whole frame of the new size.
  virtual void OnResize(int width, int height) = 0;
};

class Surface {
 public:
  virtual ~Surface() = default;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  // Shows `frame` (see above). Returns once the frame is handed over; the
  // surface does not look at `frame` again, only at its own copy.
  virtual void Present(const Frame& frame) = 0;
  virtual void RestorePointer() {}
};

}  // namespace mavu
