// Running a sign on a platform's window: the start of the full-screen saver
// and of the preview, the same on every platform. A platform's main gathers
// its facts, decides the mode, builds its window system and rasteriser, and
// hands over here.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "base/env.h"
#include "base/status.h"
#include "display/sign.h"
#include "display/text_raster.h"
#include "startup/messages.h"
#include "startup/startup.h"

namespace dovorez {

// A platform's window for a sign.
class SignWindow : public SignHost {
 public:
  // The pixels the sign draws into: the window's size, 32-bit, top-down.
  virtual PixelView image() = 0;
  // Starts the sign in the window, shows it, and runs it until the sign is
  // over, the window or the window it lives in goes away, or the process is
  // told to end. A full-screen saver that is over ends the process at once.
  virtual void Run(Sign& sign) = 0;
};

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

// The preview inside the host window g.hwndParent, following its size.
Status RunPreview(const Globals& g, WindowSystem& windows, TextRasteriser& text);

}  // namespace dovorez
