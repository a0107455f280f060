#include <gtest/gtest.h>

#include <sstream>
#ifdef _WIN32
#include <windows.h>

#include "platform/win32/win32_ui.h"
#endif

#include "resources/strings.h"
#include "startup/messages.h"
#include "support/test_support.h"

namespace dovorez {
namespace {

TEST(ShowMessage, BuildsCaptionTextAndStyleFromStringIds) {
  struct Case {
    uint8_t kind;
    int16_t second;
    BoxStyle style;
    std::string text;
  };
  const Case cases[] = {
      {1, 20, BoxStyle::kStopOk, "指定されたFileは存在しません、\r\nFileを指定し直して下さい。"},
      {2, 0, BoxStyle::kExclamationYesNo, "指定されたFileは存在しません、"},
      {3, 0, BoxStyle::kExclamationOk, "指定されたFileは存在しません、"},
      {0, 0, BoxStyle::kPlain, "指定されたFileは存在しません、"},
      {9, 20, BoxStyle::kPlain, "指定されたFileは存在しません、\r\nFileを指定し直して下さい。"},
  };
  for (const Case& c : cases) {
    test::RecordingBoxes boxes;
    boxes.answer = kIdNo;
    Messages m(boxes);
    EXPECT_EQ(m.ShowMessage(c.kind, 40, 21, c.second), kIdNo);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].style, c.style);
    EXPECT_EQ(boxes.shown[0].caption, "File読込Error");
    EXPECT_EQ(boxes.shown[0].text, c.text);
    EXPECT_EQ(m.lastMessage(), c.text);
  }
}

// The pressed button is reported as Windows numbers it: 1 OK, 6 Yes, 7 No.
TEST(ShowMessage, ButtonsAreNumberedAsOnWindows) {
  EXPECT_EQ(kIdOk, 1);
  EXPECT_EQ(kIdYes, 6);
  EXPECT_EQ(kIdNo, 7);
#ifdef _WIN32
  EXPECT_EQ(kIdOk, IDOK);
  EXPECT_EQ(kIdYes, IDYES);
  EXPECT_EQ(kIdNo, IDNO);
#endif
}

#ifdef _WIN32
// Each kind's box as Windows shows it: the message-box flags 16 (stop, OK),
// 52 (exclamation, Yes and No), 48 (exclamation, OK) and 0 (OK alone), and
// the button each result stands for.
TEST(ShowMessage, Win32FlagsOfEachKind) {
  const std::pair<uint8_t, UINT> cases[] = {{1, 16}, {2, 52}, {3, 48}, {0, 0}, {9, 0}};
  for (auto [kind, flags] : cases) {
    test::RecordingBoxes boxes;
    Messages m(boxes);
    m.ShowMessage(kind, 40, 21, 20);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(win32::BoxFlags(boxes.shown[0].style), flags) << int(kind);
  }
  EXPECT_EQ(win32::BoxButton(IDOK), kIdOk);
  EXPECT_EQ(win32::BoxButton(IDYES), kIdYes);
  EXPECT_EQ(win32::BoxButton(IDNO), kIdNo);
}
#endif

// Where no box may be shown, a box is one line of text and is answered with OK.
TEST(StreamBoxes, OneLinePerBoxAnsweredWithOk) {
  std::ostringstream out;
  StreamBoxes boxes(out);
  Messages m(boxes);
  EXPECT_EQ(m.ShowMessage(1, 40, 21, 20), 1);
  EXPECT_EQ(m.ShowMessage(2, 40, 22, 0), 1);
  EXPECT_EQ(out.str(),
            "dovorez: File読込Error: 指定されたFileは存在しません、 Fileを指定し直して下さい。\n"
            "dovorez: File読込Error: 指定されたFileは使用出来ません、\n");
}

// Only CR LF pairs become a space; a lone CR stays, wherever it is.
TEST(StreamBoxes, CrLfPairsBecomeOneSpace) {
  const std::pair<const char*, const char*> cases[] = {
      {"a\r\nb", "a b"},     {"\r\nx", " x"}, {"a\r\n", "a "},  {"a\rb", "a\rb"},
      {"a\r\r\nb", "a\r b"}, {"a\r", "a\r"},  {"x\ny", "x\ny"},
  };
  for (auto [text, line] : cases) {
    std::ostringstream out;
    StreamBoxes(out).Show(BoxStyle::kPlain, "t", text);
    EXPECT_EQ(out.str(), std::string("dovorez: t: ") + line + "\n") << text;
  }
}

TEST(Strings, HomePageIsTheProjectsOwn) {
  EXPECT_EQ(LoadResString(kStrHomePage).rfind("https://github.com/dovorez/", 0), 0u);
}

}  // namespace
}  // namespace dovorez
