// Sends the window's pointer and key input to whoever answers it: positions over what the
// player's child window takes (its stage) go to the child in child pixels; positions anywhere
// else, the margin around the child and the bands that the child leaves beside its stage, go to
// the window's handlers in layout units; every key goes to the window's key handler. The real
// platforms and the simulated one route through it alike.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/platform.h"

namespace ws::platform {

// Mouse buttons and shift state as the window's handlers receive them.
inline constexpr int16_t kButtonLeft = 1, kButtonRight = 2, kButtonMiddle = 4;
inline constexpr int16_t kShiftMask = 1, kCtrlMask = 2, kAltMask = 4;

class InputRouter {
 public:
  // layout_units_per_pixel: 1.5 at 15 twips per pixel and 10 twips per layout unit.
  explicit InputRouter(float layout_units_per_pixel) : units_per_px_(layout_units_per_pixel) {}

  void SetChild(ChildWindow* child) { child_ = child; }
  void SetChildBounds(int x, int y, int width, int height);
  void SetEvents(WindowEvents* events) { events_ = events; }

  // Where the pointer rests when the window appears (window pixels). A motion report at this
  // position is no movement.
  void SetPointerPosition(float x, float y);

  // Pointer input in window pixels. A move to the position that the pointer already has is
  // dropped: X reports one when a window appears under a resting pointer.
  void PointerMove(float x, float y, int16_t buttons, int16_t shift);
  void PointerDown(float x, float y, int16_t button, int16_t shift);
  void PointerUp(float x, float y, int16_t button, int16_t shift);
  // The pointer went out of the window.
  void PointerLeftWindow();
  // A step of the wheel (up, down or sideways), or a press of a button that the handlers do
  // not name (back, forward): a click where the pointer is, a press and a release with no
  // button named.
  void Wheel(float x, float y, int16_t shift);
  void Key(int16_t key_code, int16_t shift);

  // Whether (x, y), window pixels, is the child's: inside its bounds and taken by it.
  bool InChild(float x, float y) const;
  bool pointer_in_child() const { return in_child_; }

 private:
  // Tells the child that the pointer left it, if it was over it.
  void LeaveChild();

  float units_per_px_;
  ChildWindow* child_ = nullptr;
  WindowEvents* events_ = nullptr;
  int cx_ = 0, cy_ = 0, cw_ = 0, ch_ = 0;
  std::optional<float> last_x_, last_y_;
  bool in_child_ = false;
};

}  // namespace ws::platform
