// A build without libwayland-client: the saver is X11's, unless Wayland was
// asked for by hand.
#include <cstdlib>
#include <iostream>

#include "platform/wayland/wayland_saver.h"
#include "startup/backend_choice.h"

namespace dovorez::wayland {

std::optional<int> RunIfChosen(const HackOptions& options, const std::string& modeKey,
                               const std::string&, const std::string&) {
  if (modeKey != "/S") return std::nullopt;
  DisplayFacts facts;
  facts.requested = options.backend;
  const char* x = std::getenv("DISPLAY");
  facts.xDisplay = x && *x;
  const BackendChoice choice = ChooseSaverBackend(facts);
  if (choice.kind != BackendChoice::Kind::kRefuse) return std::nullopt;
  std::cerr << "dovorez: " << choice.reason << "\n";
  return 1;
}

}  // namespace dovorez::wayland
