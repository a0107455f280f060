// Text for the sign: a font measures a text and draws it in black, without
// anti-aliasing, on a canvas's own pixels. The sign lights exactly the black
// pixels, so grey edges would only thin the letters.
//
// Platforms: GDI into a DIB section on Windows, FreeType with fontconfig on
// Linux; the tests have a small bitmap font of their own.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "display/surface.h"

namespace dovorez {

class Font {
 public:
  virtual ~Font() = default;
  virtual int TextWidth(std::string_view utf8) = 0;   // advance width in pixels
  virtual int TextHeight(std::string_view utf8) = 0;  // line height in pixels
  // Draws with the text's top-left corner (of its line box) at (x, y).
  virtual void Draw(PixelView canvas, int x, int y, std::string_view utf8) = 0;
};

class TextRasteriser {
 public:
  virtual ~TextRasteriser() = default;
  // `points` at `dpi` dots per inch: an em of round(points * dpi / 72) pixels.
  // A face that is not installed is substituted as the platform does.
  virtual std::unique_ptr<Font> OpenFont(const std::string& face, double points, double dpi) = 0;
};

}  // namespace dovorez
