/*
 * Turns the raw command line and the platform's facts into a StartupDecision: the mode to run and
 * the globals every mode reads. DecideStartup works through fixed steps in order: the
 * single-instance check, the program folder, the scale, loading settings, the preview interval,
 * then a dispatch on the two-character mode key. A step that fails returns at once, with only the
 * fields set before it filled in. The helpers parse a preview host's handle and derive the
 * twips-per-pixel factor from the dpi.
 */
#include "startup/startup.h"

#include <algorithm>
#include <cctype>

#include "base/numeric.h"
#include "base/trim.h"

namespace dovorez {

std::optional<uint64_t> ParseWindowHandle(std::string_view text, bool hex) {
  std::string_view t = Trim(text);
  if (t.empty()) return std::nullopt;
  int base = 10;
  // Requiring more than two characters means a bare "0x" is not stripped, so it fails below at the
  // 'x'; without `hex`, "0x1A" fails the same way.
  if (hex && t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
    base = 16;
    t.remove_prefix(2);
  }
  uint64_t v = 0;
  for (char c : t) {
    int d;
    if (c >= '0' && c <= '9')
      d = c - '0';
    else if (base == 16 && std::isxdigit(static_cast<unsigned char>(c)))
      d = std::tolower(static_cast<unsigned char>(c)) - 'a' + 10;
    else
      return std::nullopt;
    // Checking before the multiply keeps v * base + d within 64 bits: 18446744073709551616 is
    // rejected at its last digit instead of wrapping.
    if (v > (UINT64_MAX - static_cast<uint64_t>(d)) / static_cast<uint64_t>(base))
      return std::nullopt;
    v = v * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
  }
  return v;
}

std::string ModeKey(std::string_view raw) {
  // An all-space line makes find_first_not_of return npos; min clamps it to size, so the key is
  // empty.
  std::string_view trimmed = raw.substr(std::min(raw.size(), raw.find_first_not_of(' ')));
  std::string key(trimmed.substr(0, 2));
  for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return key;
}

int32_t TwipsPerPixel(double dpi) {
  // The negated test also sends NaN to 96. At 96 dpi the factor is 1440/96 = 15, at 120 it is 12,
  // and at 144 it is 10.
  if (!(dpi > 0)) dpi = 96;
  // At 2,880 dots per inch and more the rounded factor would be 0, and every
  // division by it would fail: one logical unit per pixel is the finest there is.
  return static_cast<int32_t>(std::max(1LL, RoundHalfEven(1440.0 / dpi)));
}

StartupDecision DecideStartup(std::string_view raw, const PlatformFacts& facts,
                              const std::function<Result<Settings>()>& loadSettings) {
  StartupDecision d;
  Globals& g = d.globals;
  // 1. Never beside a running saver or an open settings window.
  if (facts.saverWindowExists || facts.settingsWindowExists) {
    d.mode = Mode::kAlreadyRunning;
    return d;
  }
  // 2. Program folder, always ending in the separator.
  g.programFolder = facts.programFolder;
  // An empty folder becomes just the separator.
  if (g.programFolder.empty() || g.programFolder.back() != facts.pathSeparator)
    g.programFolder += facts.pathSeparator;
  // 3. Scale.
  g.twipsPerPixelX = TwipsPerPixel(facts.dpiX);
  g.twipsPerPixelY = TwipsPerPixel(facts.dpiY);
  // 4. Settings.
  Result<Settings> s = loadSettings();
  if (!s.ok()) {
    d.mode = Mode::kError;
    d.error = s.status().message();
    return d;
  }
  g.settings = s.value();
  // 5. Interval.
  g.previewInterval = static_cast<int16_t>(SpeedIndex(g.settings) * 20 + 5);
  // 6. Mode key.
  const std::string key = ModeKey(raw);
  // 7. Dispatch.
  if (key == "/P") {
    std::string_view handleText = raw.size() > 3 ? raw.substr(3) : std::string_view();
    auto h = ParseWindowHandle(handleText, facts.hexHandles);
    if (!h) {
      d.mode = Mode::kError;
      d.error = std::string(
                    "The preview needs the host window's handle after /p, written as a "
                    "whole number") +
                (facts.hexHandles ? " (decimal, or hexadecimal with 0x)" : "") +
                ", for example \"/p 1234\"; the command line was \"" + QuoteForMessage(raw) + "\".";
      return d;
    }
    g.hostWindow = *h;
    // A missing windowRect callback is treated like a handle with no window.
    std::optional<Rect> host = facts.windowRect ? facts.windowRect(*h) : std::nullopt;
    if (!host) {
      d.mode = Mode::kError;
      d.error = "The preview window ";
      d.error += QuoteForMessage(Trim(handleText));
      d.error += " does not exist.";
      return d;
    }
    g.hostRect = *host;
    // For example, a host 200 pixels wide at 15 twips per pixel is 3000 twips wide.
    g.windowWidthTwips = (g.hostRect.right - g.hostRect.left) * g.twipsPerPixelX;
    g.windowHeightTwips = (g.hostRect.bottom - g.hostRect.top) * g.twipsPerPixelY;
    d.mode = Mode::kPreview;
  } else if (key == "/S") {
    g.windowLeftTwips = facts.virtualX * g.twipsPerPixelX;
    g.windowTopTwips = facts.virtualY * g.twipsPerPixelY;
    g.windowWidthTwips = facts.virtualWidth * g.twipsPerPixelX;
    g.windowHeightTwips = facts.virtualHeight * g.twipsPerPixelY;
    g.scrollStep = 3 - SpeedIndex(g.settings);
    d.mode = Mode::kScreen;
  } else if (key == "/C" || key.empty()) {
    d.mode = Mode::kSetting;
  } else {
    d.mode = Mode::kNone;
  }
  return d;
}

}  // namespace dovorez
