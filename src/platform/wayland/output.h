// One output of the compositor, described by its wl_output events and, where
// the compositor offers xdg-output, by its place in the desktop and name.
#pragma once

#include <cstdint>

#include "platform/wayland/output_layout.h"

struct wl_output;
struct zxdg_output_manager_v1;
struct zxdg_output_v1;

namespace mavu::wayland {

class Output {
 public:
  Output(wl_output* output, std::uint32_t global);
  ~Output();
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  // Asks for the output's place and name (once).
  void Describe(zxdg_output_manager_v1* manager);

  wl_output* handle() const { return output_; }
  const OutputInfo& info() const { return info_; }
  OutputInfo& info() { return info_; }

 private:
  wl_output* output_;
  zxdg_output_v1* xdg_output_ = nullptr;
  OutputInfo info_;
};

}  // namespace mavu::wayland
