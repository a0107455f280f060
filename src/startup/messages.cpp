/*
 * Shows a box built from numbered strings through the host and keeps the text it showed;
 * StreamBoxes is a host that writes each box as one line.
 */
#include "startup/messages.h"

#include "resources/strings.h"

namespace dovorez {

uint8_t Messages::ShowMessage(uint8_t kind, int16_t titleId, int16_t messageId,
                              int16_t secondLineId) {
  BoxStyle style = kind == 1   ? BoxStyle::kStopOk
                   : kind == 2 ? BoxStyle::kExclamationYesNo
                   : kind == 3 ? BoxStyle::kExclamationOk
                               : BoxStyle::kPlain;
  lastMessage_ = LoadResString(messageId);
  // The second line joins with CR LF, which StreamBoxes turns into a space.
  if (secondLineId != 0) lastMessage_ += "\r\n" + LoadResString(secondLineId);
  return host_.Show(style, LoadResString(titleId), lastMessage_);
}

uint8_t StreamBoxes::Show(BoxStyle, const std::string& caption, const std::string& text) {
  // One line: the box's CR LF becomes a space.
  std::string line;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      line += ' ';
      ++i;
    } else {
      line += text[i];
    }
  }
  out_ << prefix_ << ": " << caption << ": " << line << std::endl;
  // Every box, Yes/No ones too, is answered with OK (1), never kIdYes or kIdNo.
  return kIdOk;
}

void StreamBoxes::Detail(const std::string& text) { out_ << prefix_ << ": " << text << std::endl; }

}  // namespace dovorez
