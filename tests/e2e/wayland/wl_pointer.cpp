// A virtual pointer for the end-to-end tests on a wlroots compositor: plays
// a list of steps, then leaves.
//   wl_pointer STEP...   with STEP one of
//     wait MS      sleep that many milliseconds (the pointer stays)
//     move DX DY   relative motion in compositor units, and a frame
//     click        left button pressed and released
#include <poll.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

namespace {

// The button code sent by every click step, both for the press and for the release.
constexpr uint32_t kLeftButton = 0x110;  // BTN_LEFT

// Filled by OnGlobal during the first roundtrip in main; the seat may stay null, but without a
// manager main exits with 1.
struct Globals {
  wl_seat* seat = nullptr;
  zwlr_virtual_pointer_manager_v1* manager = nullptr;
};

void OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
  auto* g = static_cast<Globals*>(data);
  // Only the first seat advertised is bound, while a later manager global would replace an earlier
  // one; both are bound at version 1.
  if (std::strcmp(interface, wl_seat_interface.name) == 0 && !g->seat)
    g->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
  else if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0)
    g->manager = static_cast<zwlr_virtual_pointer_manager_v1*>(
        wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
}
// Globals removed while the steps run are not tracked.
void OnGlobalRemove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener kRegistryListener = {.global = OnGlobal,
                                                .global_remove = OnGlobalRemove};

// Lets the unique_ptr disconnect on every return from main, the error exits included.
struct DisplayCloser {
  void operator()(wl_display* d) const { wl_display_disconnect(d); }
};

// Event timestamps in milliseconds from the monotonic clock, cut to 32 bits: 5 s and 250000000 ns
// give 5250.
uint32_t Millis() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<uint32_t>(t.tv_sec * 1000 + t.tv_nsec / 1000000);
}

}  // namespace

int main(int argc, char** argv) {
  std::unique_ptr<wl_display, DisplayCloser> display(wl_display_connect(nullptr));
  if (!display) {
    std::fprintf(stderr, "wl_pointer: no Wayland compositor\n");
    return 1;
  }
  Globals g;
  wl_registry* registry = wl_display_get_registry(display.get());
  wl_registry_add_listener(registry, &kRegistryListener, &g);
  // All globals arrive and pass through OnGlobal before this returns, so the manager can be
  // checked right after.
  wl_display_roundtrip(display.get());
  if (!g.manager) {
    std::fprintf(stderr, "wl_pointer: the compositor has no virtual pointers\n");
    return 1;
  }
  zwlr_virtual_pointer_v1* pointer =
      zwlr_virtual_pointer_manager_v1_create_virtual_pointer(g.manager, g.seat);
  // Makes sure the pointer object exists on the compositor before the first step is sent.
  wl_display_roundtrip(display.get());
  for (int i = 1; i < argc; ++i) {
    const std::string step = argv[i];
    // A step missing its arguments falls to the unknown-step branch, so a trailing "move 5" exits
    // with 2.
    if (step == "wait" && i + 1 < argc) {
      usleep(static_cast<useconds_t>(std::atoi(argv[++i])) * 1000);
    } else if (step == "move" && i + 2 < argc) {
      const double dx = std::atof(argv[i + 1]), dy = std::atof(argv[i + 2]);
      i += 2;
      zwlr_virtual_pointer_v1_motion(pointer, Millis(), wl_fixed_from_double(dx),
                                     wl_fixed_from_double(dy));
      zwlr_virtual_pointer_v1_frame(pointer);
    } else if (step == "click") {
      zwlr_virtual_pointer_v1_button(pointer, Millis(), kLeftButton,
                                     WL_POINTER_BUTTON_STATE_PRESSED);
      // The frame between press and release keeps them two separate pointer events rather than
      // one.
      zwlr_virtual_pointer_v1_frame(pointer);
      zwlr_virtual_pointer_v1_button(pointer, Millis(), kLeftButton,
                                     WL_POINTER_BUTTON_STATE_RELEASED);
      zwlr_virtual_pointer_v1_frame(pointer);
    } else {
      std::fprintf(stderr, "wl_pointer: unknown step \"%s\"\n", step.c_str());
      return 2;
    }
    // Each step is flushed and answered before the next, so a following wait starts only after
    // this step reached the compositor.
    wl_display_roundtrip(display.get());
  }
  zwlr_virtual_pointer_v1_destroy(pointer);
  zwlr_virtual_pointer_manager_v1_destroy(g.manager);
  if (g.seat) wl_seat_destroy(g.seat);
  wl_registry_destroy(registry);
  // Flushes the destroy requests before the display is disconnected.
  wl_display_roundtrip(display.get());
  return 0;
}
