/*
 * Sends each pointer event to the child or to the window's handlers, after storing its position
 * and testing it with InChild. in_child_ remembers who had the pointer last, so the child gets one
 * PointerLeave when an event lands elsewhere, the pointer leaves the window or the bounds move
 * away.
 */
#include "platform/input_router.h"

namespace ws::platform {

void InputRouter::SetChildBounds(int x, int y, int width, int height) {
  cx_ = x;
  cy_ = y;
  cw_ = width;
  ch_ = height;
  if (last_x_ && in_child_ && !InChild(*last_x_, *last_y_)) LeaveChild();
}

void InputRouter::SetPointerPosition(float x, float y) {
  last_x_ = x;
  last_y_ = y;
}

bool InputRouter::InChild(float x, float y) const {
  // Callers use child_ unchecked after a true result, so the null test has to stay here.
  if (!child_ || cw_ <= 0 || ch_ <= 0) return false;
  // With the child at (100, 50), window pixel (130, 60) is offered to it as (30, 10).
  return gfx::Contains(gfx::IntRect{cx_, cy_, cx_ + cw_, cy_ + ch_}, x, y) &&
         child_->TakesPointerAt(x - static_cast<float>(cx_), y - static_cast<float>(cy_));
}

void InputRouter::LeaveChild() {
  if (!in_child_) return;
  in_child_ = false;
  if (child_) child_->PointerLeave();
}

void InputRouter::PointerMove(float x, float y, int16_t buttons, int16_t shift) {
  if (last_x_ && *last_x_ == x && *last_y_ == y) return;
  last_x_ = x;
  last_y_ = y;
  if (InChild(x, y)) {
    in_child_ = true;
    child_->PointerMove(x - static_cast<float>(cx_), y - static_cast<float>(cy_));
    return;
  }
  LeaveChild();
  // At 1.5 units per pixel, x = 200 reaches the handler as 300.
  if (events_) events_->MouseMove(buttons, shift, x * units_per_px_, y * units_per_px_);
}

void InputRouter::PointerDown(float x, float y, int16_t button, int16_t shift) {
  last_x_ = x;
  last_y_ = y;
  if (InChild(x, y)) {
    in_child_ = true;
    child_->PointerDown(x - static_cast<float>(cx_), y - static_cast<float>(cy_));
    return;
  }
  LeaveChild();
  if (events_) events_->MouseDown(button, shift, x * units_per_px_, y * units_per_px_);
}

void InputRouter::PointerUp(float x, float y, int16_t /*button*/, int16_t /*shift*/) {
  last_x_ = x;
  last_y_ = y;
  // The window has no button-up handler: a release in the margin goes nowhere.
  if (InChild(x, y)) {
    in_child_ = true;
    child_->PointerUp(x - static_cast<float>(cx_), y - static_cast<float>(cy_));
    return;
  }
  LeaveChild();
}

void InputRouter::PointerLeftWindow() {
  LeaveChild();
}

void InputRouter::Wheel(float x, float y, int16_t shift) {
  // Over the margin only the press has an effect, as MouseDown with button 0; over the child both
  // halves arrive.
  PointerDown(x, y, 0, shift);
  PointerUp(x, y, 0, shift);
}

void InputRouter::Key(int16_t key_code, int16_t shift) {
  if (events_) events_->KeyDown(key_code, shift);
}

}  // namespace ws::platform
