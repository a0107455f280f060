#include "display/preview_sign.h"

#include "base/utf8.h"
#include "display/glyph_feed.h"
#include "questions/questions.h"
#include "resources/strings.h"

namespace dovorez {

Pixel PreviewSign::Palette(int index) {
  static constexpr uint32_t kColorRefs[4] = {0x00FF00, 0x20C0FF, 0x6060FF, 0xFF8080};
  return FromColorRef(kColorRefs[index >= 0 && index <= 3 ? index : 0]);
}

PreviewSign::PreviewSign(const Globals& g, SignHost& host, TextRasteriser& text)
    : g_(g), host_(host), text_(text) {}

void PreviewSign::FormLoad() {
  QuestionFields f = ExtractFields(LoadResString(kStrBuiltinRecord));
  strQuestion_ = Utf8ToU32(f.question);
  strAnswer_ = Utf8ToU32(f.answer);
  lngDotColor_[0] = kUnlit;
  lngColPos_ = 1;
  lngCharPos_ = 0;
  bytMode_ = 0;
  lngCharW_ = 0;
}

void PreviewSign::Start(PixelView window) {
  window_ = window;
  size_ = InitSurfaceSize(g_);
  back_ = Surface(size_.lngScrW, size_.lngScrH, kBlack);
  SurfaceSize gc = GlyphCanvasSize(g_);
  glyph_ = Surface(gc.lngScrW, gc.lngScrH, kWhite);
  font_ = text_.OpenFont(g_.settings.strFontType, g_.lngTwipX * 30 / 15, DotsPerInch(g_.lngTwipY));
  lngTextH_ = font_->TextHeight(LoadResString(kStrHeightProbe));

  lngRightX_ = size_.lngScrW / 3 * 3;
  if (size_.lngScrW % 3 == 0) lngRightX_ -= 3;
  lngLineTop_ = ((size_.lngScrH - 3 * lngTextH_) / 2) / 3 * 3;
  for (int x = 0; x <= size_.lngScrW; x += 3)
    for (int y = 0; y <= size_.lngScrH; y += 3) SetPixel(back_.view(), x, y, kUnlit);
  host_.SetTimer(kTimer1, g_.lngInterval);
}

void PreviewSign::OnTimer(int id) {
  if (id != kTimer1 || !font_) return;
  if (lngColPos_ > lngCharW_) {
    lngColPos_ = 0;
    ++lngCharPos_;
    if (bytMode_ == 0) {
      strText_ = strQuestion_;
      lngDotColor_[1] = Palette(QueColorIndex(g_.settings));
      bytMode_ = 1;
    } else if (bytMode_ == 2) {
      strText_ = strAnswer_;
      lngDotColor_[1] = Palette(AnsColorIndex(g_.settings));
      bytMode_ = 3;
    }
    TakeCharacter({strText_, lngCharPos_, bytMode_, strChar_, lngCharW_}, *font_, glyph_);
  }
  PixelView b = back_.view();
  CopyRect(b, 0, 0, lngRightX_, size_.lngScrH, b, 3, 0);
  for (int r = 0; r <= lngTextH_; ++r) {
    auto v = GetPixel(glyph_.view(), lngColPos_, r);
    SetPixel(b, lngRightX_, lngLineTop_ + 3 * r, lngDotColor_[v && *v == kBlack ? 1 : 0]);
  }
  CopyRect(window_, 0, 0, size_.lngScrW, size_.lngScrH, b, 0, 0);
  host_.Present(0, size_.lngScrH);
  ++lngColPos_;
}

}  // namespace dovorez
