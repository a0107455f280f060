/*
 * Drives one sign in one platform window. The sign starts and the window is shown, then a loop
 * waits for the next event or the tick deadline and hands each event to the sign. RunScreen and
 * RunPreview open the full-screen or preview window and run its sign through RunSign, returning Ok
 * whatever way the run ended.
 */
#include "display/sign_run.h"

#include <optional>

#include "base/random.h"
#include "display/preview_sign.h"
#include "display/screen_sign.h"

namespace dovorez {
namespace {
constexpr int kMaxWindowSide = 32767;  // X11 and GDI both keep sizes in 16 bits
}  // namespace

// Rejects empty sizes and any side beyond the 16-bit limit before a window is asked to take them.
bool Drawable(const Placement& p) {
  return p.width > 0 && p.height > 0 && p.width <= kMaxWindowSide && p.height <= kMaxWindowSide;
}

// Only the three input kinds map. Callers dereference the result only after matching one of those
// kinds.
std::optional<SignInput> InputOf(WindowEvent::Kind kind) {
  switch (kind) {
    case WindowEvent::Kind::kKey:
      return SignInput::kKey;
    case WindowEvent::Kind::kClick:
      return SignInput::kClick;
    case WindowEvent::Kind::kPointerMoved:
      return SignInput::kPointerMoved;
    default:
      return std::nullopt;
  }
}

RunResult RunSign(Sign& sign, SignWindow& window) {
  // The sign draws before Show, so the window maps with its first picture already in the image.
  int delay = sign.Start(window.image());
  window.Show();
  // Every ending by the sign goes through SignOver, which may end the process before returning.
  auto over = [&] {
    window.SignOver();
    return RunResult{RunEnd::kSignOver, 0};
  };
  // A sign that asks for no tick at all is over at once.
  if (delay <= 0) return over();
  int64_t deadline = window.NowMs() + delay;
  for (;;) {
    const WindowEvent event = window.WaitUntil(deadline);
    switch (event.kind) {
      case WindowEvent::Kind::kDeadline: {
        delay = sign.Tick();
        if (delay <= 0) return over();
        // Keep the pace from deadline to deadline, so that late wake-ups do
        // not add up; after falling behind (a slow tick, a stopped process)
        // go on from now instead of catching up in a burst.
        const int64_t now = window.NowMs();
        // With deadline 1000 and delay 40, waking at 1005 gives 1040, not 1045. Waking at 1100
        // finds 1040 past, so the next deadline is 1140.
        deadline += delay;
        if (deadline <= now) deadline = now + delay;
        break;
      }
      case WindowEvent::Kind::kKey:
      case WindowEvent::Kind::kClick:
      case WindowEvent::Kind::kPointerMoved:
        if (!sign.Input(*InputOf(event.kind))) return over();
        break;
      case WindowEvent::Kind::kResized: {
        sign.Reshape(event.area.width, event.area.height);
        Placement p = sign.placement();
        p.x = event.area.x;
        p.y = event.area.y;
        // A failed resize leaves the sign reshaped but not restarted, and the result carries the
        // delay from before.
        if (!Drawable(p) || !window.Resize(p)) return {RunEnd::kCannotResize, delay};
        delay = sign.Start(window.image());
        // The window is already mapped, so the new picture must be presented over all its rows.
        window.Present(0, p.height);
        if (delay <= 0) return over();
        // The pace restarts from now, because the old deadline belonged to the old image.
        deadline = window.NowMs() + delay;
        break;
      }
      case WindowEvent::Kind::kExposed:
        sign.Repaint();
        break;
      case WindowEvent::Kind::kHostGone:
        return {RunEnd::kHostGone, delay};
      case WindowEvent::Kind::kEnd:
        return {RunEnd::kToldToEnd, delay};
    }
  }
}

Status RunScreen(const Globals& g, WindowSystem& windows, TextRasteriser& text, Env& env,
                 Messages& messages, uint64_t inside) {
  auto window = windows.OpenSignWindow({PlaceWindow(g), inside, kScreenCaption});
  if (!window.ok()) return Status::Error("cannot show the saver: " + window.status().message());
  ScreenSign sign(g, *window.value(), text, env, messages, {ClockSeed(), inside == 0, false});
  RunSign(sign, *window.value());
  return Status::Ok();
}

Status RunPreview(const Globals& g, WindowSystem& windows, TextRasteriser& text) {
  const Placement p = PlaceWindow(g);
  // A host with no area returns Ok without opening a window.
  if (p.width <= 0 || p.height <= 0) return Status::Ok();  // nothing to draw in
  auto window = windows.OpenSignWindow({p, g.hostWindow, "preview window"});
  if (!window.ok()) return Status::Error("cannot show the preview: " + window.status().message());
  PreviewSign sign(g, *window.value(), text);
  RunSign(sign, *window.value());
  return Status::Ok();
}

}  // namespace dovorez
