/*
 * Acts as a Wayland client that shows plain windows, sends fake input and counts the keyboard and
 * pointer events it gets back. The constructor connects and lets one roundtrip fill State with the
 * globals the compositor announces; methods that need a global test it first and return false
 * without it. Requests are only queued until a roundtrip or dispatch sends them, and listeners run
 * only inside those calls, on the caller's thread, so State needs no lock. Each window follows the
 * same order: create the surface and its role, commit without a buffer, wait for the configure
 * event, then attach pixels.
 */
#include "e2e/wayland_test_client.h"

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>
#include <utility>
#include <stdexcept>
#include <vector>

#include "fake-input-client-protocol.h"
#include "idle-inhibit-unstable-v1-client-protocol.h"
#include "kde-output-device-v2-client-protocol.h"
#include "kde-output-management-v2-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace mavu::e2e {

// Listeners hold this struct's raw address, so it lives on the heap behind s_ and must outlast the
// connection. A null global pointer means that the compositor has not offered that interface.
struct WaylandTestClient::State {
  wl_display* display = nullptr;
  wl_registry* registry = nullptr;
  // Holds the name of each announced interface, bound or not, which is what Offers looks up.
  std::set<std::string> globals;
  wl_compositor* compositor = nullptr;
  wl_shm* shm = nullptr;
  xdg_wm_base* wm_base = nullptr;
  org_kde_kwin_fake_input* fake_input = nullptr;
  zwp_idle_inhibit_manager_v1* inhibit_manager = nullptr;
  wl_surface* surface = nullptr;
  xdg_surface* shell_surface = nullptr;
  xdg_toplevel* toplevel = nullptr;
  wl_buffer* buffer = nullptr;
  zwp_idle_inhibitor_v1* inhibitor = nullptr;
  bool configured = false;
  // CoverOutputs: the seat, the outputs and a full-screen window on each.
  std::uint32_t seat_name = 0, seat_version = 0;
  // DisableOutput: KWin's output management and its output devices (name, version).
  std::pair<std::uint32_t, std::uint32_t> output_management{};
  // Kept in the order of announcement, which is the order DisableOutput's index counts in. The
  // devices are bound only for the length of that call.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> output_devices;
  wl_seat* seat = nullptr;
  wl_keyboard* keyboard = nullptr;
  wl_pointer* pointer = nullptr;
  std::vector<wl_output*> outputs;
  struct Cover {
    wl_surface* surface = nullptr;
    xdg_surface* shell_surface = nullptr;
    xdg_toplevel* toplevel = nullptr;
    wl_buffer* buffer = nullptr;
    int width = 0, height = 0;
    bool configured = false;
  };
  // covers[i] is the window on outputs[i]. Listeners keep pointers to the elements, so the vector
  // must not reallocate while the windows exist.
  std::vector<Cover> covers;
  // Running counts since the start or the last ResetInput, raised by the keyboard and pointer
  // listeners.
  Input received;
};

namespace {

// Binds at the lower of the offered and the wanted version, because asking for more than was
// announced is a protocol error: offered 7 and wanted 4 gives 4, offered 3 gives 3. The wanted
// version also bounds which events can arrive, so raising it may call for more listener entries.
template <typename T>
T* Bind(wl_registry* registry, std::uint32_t name, const wl_interface* interface, std::uint32_t version,
        std::uint32_t wanted) {
  return static_cast<T*>(wl_registry_bind(registry, name, interface, version < wanted ? version : wanted));
}

// Runs for each global during the constructor's roundtrip, and again in any later dispatch when
// the compositor announces a new one, such as an output plugged in.
void OnGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
              std::uint32_t version) {
  auto* s = static_cast<WaylandTestClient::State*>(data);
  s->globals.insert(interface);
  const std::string i = interface;
  if (i == wl_compositor_interface.name)
    s->compositor = Bind<wl_compositor>(registry, name, &wl_compositor_interface, version, 4);
  else if (i == wl_shm_interface.name)
    s->shm = Bind<wl_shm>(registry, name, &wl_shm_interface, version, 1);
  else if (i == xdg_wm_base_interface.name)
    s->wm_base = Bind<xdg_wm_base>(registry, name, &xdg_wm_base_interface, version, 1);
  else if (i == org_kde_kwin_fake_input_interface.name)
    s->fake_input = Bind<org_kde_kwin_fake_input>(registry, name, &org_kde_kwin_fake_input_interface, version, 4);
  else if (i == wl_seat_interface.name && !s->seat_name)
    s->seat_name = name, s->seat_version = version;  // bound by CoverOutputs, which listens to it
  else if (i == kde_output_management_v2_interface.name)
    s->output_management = {name, version};
  else if (i == kde_output_device_v2_interface.name)
    s->output_devices.emplace_back(name, version);
  else if (i == wl_output_interface.name)
    s->outputs.push_back(Bind<wl_output>(registry, name, &wl_output_interface, version, 2));
  else if (i == zwp_idle_inhibit_manager_v1_interface.name)
    s->inhibit_manager =
        Bind<zwp_idle_inhibit_manager_v1>(registry, name, &zwp_idle_inhibit_manager_v1_interface, version, 1);
}

// Withdrawn globals stay recorded, so the positions in outputs and output_devices do not shift.
void OnGlobalRemove(void*, wl_registry*, std::uint32_t) {}

const wl_registry_listener kRegistryListener = {OnGlobal, OnGlobalRemove};

// A client that leaves pings unanswered may be treated as hanging by the compositor.
void OnPing(void*, xdg_wm_base* base, std::uint32_t serial) { xdg_wm_base_pong(base, serial); }
const xdg_wm_base_listener kWmBaseListener = {OnPing};

// The acknowledgement has to precede the commit that brings the first buffer. Setting the flag
// ends the wait in ShowWindow.
void OnConfigure(void* data, xdg_surface* surface, std::uint32_t serial) {
  xdg_surface_ack_configure(surface, serial);
  static_cast<WaylandTestClient::State*>(data)->configured = true;
}
const xdg_surface_listener kSurfaceListener = {OnConfigure};

// The small window ignores the size it is offered and stays at 64 x 64.
void OnToplevelConfigure(void*, xdg_toplevel*, std::int32_t, std::int32_t, wl_array*) {}
void OnToplevelClose(void*, xdg_toplevel*) {}
void OnToplevelBounds(void*, xdg_toplevel*, std::int32_t, std::int32_t) {}
void OnToplevelCapabilities(void*, xdg_toplevel*, wl_array*) {}
// The empty handlers are needed: libwayland aborts the program when an event arrives whose
// listener entry is null.
const xdg_toplevel_listener kToplevelListener = {OnToplevelConfigure, OnToplevelClose, OnToplevelBounds,
                                                 OnToplevelCapabilities};

// A buffer of w x h pixels of one colour (0xRRGGBB) in shared memory.
wl_buffer* SolidBuffer(wl_shm* shm, int w, int h, std::uint32_t colour) {
  // Four bytes a pixel: 1280 x 720 gives a stride of 5120 and a size of 3686400 bytes. XRGB8888
  // ignores the top byte, so 0xRRGGBB can be written as it is.
  const int stride = w * 4, size = stride * h;
  const int fd = memfd_create("mavu-test-buffer", MFD_CLOEXEC);
  if (fd < 0 || ftruncate(fd, size) != 0) return nullptr;
  void* pixels = mmap(nullptr, static_cast<std::size_t>(size), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (pixels != MAP_FAILED) {
    auto* p = static_cast<std::uint32_t*>(pixels);
    std::fill(p, p + w * h, colour);
    munmap(pixels, static_cast<std::size_t>(size));
  }
  wl_shm_pool* pool = wl_shm_create_pool(shm, fd, size);
  wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, w, h, stride, WL_SHM_FORMAT_XRGB8888);
  // The buffer keeps the pool's memory alive, and libwayland duplicated the descriptor when the
  // request was queued, so both can be let go of here.
  wl_shm_pool_destroy(pool);
  close(fd);
  return buffer;
}

}  // namespace

WaylandTestClient::WaylandTestClient(const std::string& socket) : s_(std::make_unique<State>()) {
  s_->display = wl_display_connect(socket.c_str());
  if (!s_->display) throw std::runtime_error("cannot connect to the Wayland socket " + socket);
  s_->registry = wl_display_get_registry(s_->display);
  wl_registry_add_listener(s_->registry, &kRegistryListener, s_.get());
  // The compositor announces its globals before it answers the roundtrip, so the pointers tested
  // below are settled when this returns.
  wl_display_roundtrip(s_->display);
  if (s_->wm_base) xdg_wm_base_add_listener(s_->wm_base, &kWmBaseListener, nullptr);
  if (s_->fake_input) {
    // KWin heeds fake input only from a client that has authenticated, so this must come before
    // any Key or Motion.
    org_kde_kwin_fake_input_authenticate(s_->fake_input, "mavu32 tests", "user input for idleness");
    wl_display_roundtrip(s_->display);
  }
}

WaylandTestClient::~WaylandTestClient() {
  for (auto& c : s_->covers) {
    // The protocol wants the role objects gone before what they are built on: toplevel, then
    // xdg_surface, then wl_surface.
    xdg_toplevel_destroy(c.toplevel);
    xdg_surface_destroy(c.shell_surface);
    wl_surface_destroy(c.surface);
    if (c.buffer) wl_buffer_destroy(c.buffer);
  }
  if (s_->keyboard) wl_keyboard_destroy(s_->keyboard);
  if (s_->pointer) wl_pointer_destroy(s_->pointer);
  if (s_->seat) wl_seat_destroy(s_->seat);
  for (wl_output* o : s_->outputs) wl_output_destroy(o);
  if (s_->inhibitor) zwp_idle_inhibitor_v1_destroy(s_->inhibitor);
  if (s_->toplevel) xdg_toplevel_destroy(s_->toplevel);
  if (s_->shell_surface) xdg_surface_destroy(s_->shell_surface);
  if (s_->surface) wl_surface_destroy(s_->surface);
  if (s_->buffer) wl_buffer_destroy(s_->buffer);
  // The globals too: a sanitizer build counts what disconnecting leaves.
  if (s_->inhibit_manager) zwp_idle_inhibit_manager_v1_destroy(s_->inhibit_manager);
  if (s_->fake_input) org_kde_kwin_fake_input_destroy(s_->fake_input);
  if (s_->wm_base) xdg_wm_base_destroy(s_->wm_base);
  if (s_->shm) wl_shm_destroy(s_->shm);
  if (s_->compositor) wl_compositor_destroy(s_->compositor);
  wl_registry_destroy(s_->registry);
  // Gets the queued destroy requests to the compositor, and its answer back, before the socket
  // closes.
  wl_display_roundtrip(s_->display);
  wl_display_disconnect(s_->display);
}

bool WaylandTestClient::Offers(const std::string& interface) const { return s_->globals.count(interface) != 0; }

void WaylandTestClient::Roundtrip() { wl_display_roundtrip(s_->display); }

// Press and release are queued together and go out in one roundtrip, so the compositor has read
// both when this returns.
bool WaylandTestClient::Key(unsigned key_code) {
  if (!s_->fake_input) return false;
  org_kde_kwin_fake_input_keyboard_key(s_->fake_input, key_code, 1);
  org_kde_kwin_fake_input_keyboard_key(s_->fake_input, key_code, 0);
  Roundtrip();
  return true;
}

bool WaylandTestClient::Motion(double dx, double dy) {
  if (!s_->fake_input) return false;
  // Wayland's fixed-point numbers have 8 fractional bits: a motion of 1.5 is sent as 384.
  org_kde_kwin_fake_input_pointer_motion(s_->fake_input, wl_fixed_from_double(dx), wl_fixed_from_double(dy));
  Roundtrip();
  return true;
}

// Creates the window on the first call and keeps it until the destructor; later calls return true
// at once.
bool WaylandTestClient::ShowWindow() {
  if (s_->surface) return true;
  if (!s_->compositor || !s_->shm || !s_->wm_base) return false;
  s_->surface = wl_compositor_create_surface(s_->compositor);
  s_->shell_surface = xdg_wm_base_get_xdg_surface(s_->wm_base, s_->surface);
  xdg_surface_add_listener(s_->shell_surface, &kSurfaceListener, s_.get());
  s_->toplevel = xdg_surface_get_toplevel(s_->shell_surface);
  xdg_toplevel_add_listener(s_->toplevel, &kToplevelListener, nullptr);
  xdg_toplevel_set_title(s_->toplevel, "mavu32 test player");
  // This commit without a buffer asks for the first configure event. Attaching pixels before that
  // event is acknowledged would be a protocol error.
  wl_surface_commit(s_->surface);
  // Blocks until OnConfigure has run; a broken connection makes the dispatch return -1 and ends
  // the loop too.
  while (!s_->configured && wl_display_dispatch(s_->display) >= 0) {
  }
  s_->buffer = SolidBuffer(s_->shm, 64, 64, 0x808080);
  wl_surface_attach(s_->surface, s_->buffer, 0, 0);
  wl_surface_damage(s_->surface, 0, 0, 64, 64);
  wl_surface_commit(s_->surface);
  Roundtrip();
  return true;
}

// Brings up the window even when `held` is false, since an inhibitor belongs to a surface. Asking
// for the state already in force changes nothing and only makes the roundtrip.
bool WaylandTestClient::HoldIdleInhibitor(bool held) {
  if (!s_->inhibit_manager || !ShowWindow()) return false;
  if (held && !s_->inhibitor) {
    s_->inhibitor = zwp_idle_inhibit_manager_v1_create_inhibitor(s_->inhibit_manager, s_->surface);
    wl_surface_commit(s_->surface);
  } else if (!held && s_->inhibitor) {
    zwp_idle_inhibitor_v1_destroy(s_->inhibitor);
    // Null marks the inhibitor as not held, so the next call with true makes a new one and the
    // destructor does not destroy this one again.
    s_->inhibitor = nullptr;
  }
  Roundtrip();
  return true;
}

}  // namespace mavu::e2e

namespace mavu::e2e {
namespace {

using State = WaylandTestClient::State;
State* Of(void* data) { return static_cast<State*>(data); }

// The entries follow the protocol's event order: keymap, enter, leave, key, modifiers, repeat
// info. Each keymap event hands over a descriptor of its own, which must be closed even though the
// map is not used.
const wl_keyboard_listener kKeyboardListener = {
    [](void*, wl_keyboard*, std::uint32_t, int fd, std::uint32_t) { close(fd); },
    [](void* d, wl_keyboard*, std::uint32_t, wl_surface*, wl_array*) { ++Of(d)->received.focus_gained; },
    [](void* d, wl_keyboard*, std::uint32_t, wl_surface*) { ++Of(d)->received.focus_lost; },
    [](void* d, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t state) {
      // Releases are left out, so one key pressed and released counts as 1.
      if (state == WL_KEYBOARD_KEY_STATE_PRESSED) ++Of(d)->received.keys;
    },
    [](void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) {},
    [](void*, wl_keyboard*, std::int32_t, std::int32_t) {},
};

// Enter, motion and button all raise the same counter, so entering a window and then moving once
// gives 2. Leaving has its own counter, and scrolling is not counted.
const wl_pointer_listener kPointerListener = {
    [](void* d, wl_pointer*, std::uint32_t, wl_surface*, wl_fixed_t, wl_fixed_t) { ++Of(d)->received.pointer; },
    [](void* d, wl_pointer*, std::uint32_t, wl_surface*) { ++Of(d)->received.pointer_lost; },
    [](void* d, wl_pointer*, std::uint32_t, wl_fixed_t, wl_fixed_t) { ++Of(d)->received.pointer; },
    [](void* d, wl_pointer*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) {
      ++Of(d)->received.pointer;
    },
    [](void*, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) {},
    [](void*, wl_pointer*) {},
    [](void*, wl_pointer*, std::uint32_t) {},
    [](void*, wl_pointer*, std::uint32_t, std::uint32_t) {},
    [](void*, wl_pointer*, std::uint32_t, std::int32_t) {},
    [](void*, wl_pointer*, std::uint32_t, std::int32_t) {},
};

// Devices come and go (fake and virtual keyboards with their clients): each
// that comes is taken, each that goes let go of.
void OnCapabilities(void* d, wl_seat* seat, std::uint32_t caps) {
  // `caps` is the seat's whole present set, not a change, so it is compared with the devices
  // already held.
  State& s = *Of(d);
  const bool keyboard = caps & WL_SEAT_CAPABILITY_KEYBOARD, pointer = caps & WL_SEAT_CAPABILITY_POINTER;
  if (keyboard && !s.keyboard) {
    s.keyboard = wl_seat_get_keyboard(seat);
    wl_keyboard_add_listener(s.keyboard, &kKeyboardListener, d);
  } else if (!keyboard && s.keyboard) {
    wl_keyboard_release(s.keyboard);
    s.keyboard = nullptr;
  }
  if (pointer && !s.pointer) {
    s.pointer = wl_seat_get_pointer(seat);
    wl_pointer_add_listener(s.pointer, &kPointerListener, d);
  } else if (!pointer && s.pointer) {
    wl_pointer_release(s.pointer);
    s.pointer = nullptr;
  }
}
const wl_seat_listener kSeatListener = {OnCapabilities, [](void*, wl_seat*, const char*) {}};

// For the covers the listener data is the Cover itself, not State, so each window waits for its
// own configure event.
const xdg_surface_listener kCoverSurfaceListener = {
    [](void* d, xdg_surface* surface, std::uint32_t serial) {
      xdg_surface_ack_configure(surface, serial);
      static_cast<State::Cover*>(d)->configured = true;
    },
};
const xdg_toplevel_listener kCoverListener = {
    [](void* d, xdg_toplevel*, std::int32_t w, std::int32_t h, wl_array*) {
      auto* c = static_cast<State::Cover*>(d);
      // A size of 0 x 0 leaves the choice to the client, so it is not stored. This event comes
      // before the xdg_surface configure that sets `configured`, so the size is known when the
      // wait ends.
      if (w > 0 && h > 0) c->width = w, c->height = h;
    },
    OnToplevelClose, OnToplevelBounds, OnToplevelCapabilities};

}  // namespace

bool WaylandTestClient::CoverOutputs(unsigned colour) {
  // A seat_name of 0 means that no seat was announced.
  if (!s_->seat_name || !s_->compositor || !s_->shm || !s_->wm_base || s_->outputs.empty()) return false;
  if (!s_->seat) {
    // The seat is bound only here, so no input is counted before the first call. Version 5 is the
    // newest whose events the keyboard and pointer listeners cover; keep them in step.
    s_->seat = Bind<wl_seat>(s_->registry, s_->seat_name, &wl_seat_interface, s_->seat_version, 5);
    wl_seat_add_listener(s_->seat, &kSeatListener, s_.get());
  }
  // Sized before any element's address is given to a listener: growing the vector inside the loop
  // would move the covers and leave the earlier listeners with dangling pointers.
  s_->covers.resize(s_->outputs.size());
  for (std::size_t i = 0; i < s_->outputs.size(); ++i) {
    State::Cover& c = s_->covers[i];
    c.surface = wl_compositor_create_surface(s_->compositor);
    c.shell_surface = xdg_wm_base_get_xdg_surface(s_->wm_base, c.surface);
    xdg_surface_add_listener(c.shell_surface, &kCoverSurfaceListener, &c);
    c.toplevel = xdg_surface_get_toplevel(c.shell_surface);
    xdg_toplevel_add_listener(c.toplevel, &kCoverListener, &c);
    xdg_toplevel_set_title(c.toplevel, "mavu32 test application");
    // Asked for before the first commit, so that the configure event can already carry the
    // output's size.
    xdg_toplevel_set_fullscreen(c.toplevel, s_->outputs[i]);
    wl_surface_commit(c.surface);
    while (!c.configured && wl_display_dispatch(s_->display) >= 0) {
    }
    // The compositor named no size, so a small buffer is used to get the window shown at all.
    if (c.width == 0) c.width = 64, c.height = 64;
    c.buffer = SolidBuffer(s_->shm, c.width, c.height, colour);
    wl_surface_attach(c.surface, c.buffer, 0, 0);
    wl_surface_damage(c.surface, 0, 0, c.width, c.height);
    wl_surface_commit(c.surface);
  }
  Roundtrip();
  return true;
}

// The roundtrip first takes in events the compositor has already sent, so the counts returned are
// current to this call.
WaylandTestClient::Input WaylandTestClient::Received() {
  Roundtrip();
  return s_->received;
}

void WaylandTestClient::ResetInput() {
  // Events still on their way are counted now and wiped with the rest, rather than showing up
  // after the reset.
  Roundtrip();
  s_->received = {};
}

namespace {

// An output device's events: only its modes matter, as objects to let go of.
const kde_output_device_v2_listener kDeviceListener = {
    [](void*, kde_output_device_v2*, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
       const char*, const char*, std::int32_t) {},
    [](void*, kde_output_device_v2*, kde_output_device_mode_v2*) {},
    [](void*, kde_output_device_v2*, kde_output_device_mode_v2* mode) { kde_output_device_mode_v2_destroy(mode); },
    [](void*, kde_output_device_v2*) {},
    [](void*, kde_output_device_v2*, wl_fixed_t) {},
    [](void*, kde_output_device_v2*, const char*) {},
    [](void*, kde_output_device_v2*, std::int32_t) {},
    [](void*, kde_output_device_v2*, const char*) {},
    [](void*, kde_output_device_v2*, const char*) {},
    [](void*, kde_output_device_v2*, const char*) {},
    [](void*, kde_output_device_v2*, std::uint32_t) {},
    [](void*, kde_output_device_v2*, std::uint32_t) {},
    [](void*, kde_output_device_v2*, std::uint32_t) {},
    [](void*, kde_output_device_v2*, std::uint32_t) {},
    [](void*, kde_output_device_v2*, const char*) {},
};

// The two events are applied and failed. The data is DisableOutput's local `result`, where 0 means
// no answer yet.
const kde_output_configuration_v2_listener kConfigurationListener = {
    [](void* d, kde_output_configuration_v2*) { *static_cast<int*>(d) = 1; },
    [](void* d, kde_output_configuration_v2*) { *static_cast<int*>(d) = -1; },
};

}  // namespace

// Binds the output devices and the management global afresh and destroys them before returning, so
// State holds nothing new afterwards.
bool WaylandTestClient::DisableOutput(std::size_t index) {
  if (!s_->output_management.first || index >= s_->output_devices.size()) return false;
  std::vector<kde_output_device_v2*> devices;
  for (const auto& [name, version] : s_->output_devices) {
    devices.push_back(Bind<kde_output_device_v2>(s_->registry, name, &kde_output_device_v2_interface, version, 2));
    kde_output_device_v2_add_listener(devices.back(), &kDeviceListener, nullptr);
  }
  auto* management = Bind<kde_output_management_v2>(s_->registry, s_->output_management.first,
                                                    &kde_output_management_v2_interface,
                                                    s_->output_management.second, 2);
  // Lets the devices announce themselves, modes included, before a configuration refers to one of
  // them.
  Roundtrip();
  kde_output_configuration_v2* configuration = kde_output_management_v2_create_configuration(management);
  int result = 0;
  kde_output_configuration_v2_add_listener(configuration, &kConfigurationListener, &result);
  // The 0 switches the output off, but nothing changes until the configuration is applied.
  kde_output_configuration_v2_enable(configuration, devices[index], 0);
  kde_output_configuration_v2_apply(configuration);
  // Waits for either answer. If the connection breaks first, `result` stays 0 and the method
  // returns false, as it does when the compositor refuses.
  while (result == 0 && wl_display_dispatch(s_->display) >= 0) {
  }
  // The devices' changes follow the answer: they are taken (and the modes
  // they announce let go of) before the devices go. An event that creates an
  // object and reaches a device already destroyed would leave that object
  // behind in this version of libwayland.
  Roundtrip();
  // The listener points at a variable on this stack frame, so the configuration must not outlive
  // the call.
  kde_output_configuration_v2_destroy(configuration);
  kde_output_management_v2_destroy(management);
  for (kde_output_device_v2* d : devices) kde_output_device_v2_destroy(d);
  Roundtrip();
  return result == 1;
}

}  // namespace mavu::e2e
