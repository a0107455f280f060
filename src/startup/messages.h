// The one way the program shows a message: a modal box built from the string
// table by number, shown by the platform.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <utility>

namespace dovorez {

enum class BoxStyle { kPlain, kStopOk, kExclamationYesNo, kExclamationOk };
enum BoxButton : uint8_t { kIdOk = 1, kIdYes = 6, kIdNo = 7 };

class MessageBoxHost {
 public:
  virtual ~MessageBoxHost() = default;
  // Modal; returns the pressed button.
  virtual uint8_t Show(BoxStyle style, const std::string& caption, const std::string& text) = 0;
  // What a box's fixed text cannot say (which file, and what is wrong with
  // it), for stderr; a host without one drops it.
  virtual void Detail(const std::string& text) { (void)text; }
};

// Boxes written as lines instead: where no box may be shown (inside
// XScreenSaver, whose daemon owns the screen and logs its hacks' stderr) and
// in tools without windows. Every box is answered with OK.
class StreamBoxes : public MessageBoxHost {
 public:
  explicit StreamBoxes(std::ostream& out, std::string prefix = "dovorez")
      : out_(out), prefix_(std::move(prefix)) {}
  uint8_t Show(BoxStyle style, const std::string& caption, const std::string& text) override;
  void Detail(const std::string& text) override;

 private:
  std::ostream& out_;
  std::string prefix_;
};

class Messages {
 public:
  explicit Messages(MessageBoxHost& host) : host_(host) {}
  // kind 1 stop/OK, 2 exclamation/Yes-No, 3 exclamation/OK, anything else plain OK.
  uint8_t ShowMessage(uint8_t kind, int16_t titleId, int16_t messageId, int16_t secondLineId);
  // Says on stderr (where the platform has one) what a box's fixed text cannot.
  void Detail(const std::string& text) { host_.Detail(text); }
  const std::string& lastMessage() const { return lastMessage_; }

 private:
  MessageBoxHost& host_;
  std::string lastMessage_;
};

}  // namespace dovorez
