/*
 * Runs one sign per window of a set that adds and removes windows, keeping each sign's next
 * deadline in a map keyed by window id. Each wait lasts until the earliest deadline, and on waking
 * every sign that is due ticks. A new window gets a sign from the maker and is resized to the
 * sign's placement when they differ. A window that is lost or cannot take its size is closed while
 * the others go on. A sign ending on tick, start or input ends the run, after SignOver on every
 * window.
 */
#include "display/sign_set_run.h"

#include <algorithm>
#include <climits>
#include <map>

namespace dovorez {
namespace {

// A running sign, the set's window it draws in, and the absolute time of its next tick.
struct Running {
  std::unique_ptr<Sign> sign;
  SignWindow* window = nullptr;
  int64_t deadline = 0;
  int delay = 0;
};

}  // namespace

RunResult RunSigns(SignWindowSet& windows, const SignMaker& makeSign) {
  std::map<int, Running> signs;
  // The delay most recently returned by any sign, reported when the run is told to end.
  int lastDelay = 0;
  auto over = [&] {
    for (auto& [id, r] : signs) r.window->SignOver();
    return RunResult{RunEnd::kSignOver, 0};
  };
  auto drop = [&](int id) {
    signs.erase(id);
    // Erasing first destroys the sign before its window is closed.
    windows.Close(id);
  };
  for (;;) {
    // With no signs, the wait has no deadline and returns only on an event.
    int64_t next = INT64_MAX;
    for (const auto& [id, r] : signs) next = std::min(next, r.deadline);
    const WindowSetEvent e = windows.WaitUntil(next);
    switch (e.kind) {
      case WindowSetEvent::Kind::kEnd:
        return {RunEnd::kToldToEnd, lastDelay};
      case WindowSetEvent::Kind::kDeadline: {
        const int64_t now = windows.NowMs();
        for (auto& [id, r] : signs) {
          // Several signs can be due in one wake-up; each of them ticks, in id order.
          if (r.deadline > now) continue;
          r.delay = lastDelay = r.sign->Tick();
          if (r.delay <= 0) return over();
          // The pace of each sign as RunSign keeps it: deadline to deadline,
          // from now after falling behind.
          r.deadline += r.delay;
          if (r.deadline <= now) r.deadline = now + r.delay;
        }
        break;
      }
      case WindowSetEvent::Kind::kAdded: {
        SignWindow* window = windows.window(e.window);
        // A repeated kAdded for a window that already has a sign is ignored.
        if (!window || signs.contains(e.window)) break;
        std::unique_ptr<Sign> sign = makeSign(e.window, *window);
        if (!sign) {
          windows.Close(e.window);
          break;
        }
        // The window has the output's size; the sign may want more (the saver
        // feeds new lamps just right of the screen).
        const Placement p = sign->placement();
        const PixelView image = window->image();
        // A resize is asked for only when the sizes differ, so a sign that fits the output keeps
        // the window's own image.
        if ((p.width != image.width || p.height != image.height) &&
            (!Drawable(p) || !window->Resize(p))) {
          windows.Close(e.window);
          break;
        }
        Running& r = signs[e.window];
        r.sign = std::move(sign);
        r.window = window;
        // image() is read again because a resize gives the window a new image.
        r.delay = lastDelay = r.sign->Start(window->image());
        window->Show();
        if (r.delay <= 0) return over();
        r.deadline = window->NowMs() + r.delay;
        break;
      }
      case WindowSetEvent::Kind::kWindow: {
        // An end reported by any one window ends every sign.
        if (e.event.kind == WindowEvent::Kind::kEnd) return {RunEnd::kToldToEnd, lastDelay};
        auto it = signs.find(e.window);
        // Events from windows without a sign, because it was refused or dropped, are ignored.
        if (it == signs.end()) break;
        Running& r = it->second;
        switch (e.event.kind) {
          case WindowEvent::Kind::kKey:
          case WindowEvent::Kind::kClick:
          case WindowEvent::Kind::kPointerMoved: {
            if (!r.sign->Input(*InputOf(e.event.kind))) return over();
            break;
          }
          case WindowEvent::Kind::kResized: {
            r.sign->Reshape(e.event.area.width, e.event.area.height);
            Placement p = r.sign->placement();
            p.x = e.event.area.x;
            p.y = e.event.area.y;
            // On failure only this window is dropped; r refers to the erased entry and is not
            // touched afterwards.
            if (!Drawable(p) || !r.window->Resize(p)) {
              drop(e.window);
              break;
            }
            r.delay = lastDelay = r.sign->Start(r.window->image());
            r.window->Present(0, p.height);
            if (r.delay <= 0) return over();
            r.deadline = r.window->NowMs() + r.delay;
            break;
          }
          case WindowEvent::Kind::kExposed:
            r.sign->Repaint();
            break;
          case WindowEvent::Kind::kHostGone:
            drop(e.window);
            break;
          // These kinds carry nothing for one window here, and kEnd has already returned above.
          case WindowEvent::Kind::kDeadline:
          case WindowEvent::Kind::kEnd:
            break;
        }
        break;
      }
    }
  }
}

}  // namespace dovorez
