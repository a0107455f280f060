// Running a sign on a platform's window, the same on every platform, as a
// screen-saver framework drives every hack: the loop asks the sign for its
// delay, asks the window to wait for "the next event or this deadline", and
// hands the sign what happened. A platform window only waits, reports events
// and shows the rows it is given; a platform's main gathers its facts,
// decides the mode, builds its window system and rasteriser, and hands over.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "base/env.h"
#include "base/status.h"
#include "display/sign.h"
#include "display/text_raster.h"
#include "startup/messages.h"
#include "startup/startup.h"

namespace dovorez {

// What a window reports while the loop waits.
struct WindowEvent {
  enum class Kind : uint8_t {
    kDeadline,      // nothing happened before the deadline
    kKey,           // a key was pressed in the window
    kClick,         // a mouse button was pressed in the window
    kPointerMoved,  // the pointer moved over the window
    kResized,       // the area the sign fills is now `area` (a host or a screen changed size)
    kExposed,       // the window's contents were lost and must be shown again
    kHostGone,      // the window, or the window it lives in, went away
    kEnd,           // the process was told to end (a signal, the display closing)
  };
  Kind kind = Kind::kDeadline;
  Placement area;  // kResized: where the sign's area now is and its size
};

// A platform's window for a sign.
class SignWindow : public SignHost {
 public:
  // The pixels the sign draws into: the window's size, 32-bit, top-down.
  virtual PixelView image() = 0;
  // Milliseconds on a clock that never goes back: the deadlines' clock.
  virtual int64_t NowMs() = 0;
  // Maps the window (a full-screen one above all others, taking the keyboard
  // and pointer); the sign has drawn its first picture.
  virtual void Show() = 0;
  // Waits until something happens or the clock reaches `deadlineMs`,
  // whichever comes first, and says which.
  virtual WindowEvent WaitUntil(int64_t deadlineMs) = 0;
  // Moves and sizes the window to `p` with a new image of that size; false
  // when it cannot.
  virtual bool Resize(const Placement& p) = 0;
  // The sign is over. A full-screen saver may end the process here and now,
  // so that nothing later runs (Windows: destroying the window is slow).
  virtual void SignOver() {}
};

enum class RunEnd : uint8_t { kSignOver, kHostGone, kToldToEnd, kCannotResize };
struct RunResult {
  RunEnd end = RunEnd::kSignOver;
  int lastDelay = 0;  // what the sign last asked to wait; 0 once it is over
};

// Starts the sign in the window, shows it, and runs it: a tick at each
// deadline, keeping the pace without drifting and without a burst of ticks
// after falling behind; input to the sign; a new size restarts the sign in a
// new image; an exposed window is drawn again by the sign. Runs until the sign is over,
// the window or its host goes away, or the process is told to end.
RunResult RunSign(Sign& sign, SignWindow& window);

// The rules every run loop shares: whether a window can take the placement
// a sign asks for, and the sign's input for a window event (none for others).
bool Drawable(const Placement& p);
std::optional<SignInput> InputOf(WindowEvent::Kind kind);

struct SignWindowSpec {
  Placement placement;
  // 0: a full-screen window of its own, above all others, that takes the
  // keyboard and pointer. Otherwise a child of that window (the preview's
  // host, or XScreenSaver's window) that leaves input to its owner.
  uint64_t parent = 0;
  std::string caption;
};

class WindowSystem {
 public:
  virtual ~WindowSystem() = default;
  virtual Result<std::unique_ptr<SignWindow>> OpenSignWindow(const SignWindowSpec& spec) = 0;
};

// The full-screen sign, in a window of its own or (`inside` not 0) filling
// XScreenSaver's window, where input is the daemon's business.
Status RunScreen(const Globals& g, WindowSystem& windows, TextRasteriser& text, Env& env,
                 Messages& messages, uint64_t inside = 0);

// The preview inside the host window g.hostWindow, following its size.
Status RunPreview(const Globals& g, WindowSystem& windows, TextRasteriser& text);

}  // namespace dovorez
