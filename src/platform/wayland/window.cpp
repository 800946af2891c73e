#include "platform/wayland/window.h"

#include <wayland-client.h>

#include "platform/runtime/app_errors.h"
#include "platform/wayland/connection.h"
#include "platform/wayland/output.h"
#include "xdg-shell-client-protocol.h"

namespace mavu::wayland {
namespace {

Window* WindowOf(void* data) { return static_cast<Window*>(data); }

const xdg_surface_listener kXdgSurfaceListener = {
    [](void* d, xdg_surface*, std::uint32_t serial) { WindowOf(d)->ConfigureDone(serial); },
};

const xdg_toplevel_listener kToplevelListener = {
    [](void* d, xdg_toplevel*, std::int32_t w, std::int32_t h, wl_array*) { WindowOf(d)->Configure(w, h); },
    [](void* d, xdg_toplevel*) { WindowOf(d)->CloseRequest(); },
    [](void*, xdg_toplevel*, std::int32_t, std::int32_t) {},
    [](void*, xdg_toplevel*, wl_array*) {},
};

}  // namespace

Window::Window(Connection& connection, const Output& output, SurfaceListener* listener)
    : connection_(connection),
      output_(output),
      listener_(listener),
      buffers_(connection.shm(), [this] {
        // A frame whose buffer the compositor held is shown as soon as it lets go of one.
        if (buffers_.Owed()) Redraw();
      }),
      scale_(output.info().scale),
      size_{output.info().Width(), output.info().Height()} {
  connection_.Add(this);
}

Window::~Window() {
  Hide();
  connection_.Remove(this);
}

void Window::Show() {
  if (surface_) return;
  surface_ = wl_compositor_create_surface(connection_.compositor());
  xdg_surface_ = xdg_wm_base_get_xdg_surface(connection_.wm_base(), surface_);
  xdg_surface_add_listener(xdg_surface_, &kXdgSurfaceListener, this);
  toplevel_ = xdg_surface_get_toplevel(xdg_surface_);
  xdg_toplevel_add_listener(toplevel_, &kToplevelListener, this);
  xdg_toplevel_set_title(toplevel_, "Mavu32");
  xdg_toplevel_set_app_id(toplevel_, "mavu32");
  xdg_toplevel_set_fullscreen(toplevel_, output_.handle());
  wl_surface_set_buffer_scale(surface_, scale_);
  // The first commit carries no buffer: the compositor answers it with the
  // size it gives the window.
  wl_surface_commit(surface_);
  if (Seat* seat = connection_.seat()) seat->Watch(surface_, listener_);
  connection_.Roundtrip();
}

void Window::Hide() {
  if (!surface_) return;
  if (Seat* seat = connection_.seat()) seat->Unwatch(surface_);
  xdg_toplevel_destroy(toplevel_);
  xdg_surface_destroy(xdg_surface_);
  wl_surface_destroy(surface_);
  toplevel_ = nullptr;
  xdg_surface_ = nullptr;
  surface_ = nullptr;
  configured_ = false;
  buffers_.Reset();
  connection_.Send();
}

void Window::ConfigureDone(std::uint32_t serial) {
  xdg_surface_ack_configure(xdg_surface_, serial);
  configured_ = true;
  if (output_.info().scale != scale_) {
    scale_ = output_.info().scale;
    wl_surface_set_buffer_scale(surface_, scale_);
  }
  // No size asked: the output's own.
  const Size size{asked_w_ > 0 ? asked_w_ * scale_ : output_.info().Width(),
                  asked_h_ > 0 ? asked_h_ * scale_ : output_.info().Height()};
  committed_ = false;
  if (size != size_) {
    size_ = size;
    // The scene answers with a whole frame of the new size.
    RunHandler("OnResize", [this, size] { listener_->OnResize(size.width, size.height); });
  }
  // The acknowledgement goes with a buffer of the size asked for.
  if (!committed_) Redraw();
}

void Window::CloseRequest() { RunHandler("OnCloseRequest", [this] { listener_->OnCloseRequest(); }); }

bool Window::Fits(const Frame& frame) const {
  return configured_ && frame.size.width <= size_.width && frame.size.height <= size_.height &&
         frame.size.width % scale_ == 0 && frame.size.height % scale_ == 0;
}

void Window::Present(const Frame& frame) {
  kept_ = frame;
  if (!surface_ || !Fits(frame)) {
    stale_ = true;  // what it changed never reached a buffer
    return;
  }
  Commit(frame);
}

// The last frame again, whole where frames went unshown; black when there
// is none that fits.
void Window::Redraw() {
  Frame frame;
  if (Fits(kept_))
    frame = kept_;
  else
    frame.size = size_;
  frame.changed.Clear();
  Commit(frame);
}

void Window::Commit(const Frame& frame) {
  if (!surface_ || !configured_) return;
  ShmBuffer* buffer = buffers_.Draw(stale_ ? WholeFrame(frame) : frame);
  if (!buffer) return;
  stale_ = false;
  wl_surface_attach(surface_, buffer->handle(), 0, 0);
  for (const Rect& r : buffers_.Damage()) wl_surface_damage_buffer(surface_, r.left, r.top, r.Width(), r.Height());
  buffer->Attached();
  wl_surface_commit(surface_);
  committed_ = true;
  connection_.Send();
}

}  // namespace mavu::wayland
