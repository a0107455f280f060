// The full-screen sign (frmScreen): a board of unlit lamps, the title built up
// and wiped in lamps, then questions and answers running right to left, every
// black glyph pixel one lit lamp.
//
// Life: FormLoad (reference positions, colours, questions, intro timer) ->
// Prepare (back buffer, tile surface, background) -> OnTimer ticks -> ended by
// CheckEnd. The platform owns the window and its image; the sign draws into a
// back buffer and copies the changed rows into the window image.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "base/env.h"
#include "base/random.h"
#include "display/back_buffer.h"
#include "display/sign_host.h"
#include "display/text_raster.h"
#include "questions/questions.h"
#include "startup/messages.h"

namespace dovorez {

struct ScreenOptions {
  uint64_t seed = 0;
  // False inside XScreenSaver: the daemon watches the input, not the sign.
  bool watchInput = true;
  // The straightforward back buffer that moves every pixel on every tick.
  bool plainBackBuffer = false;
};

class ScreenSign {
 public:
  ScreenSign(const Globals& g, SignHost& host, TextRasteriser& text, Env& env, Messages& messages,
             ScreenOptions options);

  void FormLoad();
  // StartScreen steps 2 to 8; `window` is the window image, lngScrW x lngScrH.
  void Prepare(PixelView window);
  void OnTimer(int id);
  void OnClick() { CheckEnd(true); }
  void OnKeyDown() { CheckEnd(true); }

  bool ended() const { return ended_; }
  // State the tests look at.
  int32_t lngScrW() const { return size_.lngScrW; }
  int32_t lngScrH() const { return size_.lngScrH; }
  int32_t lngTextH() const { return lngTextH_; }
  int32_t lngRightX() const { return lngRightX_; }
  int32_t lngLineTop() const { return lngLineTop_; }
  int32_t lngUpdTop() const { return lngUpdTop_; }
  int32_t lngUpdH() const { return lngUpdH_; }
  int32_t lngColPos() const { return lngColPos_; }
  int32_t lngCharW() const { return lngCharW_; }
  int32_t lngCharPos() const { return lngCharPos_; }
  int32_t lngQueDot() const { return lngQueDot_; }
  int32_t lngAnsDot() const { return lngAnsDot_; }
  int32_t lngQueNo() const { return lngQueNo_; }
  uint8_t bytMode() const { return bytMode_; }
  const std::u32string& strText() const { return strText_; }
  const std::u32string& strChar() const { return strChar_; }
  const QuestionTable& questions() const { return table_; }
  const Surface& tiles() const { return tiles_; }
  const Surface& glyphCanvas() const { return glyph_; }
  void NextChar();

 private:
  void CheckEnd(bool force);
  void IntroTick();
  void TickerTick();
  void Tile(int tileX, int x, int y) { back_->CopyIn(tiles_.view(), tileX, 0, 10, 10, x, y); }
  bool Black(const Surface& canvas, int x, int y) const {
    auto p = GetPixel(canvas.view(), x, y);
    return p && *p == kBlack;
  }
  void PresentAll();

  const Globals& g_;
  SignHost& host_;
  TextRasteriser& text_;
  Env& env_;
  Messages& messages_;
  ScreenOptions options_;
  Random rng_;

  Point ptCursorStart_, ptCaretStart_;
  int32_t lngQueDot_ = 0, lngAnsDot_ = 0;
  int32_t lngTitleDot_[2] = {67, 0};
  int32_t lngDot_[3] = {67, 0, 0};
  uint8_t bytMode_ = 0;
  QuestionTable table_;

  SurfaceSize size_;
  int32_t lngStep_ = 0, lngTextH_ = 0, lngRightX_ = 0;
  PixelView window_;
  std::unique_ptr<BackBuffer> back_;
  Surface tiles_;  // rows 0-15 lamp sheet, 16-95 strip sheet
  Surface glyph_;  // Picture1
  Surface title_;  // Picture2
  std::unique_ptr<Font> displayFont_, titleFont_;

  int32_t lngQueNo_ = 0;
  std::u32string strText_, strChar_;
  int32_t lngCharPos_ = 0, lngCharW_ = 0, lngColPos_ = 0, lngLineTop_ = 0;
  int32_t lngStripX_ = 0, lngUpdTop_ = 0, lngUpdH_ = 0, lngTitleX_ = 0;
  bool ended_ = false;
};

}  // namespace dovorez
