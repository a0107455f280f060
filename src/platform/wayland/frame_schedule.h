// When a surface's next frame may go and what goes into it, with two shared
// buffers: rows are written only into a buffer the compositor has released,
// no frame goes before the last one's frame callback, a buffer gets the rows
// presented since it was last written (it missed the other buffer's frames),
// and only the rows presented since the last frame are damaged.
// Pure bookkeeping: the window does the copying and the requests.
#pragma once

#include <array>
#include <optional>

namespace dovorez::wayland {

// Rows [top, bottom); empty when top >= bottom.
struct RowSpan {
  int top = 0, bottom = 0;
  bool empty() const { return top >= bottom; }
  void Add(RowSpan other);
  bool operator==(const RowSpan&) const = default;
};

class FrameSchedule {
 public:
  static constexpr int kBuffers = 2;

  // New buffers of `height` rows: neither holds anything of the image yet
  // and none is held. A frame callback still awaited stays awaited: it
  // belongs to the surface, not to the buffers.
  void Reset(int height);
  // Rows of the image have changed (clipped to the buffers' height).
  void Present(int top, int rows);

  struct Frame {
    int buffer = 0;
    RowSpan copy;    // rows to bring from the image into the buffer
    RowSpan damage;  // rows to damage: those presented since the last frame
  };
  // The frame that may go now, if any; taking it marks its buffer held and
  // a frame callback awaited.
  std::optional<Frame> Take();
  // The compositor let go of a buffer / the last frame's callback came.
  void Released(int buffer);
  void FrameDone() { awaitingFrame_ = false; }

  bool held(int buffer) const { return held_[static_cast<size_t>(buffer)]; }
  bool awaitingFrame() const { return awaitingFrame_; }

 private:
  int height_ = 0;
  std::array<bool, kBuffers> held_{};
  std::array<RowSpan, kBuffers> stale_{};  // rows each buffer is behind the image
  RowSpan presented_;                      // since the last frame
  bool awaitingFrame_ = false;
};

}  // namespace dovorez::wayland
