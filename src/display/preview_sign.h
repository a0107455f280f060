// The preview (frmPrev): the built-in question and its answer running as
// single-pixel dots on a 3-pixel grid inside the host's small preview window,
// one dot column per tick of Timer1 at previewInterval.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "display/sign.h"
#include "display/text_raster.h"

namespace dovorez {

class PreviewSign : public Sign {
 public:
  struct State {
    std::u32string questionText, answerText, text, character;
    uint8_t textPart = 0;
    Pixel dotColor[2] = {0x606060, 0x606060};
    int32_t screenWidth = 0, screenHeight = 0, textHeight = 0, lastColumnX = 0, lineTop = 0;
    int32_t glyphColumn = 1, charWidth = 0, charIndex = 0;
  };

  // The form's load: the built-in question and answer.
  PreviewSign(const Globals& g, SignHost& host, TextRasteriser& text);

  Placement placement() const override { return placement_; }
  int Start(PixelView image) override;
  int Tick() override;
  bool Input(SignInput) override { return true; }  // input is the host's
  // Every tick copies the whole picture into the window image.
  void Repaint() override {
    if (font_) host_.Present(0, s_.screenHeight);
  }
  void Reshape(int width, int height) override;

  const State& state() const { return s_; }
  const Surface& backBuffer() const { return back_; }
  const Surface& glyphCanvas() const { return glyph_; }

  static constexpr Pixel kUnlit = 0x606060;
  // The preview's lit-dot colours by colour index (green, orange, red, blue).
  static Pixel Palette(int index);

 private:
  void FormLoad();

  const Globals& g_;
  SignHost& host_;
  TextRasteriser& text_;
  Placement placement_;
  State s_;
  PixelView window_;
  Surface back_, glyph_;
  std::unique_ptr<Font> font_;
};

}  // namespace dovorez
