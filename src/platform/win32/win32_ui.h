// Windows message boxes (MessageBoxW with each kind's icon and buttons) and
// the settings window "DO Vorez Setting" built from the layout table with
// real Win32 controls.
#pragma once

#include <windows.h>

#include "startup/messages.h"
#include "startup/settings.h"
#include "startup/startup.h"

namespace dovorez::win32 {

// The box style of each kind, as the Windows message-box flags: 16 (stop,
// OK), 52 (exclamation, Yes and No), 48 (exclamation, OK), 0 (OK alone).
inline UINT BoxFlags(BoxStyle style) {
  switch (style) {
    case BoxStyle::kStopOk:
      return MB_ICONHAND | MB_OK;
    case BoxStyle::kExclamationYesNo:
      return MB_ICONEXCLAMATION | MB_YESNO;
    case BoxStyle::kExclamationOk:
      return MB_ICONEXCLAMATION | MB_OK;
    case BoxStyle::kPlain:
      break;
  }
  return MB_OK;
}

// The button a MessageBoxW result stands for.
inline uint8_t BoxButton(int result) {
  return result == IDYES ? kIdYes : result == IDNO ? kIdNo : kIdOk;
}

class MessageBoxes : public MessageBoxHost {
 public:
  uint8_t Show(BoxStyle style, const std::string& caption, const std::string& text) override;
  void Detail(const std::string& text) override;
};

// Shows the settings window and returns when it closes.
int RunSettingsWindow(HINSTANCE instance, Globals& g, SettingsStore& store);

}  // namespace dovorez::win32
