// Windows message boxes (MessageBoxW with each kind's icon and buttons) and
// the settings window "DO Vorez Setting" built from the layout table with
// real Win32 controls.
#pragma once

#include <windows.h>

#include "startup/messages.h"
#include "startup/settings.h"
#include "startup/startup.h"

namespace dovorez::win32 {

class MessageBoxes : public MessageBoxHost {
 public:
  uint8_t Show(BoxStyle style, const std::string& caption, const std::string& text) override;
};

// Shows the settings window and returns when it closes.
int RunSettingsWindow(HINSTANCE instance, Globals& g, SettingsStore& store);

}  // namespace dovorez::win32
