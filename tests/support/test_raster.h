// The tests' own bitmap font: sizes and pixels that do not depend on which
// fonts a machine has. An em is round(points * dpi / 72) pixels; half-width
// characters are half an em wide; a glyph lights a fixed pattern inside a
// one-pixel margin, and blanks light nothing.
//
// The face kTallFace has glyphs that fill their whole cell and reach one row
// below the line, as a descender may: they light the glyph canvas's first
// column and row and the row at the line's height.
#pragma once

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "base/utf8.h"
#include "display/text_raster.h"

namespace dovorez::test {

inline constexpr const char* kTallFace = "Test Tall";

class TestFont : public Font {
 public:
  explicit TestFont(int em, bool tall = false) : em_(em < 2 ? 2 : em), tall_(tall) {}
  static bool HalfWidth(char32_t c) { return c < 0x100 || (c >= 0xFF61 && c <= 0xFF9F); }
  int CharWidth(char32_t c) const { return HalfWidth(c) ? em_ / 2 : em_; }
  bool IsLit(char32_t c, int x, int y) const {
    if (c == U' ' || c == U'\u3000') return false;
    if (tall_) {
      if (x < 0 || y < 0 || x >= CharWidth(c) || y > em_) return false;
    } else if (x < 1 || y < 1 || x > CharWidth(c) - 2 || y > em_ - 2) {
      return false;
    }
    return (x + 2 * y + static_cast<int>(c)) % 3 != 0;
  }
  int em() const { return em_; }

  int TextWidth(std::string_view utf8) override {
    int w = 0;
    for (char32_t c : Utf8ToU32(utf8)) w += CharWidth(c);
    return w;
  }
  int TextHeight(std::string_view) override { return em_; }
  void Draw(PixelView canvas, int x, int y, std::string_view utf8) override {
    for (char32_t c : Utf8ToU32(utf8)) {
      for (int gy = 0; gy <= em_; ++gy)
        for (int gx = 0; gx < CharWidth(c); ++gx)
          if (IsLit(c, gx, gy)) SetPixel(canvas, x + gx, y + gy, kBlack);
      x += CharWidth(c);
    }
  }

 private:
  int em_;
  bool tall_;
};

class TestRasteriser : public TextRasteriser {
 public:
  // `tallFaces`: the faces whose glyphs are tall (kTallFace unless told).
  explicit TestRasteriser(std::vector<std::string> tallFaces = {kTallFace})
      : tallFaces_(std::move(tallFaces)) {}
  std::unique_ptr<Font> OpenFont(const std::string& face, double points, double dpi) override {
    faces.push_back(face);
    const bool tall = std::find(tallFaces_.begin(), tallFaces_.end(), face) != tallFaces_.end();
    return std::make_unique<TestFont>(static_cast<int>(std::lround(points * dpi / 72.0)), tall);
  }
  std::vector<std::string> faces;

 private:
  std::vector<std::string> tallFaces_;
};

}  // namespace dovorez::test
