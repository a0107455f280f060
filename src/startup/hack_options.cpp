/*
 * Reads the saver's one-run options out of an argument list and passes every other argument on, in
 * order, for the mode key and XScreenSaver's own options. One table of option names, kinds and
 * accepted words drives both the parser and the usage text, so the choices --help lists are the
 * ones the parser takes. A refused value becomes one message and leaves that field as it was.
 * ApplyOverrides later lays the accepted values over the loaded settings.
 */
#include "startup/hack_options.h"

#include <array>
#include <cctype>

#include "resources/version.h"

namespace dovorez {
namespace {

// The values run 0, 1, 2 in list order, so the digit Choose also accepts gives the same byte as
// the word at that position.
struct Name {
  const char* word;
  uint8_t value;
};

enum class Kind { kText, kChoice, kBackend, kHelp, kVersion };

struct Option {
  const char* name;  // without dashes
  Kind kind;
  std::vector<Name> choices;  // for kChoice: the words; digits 0..size-1 work too
  const char* what;           // for messages: "a colour", "a font size", ...
};

const std::vector<Name> kColours = {{"green", 0}, {"orange", 1}, {"red", 2}, {"blue", 3}};
const std::vector<Name> kSizes = {{"small", 0}, {"medium", 1}, {"large", 2}};
const std::vector<Name> kSpeeds = {{"fast", 0}, {"medium", 1}, {"slow", 2}};

// Names must match exactly after the dashes, so case matters for names though not for choice
// words; "h" makes -h and --h ask for help too.
const std::array<Option, 10> kOptions = {{
    {"file", Kind::kText, {}, "a question file"},
    {"que-color", Kind::kChoice, kColours, "a colour"},
    {"ans-color", Kind::kChoice, kColours, "a colour"},
    {"font-size", Kind::kChoice, kSizes, "a font size"},
    {"speed", Kind::kChoice, kSpeeds, "a speed"},
    {"font", Kind::kText, {}, "a font face"},
    {"backend", Kind::kBackend, {}, "x11 or wayland"},
    {"help", Kind::kHelp, {}, ""},
    {"h", Kind::kHelp, {}, ""},
    {"version", Kind::kVersion, {}, ""},
}};

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// "green, orange, red or blue (or 0-3)"
std::string ChoiceList(const std::vector<Name>& choices) {
  std::string out;
  for (size_t i = 0; i < choices.size(); ++i) {
    // Each word after the first gets a comma, and the last gets " or ": kSizes gives "small,
    // medium or large (or 0-2)".
    if (i) out += i + 1 == choices.size() ? " or " : ", ";
    out += choices[i].word;
  }
  return out + " (or 0-" + std::to_string(choices.size() - 1) + ")";
}

std::optional<uint8_t> Choose(const std::vector<Name>& choices, std::string_view text) {
  const std::string word = Lower(text);
  for (const Name& n : choices)
    if (word == n.word) return n.value;
  // Words match case-insensitively; otherwise the text must be a number below the list's size, so
  // "2" picks red and "4" is refused for the four colours.
  auto v = ConvertByte(text);
  if (v && *v < choices.size()) return v;
  return std::nullopt;
}

// Only the four kChoice options reach this, so any name other than the first three is --speed.
std::optional<uint8_t>* ChoiceSlot(SettingsOverrides& o, std::string_view name) {
  if (name == "que-color") return &o.questionColor;
  if (name == "ans-color") return &o.answerColor;
  if (name == "font-size") return &o.fontSize;
  return &o.scrollSpeed;
}

const char kStoredUsed[] = "; the stored setting is used.";

}  // namespace

HackOptions ParseHackOptions(const std::vector<std::string>& args) {
  HackOptions h;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    std::string_view body(a);
    // A lone "-" and anything without a leading dash, such as /s or a window id, are passed on
    // untouched.
    if (body.size() < 2 || body[0] != '-') {
      h.rest.push_back(a);
      continue;
    }
    // One dash or two are removed, so -speed, --speed and -speed=slow name the same option; "--"
    // leaves an empty name that matches nothing.
    body.remove_prefix(body[1] == '-' ? 2 : 1);
    std::optional<std::string> inlineValue;
    if (size_t eq = body.find('='); eq != std::string_view::npos) {
      inlineValue = std::string(body.substr(eq + 1));
      body = body.substr(0, eq);
    }
    const Option* opt = nullptr;
    for (const Option& o : kOptions)
      if (body == o.name) opt = &o;
    // An unknown name is kept with its original spelling, "=value" included; its separate value
    // word is not consumed and goes to rest on the next pass.
    if (!opt) {
      h.rest.push_back(a);
      continue;
    }
    const std::string name = std::string("--") + opt->name;
    if (opt->kind == Kind::kHelp || opt->kind == Kind::kVersion) {
      (opt->kind == Kind::kHelp ? h.help : h.version) = true;
      continue;
    }
    std::optional<std::string> value = inlineValue;
    // Without "=", the next argument is the value whatever it looks like, so "--file --speed" sets
    // the file to "--speed"; only an option given last has no value.
    if (!value && i + 1 < args.size()) value = args[++i];
    const std::string expected =
        opt->kind == Kind::kChoice ? ChoiceList(opt->choices) : std::string(opt->what);
    if (!value) {
      h.messages.push_back(name + " needs a value: " + expected +
                           (opt->kind == Kind::kBackend ? "." : kStoredUsed));
      continue;
    }
    if (opt->kind == Kind::kBackend) {
      // The word is case-insensitive; a refused one leaves h.backend as it was, kAuto unless an
      // earlier --backend was accepted.
      const std::string word = Lower(*value);
      if (word == "x11" || word == "wayland")
        h.backend = word == "x11" ? DisplayBackend::kX11 : DisplayBackend::kWayland;
      else
        h.messages.push_back(name + ": \"" + *value + "\" is not " + expected +
                             "; the saver chooses by itself.");
      continue;
    }
    if (opt->kind == Kind::kText) {
      // "--file=" reaches this: its inline value counts as given, so it consumes no further
      // argument and is refused here.
      if (value->empty()) {
        h.messages.push_back(name + " needs " + expected + ", not an empty text" + kStoredUsed);
        continue;
      }
      (opt->name == std::string_view("file") ? h.overrides.questionFile : h.overrides.fontFace) =
          *value;
      continue;
    }
    auto chosen = Choose(opt->choices, *value);
    if (!chosen) {
      h.messages.push_back(name + ": \"" + *value + "\" is not " + opt->what + "; expected " +
                           expected + kStoredUsed);
      continue;
    }
    *ChoiceSlot(h.overrides, opt->name) = *chosen;
  }
  return h;
}

// Only the options that were given replace stored values; s is a copy, so the caller's settings
// stay unchanged.
Settings ApplyOverrides(Settings s, const SettingsOverrides& o) {
  if (o.questionFile) s.questionFile = *o.questionFile;
  if (o.fontFace) s.fontFace = *o.fontFace;
  if (o.questionColor) s.questionColor = *o.questionColor;
  if (o.answerColor) s.answerColor = *o.answerColor;
  if (o.fontSize) s.fontSize = *o.fontSize;
  if (o.scrollSpeed) s.scrollSpeed = *o.scrollSpeed;
  return s;
}

std::string HackUsage(std::string_view settingsLocation) {
  return "usage: dovorez [OPTION]... [/s | /p WINDOW | /c]\n"
         "\n"
         "DO Vorez, a Japanese quiz screen saver: quiz questions and their answers\n"
         "run from right to left across a board of lamps.\n"
         "\n"
         "Modes:\n"
         "  /s                the saver, full screen; a key, a click or a mouse\n"
         "                    movement ends it\n"
         "  /p WINDOW         a live preview inside the X window WINDOW (decimal or 0x-hex)\n"
         "  /c, or nothing    the settings window, which stores its choices\n"
         "  -root, -window-id WINDOW, or $XSCREENSAVER_WINDOW\n"
         "                    as a screen-saver hack: the saver on the root window or\n"
         "                    in that window, ended by the screen-saver daemon\n"
         "\n"
         "Options for the saver and the preview, for this run only (the stored\n"
         "settings stay as they are; without an option its stored setting applies):\n"
         "  --file FILE         question file (.kxd)\n"
         "  --que-color COLOUR  question colour: " +
         ChoiceList(kColours) +
         "\n"
         "  --ans-color COLOUR  answer colour, the same choices\n"
         "  --font-size SIZE    " +
         ChoiceList(kSizes) +
         "\n"
         "  --speed SPEED       " +
         ChoiceList(kSpeeds) +
         "\n"
         "  --font FACE         font face name, for example \"IPAGothic\"\n"
         "  --backend x11|wayland\n"
         "                      the saver's display system (by default Wayland where the\n"
         "                      compositor offers layer-shell, X11 otherwise)\n"
         "  --help              this text\n"
         "  --version           the version\n"
         "\n"
         "Settings are stored in " +
         std::string(settingsLocation) +
         "\n"
         "Question files are made with dovorez-kxd(1); see dovorez(6).\n";
}

std::string HackVersion() {
  return "dovorez (DO Vorez) " + std::to_string(kVersionMajor) + "." +
         std::to_string(kVersionMinor) + "\n";
}

}  // namespace dovorez
