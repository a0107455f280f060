// The Linux saver's options: what each one overrides, what is refused and
// said, and what is left for the mode key and XScreenSaver's arguments.
#include <gtest/gtest.h>

#include "startup/hack_options.h"

namespace dovorez {
namespace {

// Several stored values equal what an option maps to: questionColor 2 is "red", fontSize 0 is
// "small" and scrollSpeed 2 is "slow". The cases naming those values prove that an override counts
// even when it changes nothing.
Settings Stored() {
  Settings s;
  s.questionFile = "/home/a/stored.kxd";
  s.fontFace = "Stored Gothic";
  s.questionColor = 2;
  s.answerColor = 3;
  s.fontSize = 0;
  s.scrollSpeed = 2;
  return s;
}

// The arguments of one run, and the Settings they should leave in effect.
struct ValueCase {
  std::vector<std::string> args;
  Settings expected;  // Stored() with the option applied
};

// Builds the expected Settings from Stored() and one change. The captureless lambdas in the cases
// convert to this function pointer.
Settings With(void (*change)(Settings&)) {
  Settings s = Stored();
  change(s);
  return s;
}

// Compares only the six fields Stored() sets, which are the ones the options touch.
bool Same(const Settings& a, const Settings& b) {
  return a.questionFile == b.questionFile && a.fontFace == b.fontFace &&
         a.questionColor == b.questionColor && a.answerColor == b.answerColor &&
         a.fontSize == b.fontSize && a.scrollSpeed == b.scrollSpeed;
}

// Names and values are read case-insensitively ("Blue", "MEDIUM"), as digits, or trimmed (" 1 ").
// An option takes one dash or two, and its value after "=" or as the next argument.
// "--file=/tmp/a=b.kxd" splits only at the first "=".
TEST(HackOptions, EachOptionReplacesItsStoredValueOnly) {
  const ValueCase cases[] = {
      {{"--file", "/tmp/q.kxd"}, With([](Settings& s) { s.questionFile = "/tmp/q.kxd"; })},
      {{"-file", "/tmp/q.kxd"}, With([](Settings& s) { s.questionFile = "/tmp/q.kxd"; })},
      {{"--file=/tmp/a=b.kxd"}, With([](Settings& s) { s.questionFile = "/tmp/a=b.kxd"; })},
      {{"--font", "IPAGothic"}, With([](Settings& s) { s.fontFace = "IPAGothic"; })},
      {{"--que-color", "green"}, With([](Settings& s) { s.questionColor = 0; })},
      {{"--que-color", "Blue"}, With([](Settings& s) { s.questionColor = 3; })},
      {{"--que-color", "1"}, With([](Settings& s) { s.questionColor = 1; })},
      {{"--ans-color=orange"}, With([](Settings& s) { s.answerColor = 1; })},
      {{"-ans-color", "0"}, With([](Settings& s) { s.answerColor = 0; })},
      {{"--que-color", "red"}, With([](Settings& s) { s.questionColor = 2; })},
      {{"--font-size", "small"}, With([](Settings& s) { s.fontSize = 0; })},
      {{"--font-size", "medium"}, With([](Settings& s) { s.fontSize = 1; })},
      {{"--font-size", "large"}, With([](Settings& s) { s.fontSize = 2; })},
      {{"--font-size", " 1 "}, With([](Settings& s) { s.fontSize = 1; })},
      {{"--speed", "fast"}, With([](Settings& s) { s.scrollSpeed = 0; })},
      {{"--speed", "MEDIUM"}, With([](Settings& s) { s.scrollSpeed = 1; })},
      // The last of a repeated option counts, as with most programs.
      {{"--speed", "fast", "--speed", "slow"}, With([](Settings& s) { s.scrollSpeed = 2; })},
  };
  for (const auto& c : cases) {
    HackOptions h = ParseHackOptions(c.args);
    SCOPED_TRACE(c.args[0]);
    EXPECT_TRUE(h.messages.empty());
    EXPECT_TRUE(h.rest.empty());
    // True even for "red", "small" and "slow", whose values Stored() already holds.
    EXPECT_TRUE(h.overrides.any());
    EXPECT_TRUE(Same(ApplyOverrides(Stored(), h.overrides), c.expected));
  }
}

// A mode key alone sets nothing, so the stored Settings pass through unchanged.
TEST(HackOptions, WithoutOptionsTheStoredSettingsApply) {
  HackOptions h = ParseHackOptions({"/s"});
  EXPECT_FALSE(h.overrides.any());
  EXPECT_TRUE(Same(ApplyOverrides(Stored(), h.overrides), Stored()));
}

// For a value missing at the end, the option field holds the whole phrase the message must
// contain.
struct BadCase {
  std::vector<std::string> args;
  const char* option;  // named in the message
  const char* hint;    // what the message offers instead
  std::vector<std::string> rest;
};

// A refused value is still consumed: "huge" does not reach rest, while "/s" after it does. A
// trailing option with no value takes nothing, so "/s" or "-root" before it stays in rest.
TEST(HackOptions, BadValuesAreNamedAndTheStoredValueStays) {
  const BadCase cases[] = {
      {{"--que-color", "purple"}, "--que-color", "green, orange, red or blue (or 0-3)", {}},
      {{"--ans-color", "4"}, "--ans-color", "(or 0-3)", {}},
      {{"--font-size", "huge", "/s"}, "--font-size", "small, medium or large", {"/s"}},
      {{"--speed", "-1"}, "--speed", "fast, medium or slow (or 0-2)", {}},
      {{"--speed", "3"}, "--speed", "(or 0-2)", {}},
      {{"--speed="}, "--speed", "fast, medium or slow", {}},
      {{"--file", ""}, "--file", "not an empty text", {}},
      {{"--font="}, "--font", "not an empty text", {}},
      // A value missing at the end is said; nothing else is taken for it.
      {{"/s", "--speed"}, "--speed needs a value", "fast, medium or slow", {"/s"}},
      {{"-root", "--file"}, "--file needs a value", "a question file", {"-root"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.option);
    HackOptions h = ParseHackOptions(c.args);
    // Exactly one message per bad option, each naming the option, the accepted values, and that
    // the stored setting is used.
    ASSERT_EQ(h.messages.size(), 1u);
    EXPECT_NE(h.messages[0].find(c.option), std::string::npos) << h.messages[0];
    EXPECT_NE(h.messages[0].find(c.hint), std::string::npos) << h.messages[0];
    EXPECT_NE(h.messages[0].find("the stored setting is used"), std::string::npos);
    EXPECT_FALSE(h.overrides.any());
    EXPECT_EQ(h.rest, c.rest);
  }
}

// "warp" and "9" each give a message and leave their stored values, while "red" between them still
// applies.
TEST(HackOptions, OneBadValueLeavesTheOthersInForce) {
  HackOptions h = ParseHackOptions({"--speed", "warp", "--que-color", "red", "--font-size", "9"});
  EXPECT_EQ(h.messages.size(), 2u);
  Settings s = ApplyOverrides(Stored(), h.overrides);
  EXPECT_EQ(s.questionColor, 2);
  EXPECT_EQ(s.scrollSpeed, Stored().scrollSpeed);
  EXPECT_EQ(s.fontSize, Stored().fontSize);
}

// Unknown arguments keep their order, and the values after them are kept too ("-window-id" with
// its id, "/p" with its number). "--fps" and "-files" are not this program's options, so they pass
// on as they are.
TEST(HackOptions, OtherArgumentsStayInOrderForTheModeKeyAndXScreenSaver) {
  HackOptions h = ParseHackOptions(
      {"-root", "--speed", "fast", "-window-id", "0x1e00003", "/p", "1234", "--fps", "-files"});
  EXPECT_TRUE(h.messages.empty());
  EXPECT_EQ(h.rest, (std::vector<std::string>{"-root", "-window-id", "0x1e00003", "/p", "1234",
                                              "--fps", "-files"}));
  EXPECT_EQ(h.overrides.scrollSpeed, 0);
  // A lone dash or a mode key is never an option, nor is an option's name
  // without its dash.
  EXPECT_EQ(ParseHackOptions({"-", "/c"}).rest, (std::vector<std::string>{"-", "/c"}));
  // "/file" and "xspeed" lack the dash, so neither they nor "q.kxd" and "fast" are taken as an
  // option and its value.
  const HackOptions undashed = ParseHackOptions({"/file", "q.kxd", "xspeed", "fast"});
  EXPECT_EQ(undashed.rest, (std::vector<std::string>{"/file", "q.kxd", "xspeed", "fast"}));
  EXPECT_FALSE(undashed.overrides.any());
}

// The backend name is read case-insensitively ("X11") and also with one dash and "=". A bad or
// missing value leaves kAuto. Its message lists "x11 or wayland" and, unlike the Settings options,
// claims no stored setting.
TEST(HackOptions, BackendIsChosenByHandOrLeftToTheSaver) {
  struct Case {
    std::vector<std::string> args;
    DisplayBackend backend;
    bool message;
  };
  const Case cases[] = {
      {{"/s"}, DisplayBackend::kAuto, false},
      {{"--backend", "wayland", "/s"}, DisplayBackend::kWayland, false},
      {{"-backend=X11", "/s"}, DisplayBackend::kX11, false},
      {{"--backend", "mir", "/s"}, DisplayBackend::kAuto, true},
      {{"/s", "--backend"}, DisplayBackend::kAuto, true},
  };
  for (const Case& c : cases) {
    const HackOptions h = ParseHackOptions(c.args);
    EXPECT_EQ(h.backend, c.backend) << c.args[0];
    EXPECT_EQ(h.rest, std::vector<std::string>{"/s"}) << c.args[0];
    ASSERT_EQ(h.messages.size(), c.message ? 1u : 0u) << c.args[0];
    if (c.message) {
      EXPECT_NE(h.messages[0].find("x11 or wayland"), std::string::npos) << h.messages[0];
      EXPECT_EQ(h.messages[0].find("stored setting"), std::string::npos) << h.messages[0];
    }
    // The backend is kept apart from the Settings overrides, so choosing it sets none of them.
    EXPECT_FALSE(h.overrides.any());
  }
}

// All three spellings of help set help and leave nothing in rest.
TEST(HackOptions, HelpAndVersion) {
  for (const char* a : {"--help", "-help", "-h"}) {
    HackOptions h = ParseHackOptions({a});
    EXPECT_TRUE(h.help) << a;
    EXPECT_TRUE(h.rest.empty());
  }
  // "--version" is found after a mode key and does not set help.
  HackOptions v = ParseHackOptions({"/s", "--version"});
  EXPECT_TRUE(v.version);
  EXPECT_FALSE(v.help);

  // The usage text names every mode key and option and the settings path it was given.
  const std::string usage = HackUsage("/home/a/.config/DOVorez/settings.ini");
  for (const char* part :
       {"/s", "/p WINDOW", "/c", "-root", "-window-id", "XSCREENSAVER_WINDOW", "--file",
        "--que-color", "--ans-color", "--font-size", "--speed", "--font", "--backend",
        "this run only", "/home/a/.config/DOVorez/settings.ini"})
    EXPECT_NE(usage.find(part), std::string::npos) << part;
  // rfind from position 0 returning 0 is a starts-with test on the version line.
  EXPECT_EQ(HackVersion().rfind("dovorez (DO Vorez) ", 0), 0u);
}

}  // namespace
}  // namespace dovorez
