// The Linux program's GTK 3 parts: message boxes (in every mode, the saver's
// missing-file box included) and the settings window.
#pragma once

#include <string>

#include "startup/messages.h"
#include "startup/settings.h"
#include "startup/startup.h"

namespace dovorez::gtk {

// Initialises GTK once. An error, with the reason, when there is no display
// for it or its windows would be unreadable there: on a display of 256
// colours or fewer GTK 3 draws them all black.
Status Init();

class MessageBoxes : public MessageBoxHost {
 public:
  // A box closes by itself when `wakeFd` becomes readable: the saver's
  // termination signals write there, and a box must not hold them back.
  explicit MessageBoxes(int wakeFd = -1) : wakeFd_(wakeFd) {}
  uint8_t Show(BoxStyle style, const std::string& caption, const std::string& text) override;
  void Detail(const std::string& text) override;

 private:
  int wakeFd_;
};

// Shows "DO Vorez Setting" and returns when it closes.
int RunSettingsWindow(Globals& g, SettingsStore& store);

// The settings mode of a start, on whatever display GTK finds (X11 or
// Wayland): the window shows `stored`; the exit status.
int RunSettingsMode(Globals g, const Settings& stored, SettingsStore& store);

// A problem that stops a start: always on stderr; in a box too when `box`
// (a person is looking), unless GTK cannot draw one readably. The box closes
// when `wakeFd` becomes readable (the termination signals), and is not shown
// once it is.
void ReportStartProblem(const std::string& text, bool box, int wakeFd);

}  // namespace dovorez::gtk
