// The one way the program shows a message: a modal box built from the string
// table by number, shown by the platform.
#pragma once

#include <cstdint>
#include <string>

namespace dovorez {

enum class BoxStyle { kPlain, kStopOk, kExclamationYesNo, kExclamationOk };
enum BoxButton : uint8_t { kIdOk = 1, kIdYes = 6, kIdNo = 7 };

class MessageBoxHost {
 public:
  virtual ~MessageBoxHost() = default;
  // Modal; returns the pressed button.
  virtual uint8_t Show(BoxStyle style, const std::string& caption, const std::string& text) = 0;
};

class Messages {
 public:
  explicit Messages(MessageBoxHost& host) : host_(host) {}
  // kind 1 stop/OK, 2 exclamation/Yes-No, 3 exclamation/OK, anything else plain OK.
  uint8_t ShowMessage(uint8_t kind, int16_t titleId, int16_t messageId, int16_t secondLineId);
  const std::string& strMsg() const { return strMsg_; }

 private:
  MessageBoxHost& host_;
  std::string strMsg_;
};

}  // namespace dovorez
