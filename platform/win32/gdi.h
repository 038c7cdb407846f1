// What the Windows platform's two modes share: errors with the system's reason, a millisecond
// clock for timer deadlines, the wait for input or a deadline, and the presentation of the
// player's pixels with GDI.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

#include "gfx/frame_buffer.h"

namespace ws::platform::win32 {

// A system call failed; what() names the call and gives the system's reason.
class Win32Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws Win32Error for `call` with the text of GetLastError().
[[noreturn]] void ThrowLastError(const char* call);

// Milliseconds of a monotonic clock (the performance counter).
uint64_t NowMs();

// Sleeps until a message arrives for the thread or `deadline_ms` (of NowMs) passes; without a
// deadline, until a message arrives or at most `max_ms`. A short wait raises the system's
// timer rate while it lasts, so that it ends on time. False when it slept its time out and no
// message came: the thread's queue is empty, and looking into it would find nothing (under
// Wine each look is a call to its server).
bool WaitForMessages(std::optional<uint64_t> deadline_ms, int max_ms);

// The part of `r` (pixels of the view that the frame holds all or part of) that the frame
// holds and that lies in a target of target_w x target_h pixels showing the view from its
// top-left corner.
gfx::IntRect ClipToTarget(const gfx::FrameBuffer& fb, gfx::IntRect r, int target_w, int target_h);

// Sends the rectangle `r` of the view (clipped as above) from the frame to `dc` at the same
// place, with SetDIBitsToDevice straight from the frame's rows: no copy. The player's pixels
// are opaque, its background being drawn first, so their alpha byte is no concern of GDI's.
void PutPixels(HDC dc, const gfx::FrameBuffer& fb, gfx::IntRect r, int target_w, int target_h);
// PutPixels, and where `r` reaches beyond what the frame holds (within the target), `beyond`
// filled in, when there is one.
void ShowPixels(HDC dc, const gfx::FrameBuffer& fb, const gfx::IntRect& r, int target_w,
                int target_h, HBRUSH beyond);

}  // namespace ws::platform::win32
