#include "display/preview_sign.h"

#include <algorithm>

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
    : g_(g), host_(host), text_(text), placement_(PlaceWindow(g)) {
  FormLoad();
}

void PreviewSign::FormLoad() {
  QuestionFields f = ExtractFields(LoadResString(kStrBuiltinRecord));
  s_ = State{};
  s_.strQuestion = Utf8ToU32(f.question);
  s_.strAnswer = Utf8ToU32(f.answer);
  s_.lngDotColor[0] = kUnlit;
}

// A host that changes size gets a preview started afresh at the new size.
void PreviewSign::Reshape(int width, int height) {
  placement_.width = std::max(0, width);
  placement_.height = std::max(0, height);
  FormLoad();
}

int PreviewSign::Start(PixelView image) {
  window_ = image;
  s_.lngScrW = placement_.width;
  s_.lngScrH = placement_.height;
  back_ = Surface(s_.lngScrW, s_.lngScrH, kBlack);
  const PixelSize gc = GlyphCanvasSize(g_);
  glyph_ = Surface(gc.width, gc.height, kWhite);
  font_ = text_.OpenFont(g_.settings.strFontType, g_.lngTwipX * 30 / 15, DotsPerInch(g_.lngTwipY));
  s_.lngTextH = font_->TextHeight(LoadResString(kStrHeightProbe));

  s_.lngRightX = s_.lngScrW / 3 * 3;
  if (s_.lngScrW % 3 == 0) s_.lngRightX -= 3;
  s_.lngLineTop = ((s_.lngScrH - 3 * s_.lngTextH) / 2) / 3 * 3;
  for (int x = 0; x <= s_.lngScrW; x += 3)
    for (int y = 0; y <= s_.lngScrH; y += 3) SetPixel(back_.view(), x, y, kUnlit);
  return std::max<int>(1, g_.lngInterval);
}

int PreviewSign::Tick() {
  if (!font_) return std::max<int>(1, g_.lngInterval);
  if (s_.lngColPos > s_.lngCharW) {
    s_.lngColPos = 0;
    ++s_.lngCharPos;
    if (s_.bytMode == 0) {
      s_.strText = s_.strQuestion;
      s_.lngDotColor[1] = Palette(QueColorIndex(g_.settings));
      s_.bytMode = 1;
    } else if (s_.bytMode == 2) {
      s_.strText = s_.strAnswer;
      s_.lngDotColor[1] = Palette(AnsColorIndex(g_.settings));
      s_.bytMode = 3;
    }
    TakeCharacter(s_, *font_, glyph_);
  }
  PixelView b = back_.view();
  CopyRect(b, 0, 0, s_.lngRightX, s_.lngScrH, b, 3, 0);
  for (int r = 0; r <= s_.lngTextH; ++r) {
    auto v = GetPixel(glyph_.view(), s_.lngColPos, r);
    SetPixel(b, s_.lngRightX, s_.lngLineTop + 3 * r, s_.lngDotColor[v && *v == kBlack ? 1 : 0]);
  }
  CopyRect(window_, 0, 0, s_.lngScrW, s_.lngScrH, b, 0, 0);
  host_.Present(0, s_.lngScrH);
  ++s_.lngColPos;
  return std::max<int>(1, g_.lngInterval);
}

}  // namespace dovorez
