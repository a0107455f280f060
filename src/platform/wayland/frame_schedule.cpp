/*
 * Keeps the frame bookkeeping: Present widens both the damage span for the next frame and every
 * buffer's stale span. Take gives the first buffer not held its stale rows to copy and the damage,
 * then empties both and marks that buffer held and a callback awaited. Released and FrameDone undo
 * those two marks.
 */
#include "platform/wayland/frame_schedule.h"

#include <algorithm>

namespace dovorez::wayland {

void RowSpan::Add(RowSpan other) {
  // An empty span adds nothing, and adding to an empty span copies the other, so {0,0} never drags
  // a real span's top to row 0.
  if (other.empty()) return;
  if (empty()) {
    *this = other;
    return;
  }
  top = std::min(top, other.top);
  bottom = std::max(bottom, other.bottom);
}

void FrameSchedule::Reset(int height) {
  height_ = std::max(0, height);
  held_.fill(false);
  stale_.fill(RowSpan{0, height_});
  presented_ = {};
}

void FrameSchedule::Present(int top, int rows) {
  // Clipped to [0, height_): top -3 with 10 rows in a 100-row buffer gives {0, 7}; negative rows
  // give an empty span.
  const RowSpan span{std::max(0, top), std::min(height_, top + std::max(0, rows))};
  presented_.Add(span);
  for (RowSpan& s : stale_) s.Add(span);
}

std::optional<FrameSchedule::Frame> FrameSchedule::Take() {
  if (awaitingFrame_ || presented_.empty()) return std::nullopt;
  for (int b = 0; b < kBuffers; ++b) {
    const auto i = static_cast<size_t>(b);
    if (held_[i]) continue;
    Frame frame{b, stale_[i], presented_};
    stale_[i] = {};
    held_[i] = true;
    awaitingFrame_ = true;
    presented_ = {};
    return frame;
  }
  return std::nullopt;  // both held: the next release lets the frame go
}

void FrameSchedule::Released(int buffer) {
  if (buffer >= 0 && buffer < kBuffers) held_[static_cast<size_t>(buffer)] = false;
}

}  // namespace dovorez::wayland
