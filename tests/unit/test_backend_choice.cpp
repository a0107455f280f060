// Which display system the Linux saver draws on, for every combination that
// matters: what was asked, what was built, what the compositor offers and
// whether there is an X display to fall back on.
#include <gtest/gtest.h>

#include "startup/backend_choice.h"

namespace dovorez {
namespace {

using Kind = BackendChoice::Kind;
// Short names for the three requests, so that each case's facts fit on one line.
constexpr auto kAuto = DisplayBackend::kAuto;
constexpr auto kX11 = DisplayBackend::kX11;
constexpr auto kWayland = DisplayBackend::kWayland;

// With Auto, Wayland wins only when a compositor answers and offers layer-shell. Without
// layer-shell, the choice is X11 when there is an X display and a refusal when there is not. A
// hand choice of X11 is never refused, even without an X display. A hand choice of Wayland is
// refused unless it was built, connected and offers layer-shell.
TEST(BackendChoice, EveryCase) {
  struct Case {
    const char* name;
    // The two rows with a Wayland socket that nobody answers on give a sixth value, which every
    // other row leaves at its default.
    DisplayFacts facts;  // requested, built, connected, layer-shell, X display
    Kind kind;
    const char* reasonHas;
  };
  // With no compositor, no X display and no unanswered socket, Auto still picks X11, so that X11's
  // own failure says why.
  const Case cases[] = {
      {"sway: layer-shell", {kAuto, true, true, true, true}, Kind::kWayland, ""},
      {"sway without XWayland", {kAuto, true, true, true, false}, Kind::kWayland, ""},
      {"GNOME with XWayland", {kAuto, true, true, false, true}, Kind::kX11, ""},
      {"GNOME without X", {kAuto, true, true, false, false}, Kind::kRefuse, "no X display"},
      {"an X11 session", {kAuto, true, false, false, true}, Kind::kX11, ""},
      {"no display at all: X11 says why", {kAuto, true, false, false, false}, Kind::kX11, ""},
      {"a Wayland socket nobody answers on, and no X",
       {kAuto, true, false, false, false, true},
       Kind::kRefuse,
       "no Wayland compositor answers on $WAYLAND_DISPLAY"},
      {"a Wayland socket nobody answers on, X there",
       {kAuto, true, false, false, true, true},
       Kind::kX11,
       ""},
      {"built without Wayland", {kAuto, false, false, false, true}, Kind::kX11, ""},
      {"by hand: X11 under sway", {kX11, true, true, true, true}, Kind::kX11, ""},
      {"by hand: X11 without X", {kX11, true, true, true, false}, Kind::kX11, ""},
      {"by hand: Wayland", {kWayland, true, true, true, true}, Kind::kWayland, ""},
      {"by hand: Wayland, no layer-shell",
       {kWayland, true, true, false, true},
       Kind::kRefuse,
       "layer-shell"},
      {"by hand: Wayland, no compositor",
       {kWayland, true, false, false, true},
       Kind::kRefuse,
       "WAYLAND_DISPLAY"},
      {"by hand: Wayland, not built",
       {kWayland, false, false, false, true},
       Kind::kRefuse,
       "--backend x11"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const BackendChoice choice = ChooseSaverBackend(c.facts);
    EXPECT_EQ(choice.kind, c.kind);
    // A reason comes with a refusal and only with it.
    EXPECT_EQ(choice.reason.empty(), c.kind != Kind::kRefuse);
    // The failure message prints the whole reason, so a wrong wording shows at once.
    EXPECT_NE(choice.reason.find(c.reasonHas), std::string::npos) << choice.reason;
    // One line, for stderr.
    EXPECT_EQ(choice.reason.find('\n'), std::string::npos);
  }
}

// The GNOME-without-X refusal names the missing protocol, two desktops that have it, and X11 as
// the way out.
TEST(BackendChoice, TheRefusalWithoutLayerShellSaysWhatToUseInstead) {
  const BackendChoice choice = ChooseSaverBackend({kAuto, true, true, false, false});
  for (const char* part : {"layer-shell", "sway", "KDE Plasma", "X11"})
    EXPECT_NE(choice.reason.find(part), std::string::npos) << part;
}

// Only Auto, built, connected and without an X display sends the settings window to Wayland, and
// layer-shell is not needed for it. Any X display, or X11 asked for by hand, keeps it on X11.
TEST(BackendChoice, TheSettingsWindowGoesToWaylandOnlyWithoutX) {
  struct Case {
    const char* name;
    DisplayFacts facts;  // requested, built, connected, layer-shell, X display
    bool wayland;
  };
  const Case cases[] = {
      {"sway without XWayland", {kAuto, true, true, true, false}, true},
      {"GNOME without XWayland: no layer-shell needed", {kAuto, true, true, false, false}, true},
      {"with XWayland: X11's start, GTK's own backend", {kAuto, true, true, true, true}, false},
      {"X11 by hand", {kX11, true, true, true, false}, false},
      {"no compositor", {kAuto, true, false, false, false}, false},
      {"built without Wayland", {kAuto, false, false, false, false}, false},
  };
  // The case's name goes into the failure, since this loop has no SCOPED_TRACE.
  for (const Case& c : cases) EXPECT_EQ(SettingsWindowOnWaylandAlone(c.facts), c.wayland) << c.name;
}

}  // namespace
}  // namespace dovorez
