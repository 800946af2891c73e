#include "e2e/wayland_test_client.h"

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cstring>
#include <set>
#include <stdexcept>

#include "fake-input-client-protocol.h"
#include "idle-inhibit-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace mavu::e2e {

struct WaylandTestClient::State {
  wl_display* display = nullptr;
  wl_registry* registry = nullptr;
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
};

namespace {

template <typename T>
T* Bind(wl_registry* registry, std::uint32_t name, const wl_interface* interface, std::uint32_t version,
        std::uint32_t wanted) {
  return static_cast<T*>(wl_registry_bind(registry, name, interface, version < wanted ? version : wanted));
}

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
  else if (i == zwp_idle_inhibit_manager_v1_interface.name)
    s->inhibit_manager =
        Bind<zwp_idle_inhibit_manager_v1>(registry, name, &zwp_idle_inhibit_manager_v1_interface, version, 1);
}

void OnGlobalRemove(void*, wl_registry*, std::uint32_t) {}

const wl_registry_listener kRegistryListener = {OnGlobal, OnGlobalRemove};

void OnPing(void*, xdg_wm_base* base, std::uint32_t serial) { xdg_wm_base_pong(base, serial); }
const xdg_wm_base_listener kWmBaseListener = {OnPing};

void OnConfigure(void* data, xdg_surface* surface, std::uint32_t serial) {
  xdg_surface_ack_configure(surface, serial);
  static_cast<WaylandTestClient::State*>(data)->configured = true;
}
const xdg_surface_listener kSurfaceListener = {OnConfigure};

void OnToplevelConfigure(void*, xdg_toplevel*, std::int32_t, std::int32_t, wl_array*) {}
void OnToplevelClose(void*, xdg_toplevel*) {}
void OnToplevelBounds(void*, xdg_toplevel*, std::int32_t, std::int32_t) {}
void OnToplevelCapabilities(void*, xdg_toplevel*, wl_array*) {}
const xdg_toplevel_listener kToplevelListener = {OnToplevelConfigure, OnToplevelClose, OnToplevelBounds,
                                                 OnToplevelCapabilities};

// A grey buffer of w x h pixels in shared memory.
wl_buffer* GreyBuffer(wl_shm* shm, int w, int h) {
  const int stride = w * 4, size = stride * h;
  const int fd = memfd_create("mavu-test-buffer", MFD_CLOEXEC);
  if (fd < 0 || ftruncate(fd, size) != 0) return nullptr;
  void* pixels = mmap(nullptr, static_cast<std::size_t>(size), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (pixels != MAP_FAILED) {
    std::memset(pixels, 0x80, static_cast<std::size_t>(size));
    munmap(pixels, static_cast<std::size_t>(size));
  }
  wl_shm_pool* pool = wl_shm_create_pool(shm, fd, size);
  wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, w, h, stride, WL_SHM_FORMAT_XRGB8888);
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
  wl_display_roundtrip(s_->display);
  if (s_->wm_base) xdg_wm_base_add_listener(s_->wm_base, &kWmBaseListener, nullptr);
  if (s_->fake_input) {
    org_kde_kwin_fake_input_authenticate(s_->fake_input, "mavu32 tests", "user input for idleness");
    wl_display_roundtrip(s_->display);
  }
}

WaylandTestClient::~WaylandTestClient() {
  if (s_->inhibitor) zwp_idle_inhibitor_v1_destroy(s_->inhibitor);
  if (s_->toplevel) xdg_toplevel_destroy(s_->toplevel);
  if (s_->shell_surface) xdg_surface_destroy(s_->shell_surface);
  if (s_->surface) wl_surface_destroy(s_->surface);
  if (s_->buffer) wl_buffer_destroy(s_->buffer);
  if (s_->inhibit_manager) zwp_idle_inhibit_manager_v1_destroy(s_->inhibit_manager);
  if (s_->fake_input) org_kde_kwin_fake_input_destroy(s_->fake_input);
  if (s_->wm_base) xdg_wm_base_destroy(s_->wm_base);
  if (s_->shm) wl_shm_destroy(s_->shm);
  if (s_->compositor) wl_compositor_destroy(s_->compositor);
  wl_registry_destroy(s_->registry);
  wl_display_roundtrip(s_->display);
  wl_display_disconnect(s_->display);
}

bool WaylandTestClient::Offers(const std::string& interface) const { return s_->globals.count(interface) != 0; }

void WaylandTestClient::Roundtrip() { wl_display_roundtrip(s_->display); }

bool WaylandTestClient::Key(unsigned key_code) {
  if (!s_->fake_input) return false;
  org_kde_kwin_fake_input_keyboard_key(s_->fake_input, key_code, 1);
  org_kde_kwin_fake_input_keyboard_key(s_->fake_input, key_code, 0);
  Roundtrip();
  return true;
}

bool WaylandTestClient::Motion(double dx, double dy) {
  if (!s_->fake_input) return false;
  org_kde_kwin_fake_input_pointer_motion(s_->fake_input, wl_fixed_from_double(dx), wl_fixed_from_double(dy));
  Roundtrip();
  return true;
}

bool WaylandTestClient::ShowWindow() {
  if (s_->surface) return true;
  if (!s_->compositor || !s_->shm || !s_->wm_base) return false;
  s_->surface = wl_compositor_create_surface(s_->compositor);
  s_->shell_surface = xdg_wm_base_get_xdg_surface(s_->wm_base, s_->surface);
  xdg_surface_add_listener(s_->shell_surface, &kSurfaceListener, s_.get());
  s_->toplevel = xdg_surface_get_toplevel(s_->shell_surface);
  xdg_toplevel_add_listener(s_->toplevel, &kToplevelListener, nullptr);
  xdg_toplevel_set_title(s_->toplevel, "mavu32 test player");
  wl_surface_commit(s_->surface);
  while (!s_->configured && wl_display_dispatch(s_->display) >= 0) {
  }
  s_->buffer = GreyBuffer(s_->shm, 64, 64);
  wl_surface_attach(s_->surface, s_->buffer, 0, 0);
  wl_surface_damage(s_->surface, 0, 0, 64, 64);
  wl_surface_commit(s_->surface);
  Roundtrip();
  return true;
}

bool WaylandTestClient::HoldIdleInhibitor(bool held) {
  if (!s_->inhibit_manager || !ShowWindow()) return false;
  if (held && !s_->inhibitor) {
    s_->inhibitor = zwp_idle_inhibit_manager_v1_create_inhibitor(s_->inhibit_manager, s_->surface);
    wl_surface_commit(s_->surface);
  } else if (!held && s_->inhibitor) {
    zwp_idle_inhibitor_v1_destroy(s_->inhibitor);
    s_->inhibitor = nullptr;
  }
  Roundtrip();
  return true;
}

}  // namespace mavu::e2e
