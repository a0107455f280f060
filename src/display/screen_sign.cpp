#include "display/screen_sign.h"

#include <cstdlib>

#include "base/numeric.h"
#include "base/utf8.h"
#include "display/bitmap.h"
#include "display/glyph_feed.h"
#include "resources/strings.h"

namespace dovorez {

ScreenSign::ScreenSign(const Globals& g, SignHost& host, TextRasteriser& text, Env& env,
                       Messages& messages, ScreenOptions options)
    : g_(g), host_(host), text_(text), env_(env), messages_(messages), options_(options) {}

void ScreenSign::FormLoad() {
  ptCaretStart_ = host_.CaretPos();
  ptCursorStart_ = host_.CursorPos();
  bytMode_ = 0;
  rng_.Seed(options_.seed);
  lngQueDot_ = QueColorIndex(g_.settings) * 16 + 3;
  lngAnsDot_ = AnsColorIndex(g_.settings) * 16 + 3;
  lngTitleDot_[0] = 67;
  table_ = LoadQuestions(g_.settings.strFilePath, env_, messages_);
  host_.SetTimer(kTimer2, 100);
}

void ScreenSign::Prepare(PixelView window) {
  // Display font: ((bytFontSize + 2) * 8 * lngTwipX) \ 15 points.
  long long points = (static_cast<long long>(g_.settings.bytFontSize) + 2) * 8 * g_.lngTwipX / 15;
  size_ = InitSurfaceSize(g_);
  lngStep_ = g_.lngStep;
  window_ = window;
  lngRightX_ = (size_.lngScrW / 10) * 10 - 10;
  back_ = options_.plainBackBuffer
              ? MakePlainBackBuffer(size_.lngScrW, size_.lngScrH, 10 * lngStep_, lngRightX_)
              : MakeRingBackBuffer(size_.lngScrW, size_.lngScrH, 10 * lngStep_, lngRightX_);
  SurfaceSize gc = GlyphCanvasSize(g_), tc = TitleCanvasSize(g_);
  glyph_ = Surface(gc.lngScrW, gc.lngScrH, kWhite);
  title_ = Surface(tc.lngScrW, tc.lngScrH, kWhite);
  const double dpi = DotsPerInch(g_.lngTwipY);
  displayFont_ = text_.OpenFont(g_.settings.strFontType, static_cast<double>(points), dpi);
  titleFont_ = text_.OpenFont("ＭＳ 明朝", 14.25, dpi);
  lngTextH_ = displayFont_->TextHeight(LoadResString(kStrHeightProbe));

  // Tile surface: the lamp sheet on top, the strip sheet (built by the intro) below.
  tiles_ = Surface(80, 96);
  CopyRect(tiles_.view(), 0, 0, 80, 16, LampBitmap().view(), 0, 0);

  // Background by doubling: one column of unlit lamps, then that column across.
  for (int y = 0; y <= size_.lngScrH; y += 10) Tile(67, 0, y);
  for (int x = 0; x <= lngRightX_ + 10; x += 10) back_->CopyWithin(0, 0, 10, size_.lngScrH, x, 0);
}

void ScreenSign::CheckEnd(bool force) {
  if (ended_ || !options_.watchInput) return;
  Point caret = host_.CaretPos();
  Point cursor = host_.CursorPos();
  if (!force && caret == ptCaretStart_ && cursor == ptCursorStart_) return;
  ended_ = true;
  host_.KillTimer(kTimer1);
  host_.KillTimer(kTimer2);
  host_.EndProcess();
}

void ScreenSign::OnTimer(int id) {
  if (ended_ || !back_) return;
  CheckEnd(false);
  if (ended_) return;
  if (id == kTimer2)
    IntroTick();
  else if (id == kTimer1)
    TickerTick();
}

void ScreenSign::PresentAll() {
  back_->CopyOut(window_, 0, size_.lngScrH);
  host_.Present(0, size_.lngScrH);
}

void ScreenSign::IntroTick() {
  if (bytMode_ == 0) {
    const std::string& title = LoadResString(kStrTitle);
    strText_ = Utf8ToU32(title);
    Fill(title_.view(), kWhite);
    titleFont_->Draw(title_.view(), 0, 0, title);
    lngCharW_ = titleFont_->TextWidth(title);
    lngCharPos_ = titleFont_->TextHeight(title);
    lngLineTop_ = ((size_.lngScrH - 10 * lngCharPos_) / 2) / 10 * 10;
    lngTitleX_ = ((size_.lngScrW - 10 * lngCharW_) / 2) / 10 * 10;
    lngDot_[0] = 67;
    lngDot_[1] = lngQueDot_;
    lngDot_[2] = lngAnsDot_;
    for (int p = 0; p < 8; ++p)
      for (int c = 1; c <= 2; ++c)
        for (int j = 0; j < 3; ++j)
          CopyRect(tiles_.view(), 30 * (c - 1) + 10 * j, 16 + 10 * p, 10, 10, tiles_.view(),
                   lngDot_[(p >> j) & 1 ? c : 0], 0);
    lngTitleDot_[1] = lngQueDot_;
    bytMode_ = 1;
  } else if (bytMode_ == 1) {
    if (lngCharPos_ < 0) {
      bytMode_ = 2;
      lngCharPos_ = titleFont_->TextHeight(LoadResString(kStrTitle));
      return;
    }
    const long long bottom = lngLineTop_ + 10LL * lngCharPos_;
    for (long long y = 0; y <= bottom && y <= size_.lngScrH; y += 10)
      for (int x = 0; x <= lngCharW_; ++x)
        Tile(lngTitleDot_[Black(title_, x, lngCharPos_) ? 1 : 0], lngTitleX_ + 10 * x,
             static_cast<int>(y));
  } else {
    if (lngCharPos_ < 0) {
      host_.KillTimer(kTimer2);
      host_.SetTimer(kTimer1, 50);
      lngCharW_ = 0;
      lngCharPos_ = 0;
      bytMode_ = 0;
      return;
    }
    for (lngColPos_ = 0; lngColPos_ <= lngCharW_; ++lngColPos_)
      Tile(67, lngTitleX_ + 10 * lngColPos_, lngLineTop_ + 10 * lngCharPos_);
  }
  PresentAll();
  --lngCharPos_;
}

void ScreenSign::NextChar() {
  lngColPos_ = 0;
  ++lngCharPos_;
  if (bytMode_ == 0) {
    lngQueNo_ = static_cast<int32_t>(table_.intQueCount() * rng_.Next());
    const int32_t old = lngLineTop_;
    const int16_t m = ClampToInt16(static_cast<long long>(size_.lngScrH) - 10LL * lngTextH_);
    const long long t = RoundHalfEven(m * rng_.Next() + 1);
    lngLineTop_ = static_cast<int32_t>(t / 10 * 10);
    lngUpdTop_ = std::min(old, lngLineTop_);
    lngUpdH_ = std::abs(lngLineTop_ - old) + 10 * lngTextH_;
    strText_ = Utf8ToU32(ExtractFields(table_.strQue(static_cast<size_t>(lngQueNo_))).question);
    lngStripX_ = 0;
    bytMode_ = 1;
  } else if (bytMode_ == 2) {
    strText_ = Utf8ToU32(ExtractFields(table_.strQue(static_cast<size_t>(lngQueNo_))).answer);
    lngStripX_ = 30;
    bytMode_ = 3;
  }
  TakeCharacter({strText_, lngCharPos_, bytMode_, strChar_, lngCharW_}, *displayFont_, glyph_);
}

void ScreenSign::TickerTick() {
  if (lngColPos_ > lngCharW_) NextChar();
  back_->Scroll();
  const int feedX = lngRightX_ - 10 * lngStep_;
  for (int y = 0; y <= lngTextH_; ++y) {
    int p = (Black(glyph_, lngColPos_ + 1, y) ? 1 : 0) |
            (Black(glyph_, lngColPos_ + 2, y) ? 2 : 0) | (Black(glyph_, lngColPos_ + 3, y) ? 4 : 0);
    back_->CopyIn(tiles_.view(), lngStripX_, 16 + 10 * p, 30, 10, feedX, lngLineTop_ + 10 * y);
  }
  back_->CopyOutChanged(window_, lngUpdTop_, lngUpdH_,
                        [&](int top, int rows) { host_.Present(top, rows); });
  lngColPos_ += lngStep_;
}

}  // namespace dovorez
