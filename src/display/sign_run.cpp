#include "display/sign_run.h"

#include "base/random.h"
#include "display/preview_sign.h"
#include "display/screen_sign.h"

namespace dovorez {

Status RunScreen(const Globals& g, WindowSystem& windows, TextRasteriser& text, Env& env,
                 Messages& messages, uint64_t inside) {
  auto window = windows.OpenSignWindow({PlaceWindow(g), inside, kScreenCaption});
  if (!window.ok()) return Status::Error("cannot show the saver: " + window.status().message());
  ScreenSign sign(g, *window.value(), text, env, messages, {ClockSeed(), inside == 0, false});
  window.value()->Run(sign);
  return Status::Ok();
}

Status RunPreview(const Globals& g, WindowSystem& windows, TextRasteriser& text) {
  const Placement p = PlaceWindow(g);
  if (p.width <= 0 || p.height <= 0) return Status::Ok();  // nothing to draw in
  auto window = windows.OpenSignWindow({p, g.hwndParent, "preview window"});
  if (!window.ok()) return Status::Error("cannot show the preview: " + window.status().message());
  PreviewSign sign(g, *window.value(), text);
  window.value()->Run(sign);
  return Status::Ok();
}

}  // namespace dovorez
