// The preview (frmPrev): the built-in question and its answer running as
// single-pixel dots on a 3-pixel grid inside the host's small preview window,
// one dot column per tick at lngInterval.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "display/sign_host.h"
#include "display/text_raster.h"

namespace dovorez {

class PreviewSign {
 public:
  PreviewSign(const Globals& g, SignHost& host, TextRasteriser& text);

  void FormLoad();
  // StartPreview steps 4 to 8; `window` is the window image, lngScrW x lngScrH.
  void Start(PixelView window);
  void OnTimer(int id);

  int32_t lngScrW() const { return size_.lngScrW; }
  int32_t lngScrH() const { return size_.lngScrH; }
  int32_t lngTextH() const { return lngTextH_; }
  int32_t lngRightX() const { return lngRightX_; }
  int32_t lngLineTop() const { return lngLineTop_; }
  int32_t lngColPos() const { return lngColPos_; }
  int32_t lngCharW() const { return lngCharW_; }
  uint8_t bytMode() const { return bytMode_; }
  const std::u32string& strChar() const { return strChar_; }
  Pixel litColor() const { return lngDotColor_[1]; }
  const Surface& backBuffer() const { return back_; }
  const Surface& glyphCanvas() const { return glyph_; }

  static constexpr Pixel kUnlit = 0x606060;
  // The preview's lit-dot colours by colour index (green, orange, red, blue).
  static Pixel Palette(int index);

 private:
  const Globals& g_;
  SignHost& host_;
  TextRasteriser& text_;

  std::u32string strQuestion_, strAnswer_, strText_, strChar_;
  uint8_t bytMode_ = 0;
  Pixel lngDotColor_[2] = {kUnlit, kUnlit};
  SurfaceSize size_;
  int32_t lngTextH_ = 0, lngRightX_ = 0, lngLineTop_ = 0;
  int32_t lngColPos_ = 1, lngCharW_ = 0, lngCharPos_ = 0;
  PixelView window_;
  Surface back_, glyph_;
  std::unique_ptr<Font> font_;
};

}  // namespace dovorez
