// What a saver window on Wayland reports to its owner.
#pragma once

namespace mavu::wayland {

class WindowListener {
 public:
  virtual ~WindowListener() = default;
  virtual void OnKeyDown() = 0;     // any key pressed, a modifier alone too
  virtual void OnClick() = 0;       // left button pressed and released
  virtual void OnMouseMove() = 0;   // once for every pointer motion event
  virtual void OnCloseRequest() = 0;
  virtual void OnResize(int width, int height) = 0;  // in device pixels
};

}  // namespace mavu::wayland
