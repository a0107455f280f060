// Several signs in one wait: one sign per output of a display whose outputs
// come and go (a Wayland compositor gives each output a surface of its own,
// as XScreenSaver runs one hack per monitor). The loop keeps a deadline per
// sign and asks the window set to wait for the earliest; each sign is driven
// as RunSign drives one. An output added gets its own sign; an output gone
// drops only its sign; input that ends any sign ends them all.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "display/sign.h"
#include "display/sign_run.h"

namespace dovorez {

// What a window set reports while the loop waits.
struct WindowSetEvent {
  enum class Kind : uint8_t {
    kDeadline,  // nothing happened before the deadline
    kAdded,     // window `window` is new and has its size: it needs a sign
    kWindow,    // `event` happened on window `window`
    kEnd,       // the process was told to end, or the display went away
  };
  Kind kind = Kind::kDeadline;
  int window = -1;
  WindowEvent event;  // kWindow: a kHostGone here drops that window's sign
};

class SignWindowSet {
 public:
  virtual ~SignWindowSet() = default;
  // Milliseconds on a clock that never goes back: the deadlines' clock.
  virtual int64_t NowMs() = 0;
  // Waits until something happens on any window, a window is added, or the
  // clock reaches `deadlineMs`, and says which.
  virtual WindowSetEvent WaitUntil(int64_t deadlineMs) = 0;
  // The window with that number, or nullptr when there is none.
  virtual SignWindow* window(int id) = 0;
  // The sign of window `id` is gone: the window may be closed now.
  virtual void Close(int id) = 0;
};

// Makes the sign for a new window, or nullptr when there is none to show.
// The window takes the sign's placement when it differs from the window's size.
using SignMaker = std::function<std::unique_ptr<Sign>(int id, SignWindow& window)>;

// Runs a sign on each window the set adds until one of them is over (then
// every window's SignOver is called), or the set is told to end. A window
// whose sign cannot go on (gone, or a size it cannot take) is closed, and
// the others go on.
RunResult RunSigns(SignWindowSet& windows, const SignMaker& makeSign);

}  // namespace dovorez
