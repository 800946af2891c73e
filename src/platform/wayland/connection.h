// The connection to the Wayland compositor that WAYLAND_DISPLAY names, and
// the globals the saver's windows use: xdg_wm_base for the windows, wl_shm
// for their pixels, the seat for input, and the outputs to cover. It is read
// from the program's event loop; when the compositor goes, every window
// hears OnCloseRequest.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/runtime/fd_watch.h"
#include "platform/wayland/output.h"
#include "platform/wayland/seat.h"

struct wl_compositor;
struct wl_display;
struct wl_registry;
struct wl_shm;
struct xdg_wm_base;
struct zxdg_output_manager_v1;

namespace mavu::wayland {

class Window;

class Connection {
 public:
  // Connected, with the outputs described; nullptr when WAYLAND_DISPLAY is
  // not set, no compositor answers there, or it lacks xdg_wm_base or wl_shm.
  static std::unique_ptr<Connection> Open();
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  wl_display* display() const { return display_; }
  wl_compositor* compositor() const { return compositor_; }
  wl_shm* shm() const { return shm_; }
  xdg_wm_base* wm_base() const { return wm_base_; }
  Seat* seat() const { return seat_.get(); }  // none when the compositor has no seat
  // The outputs, in the order the compositor announced them.
  const std::vector<std::unique_ptr<Output>>& outputs() const { return outputs_; }
  // The outputs as they were when the connection opened, in the order the
  // saver covers them (CoverOrder: the primary first).
  const std::vector<const Output*>& Covered() const { return covered_; }

  // Runs (from the event loop) when an output comes or goes after Open.
  std::function<void()> outputs_changed;

  // The windows told when the compositor goes (each window adds itself).
  void Add(Window* window);
  void Remove(Window* window);

  // The socket, readable when the compositor has sent something.
  int Fd() const;
  // Reads what the compositor sent and handles it. False once the
  // connection is lost (the compositor has gone).
  bool Dispatch();
  // Handles what was read already and sends the requests made: before the
  // event loop waits. False once the connection is lost.
  bool Flush();
  // Sends the requests made, handling nothing.
  void Send();
  // Sends the requests and handles everything the compositor answers to them.
  bool Roundtrip();
  bool Lost() const { return lost_; }

  // The registry's events.
  void Global(wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version);
  void GlobalRemoved(std::uint32_t name);

 private:
  explicit Connection(wl_display* display) : display_(display) {}
  bool Check(int result);
  void Watch();
  void TellLost();

  wl_display* display_;
  wl_registry* registry_ = nullptr;
  wl_compositor* compositor_ = nullptr;
  wl_shm* shm_ = nullptr;
  xdg_wm_base* wm_base_ = nullptr;
  zxdg_output_manager_v1* output_manager_ = nullptr;
  std::unique_ptr<Seat> seat_;
  std::vector<std::unique_ptr<Output>> outputs_;
  std::vector<const Output*> covered_;
  std::vector<Window*> windows_;
  std::unique_ptr<FdWatch> watch_;
  bool opened_ = false;
  bool lost_ = false;
  bool told_lost_ = false;
};

}  // namespace mavu::wayland
