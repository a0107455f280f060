#include "startup/messages.h"

#include "resources/strings.h"

namespace dovorez {

uint8_t Messages::ShowMessage(uint8_t kind, int16_t titleId, int16_t messageId,
                              int16_t secondLineId) {
  BoxStyle style = kind == 1   ? BoxStyle::kStopOk
                   : kind == 2 ? BoxStyle::kExclamationYesNo
                   : kind == 3 ? BoxStyle::kExclamationOk
                               : BoxStyle::kPlain;
  strMsg_ = LoadResString(messageId);
  if (secondLineId != 0) strMsg_ += "\r\n" + LoadResString(secondLineId);
  return host_.Show(style, LoadResString(titleId), strMsg_);
}

uint8_t StreamBoxes::Show(BoxStyle, const std::string& caption, const std::string& text) {
  std::string line = text;
  for (size_t at; (at = line.find("\r\n")) != std::string::npos;) line.replace(at, 2, " ");
  out_ << prefix_ << ": " << caption << ": " << line << std::endl;
  return kIdOk;
}

}  // namespace dovorez
