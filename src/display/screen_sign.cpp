#include "display/screen_sign.h"

#include <algorithm>
#include <cstdlib>

#include "base/numeric.h"
#include "base/utf8.h"
#include "display/bitmap.h"
#include "display/glyph_feed.h"
#include "resources/strings.h"

namespace dovorez {

ScreenSign::ScreenSign(const Globals& g, SignHost& host, TextRasteriser& text, Env& env,
                       Messages& messages, ScreenOptions options)
    : g_(g), host_(host), text_(text), options_(options), placement_(PlaceWindow(g)) {
  s_.ptCaretStart = host_.CaretPos();
  s_.ptCursorStart = host_.CursorPos();
  s_.bytMode = 0;
  rng_.Seed(options_.seed);
  s_.lngQueDot = QueColorIndex(g_.settings) * 16 + 3;
  s_.lngAnsDot = AnsColorIndex(g_.settings) * 16 + 3;
  s_.lngTitleDot[0] = 67;
  table_ = LoadQuestions(g_.settings.strFilePath, env, messages);
}

void ScreenSign::Reshape(int width, int height) {
  placement_.width = std::max(0, width + 10 * g_.lngStep);
  placement_.height = std::max(0, height);
}

int ScreenSign::Start(PixelView image) {
  // Display font: ((bytFontSize + 2) * 8 * lngTwipX) \ 15 points, a size
  // above the largest taken as the largest.
  long long points =
      (static_cast<long long>(FontSizeIndex(g_.settings)) + 2) * 8 * g_.lngTwipX / 15;
  s_.lngScrW = placement_.width;
  s_.lngScrH = placement_.height;
  s_.lngStep = g_.lngStep;
  s_.phase = Phase::kIntro;
  s_.bytMode = 0;
  window_ = image;
  s_.lngRightX = (s_.lngScrW / 10) * 10 - 10;
  back_ = options_.plainBackBuffer
              ? MakePlainBackBuffer(s_.lngScrW, s_.lngScrH, 10 * s_.lngStep, s_.lngRightX)
              : MakeRingBackBuffer(s_.lngScrW, s_.lngScrH, 10 * s_.lngStep, s_.lngRightX);
  const PixelSize gc = GlyphCanvasSize(g_), tc = TitleCanvasSize(g_);
  glyph_ = Surface(gc.width, gc.height, kWhite);
  title_ = Surface(tc.width, tc.height, kWhite);
  const double dpi = DotsPerInch(g_.lngTwipY);
  displayFont_ = text_.OpenFont(g_.settings.strFontType, static_cast<double>(points), dpi);
  titleFont_ = text_.OpenFont("ＭＳ 明朝", 14.25, dpi);
  s_.lngTextH = displayFont_->TextHeight(LoadResString(kStrHeightProbe));

  // Tile surface: the lamp sheet on top, the strip sheet (built by the intro) below.
  tiles_ = Surface(80, 96);
  CopyRect(tiles_.view(), 0, 0, 80, 16, LampBitmap().view(), 0, 0);

  // Background by doubling: one column of unlit lamps, then that column across.
  for (int y = 0; y <= s_.lngScrH; y += 10) Tile(67, 0, y);
  for (int x = 0; x <= s_.lngRightX + 10; x += 10) back_->CopyWithin(0, 0, 10, s_.lngScrH, x, 0);
  return Interval();
}

int ScreenSign::Interval() const {
  switch (s_.phase) {
    case Phase::kIntro:
      return kIntroInterval;
    case Phase::kTicker:
      return kTickerInterval;
    case Phase::kOver:
      break;
  }
  return 0;
}

void ScreenSign::CheckEnd(bool force) {
  if (s_.phase == Phase::kOver || !options_.watchInput) return;
  Point caret = host_.CaretPos();
  Point cursor = host_.CursorPos();
  if (!force && caret == s_.ptCaretStart && cursor == s_.ptCursorStart) return;
  s_.phase = Phase::kOver;
}

bool ScreenSign::Input(SignInput) {
  CheckEnd(true);
  return s_.phase != Phase::kOver;
}

int ScreenSign::Tick() {
  if (s_.phase == Phase::kOver || !back_) return 0;
  CheckEnd(false);
  if (s_.phase == Phase::kIntro)
    IntroTick();
  else if (s_.phase == Phase::kTicker)
    TickerTick();
  return Interval();
}

void ScreenSign::PresentAll() {
  back_->CopyOut(window_, 0, s_.lngScrH);
  host_.Present(0, s_.lngScrH);
}

void ScreenSign::IntroTick() {
  if (s_.bytMode == 0) {
    const std::string& title = LoadResString(kStrTitle);
    s_.strText = Utf8ToU32(title);
    Fill(title_.view(), kWhite);
    titleFont_->Draw(title_.view(), 0, 0, title);
    s_.lngCharW = titleFont_->TextWidth(title);
    s_.lngCharPos = titleFont_->TextHeight(title);
    s_.lngLineTop = ((s_.lngScrH - 10 * s_.lngCharPos) / 2) / 10 * 10;
    s_.lngTitleX = ((s_.lngScrW - 10 * s_.lngCharW) / 2) / 10 * 10;
    s_.lngDot[0] = 67;
    s_.lngDot[1] = s_.lngQueDot;
    s_.lngDot[2] = s_.lngAnsDot;
    for (int p = 0; p < 8; ++p)
      for (int c = 1; c <= 2; ++c)
        for (int j = 0; j < 3; ++j)
          CopyRect(tiles_.view(), 30 * (c - 1) + 10 * j, 16 + 10 * p, 10, 10, tiles_.view(),
                   s_.lngDot[(p >> j) & 1 ? c : 0], 0);
    s_.lngTitleDot[1] = s_.lngQueDot;
    s_.bytMode = 1;
  } else if (s_.bytMode == 1) {
    if (s_.lngCharPos < 0) {
      s_.bytMode = 2;
      s_.lngCharPos = titleFont_->TextHeight(LoadResString(kStrTitle));
      return;
    }
    const long long bottom = s_.lngLineTop + 10LL * s_.lngCharPos;
    for (long long y = 0; y <= bottom && y <= s_.lngScrH; y += 10)
      for (int x = 0; x <= s_.lngCharW; ++x)
        Tile(s_.lngTitleDot[Black(title_, x, s_.lngCharPos) ? 1 : 0], s_.lngTitleX + 10 * x,
             static_cast<int>(y));
  } else {
    if (s_.lngCharPos < 0) {
      // Timer2 stops and Timer1 takes over.
      s_.phase = Phase::kTicker;
      s_.lngCharW = 0;
      s_.lngCharPos = 0;
      s_.bytMode = 0;
      return;
    }
    for (s_.lngColPos = 0; s_.lngColPos <= s_.lngCharW; ++s_.lngColPos)
      Tile(67, s_.lngTitleX + 10 * s_.lngColPos, s_.lngLineTop + 10 * s_.lngCharPos);
  }
  PresentAll();
  --s_.lngCharPos;
}

void ScreenSign::NextChar() {
  s_.lngColPos = 0;
  ++s_.lngCharPos;
  if (s_.bytMode == 0) {
    s_.lngQueNo = static_cast<int32_t>(table_.intQueCount() * rng_.Next());
    const int32_t old = s_.lngLineTop;
    const int16_t m = ClampToInt16(static_cast<long long>(s_.lngScrH) - 10LL * s_.lngTextH);
    const long long t = RoundHalfEven(m * rng_.Next() + 1);
    s_.lngLineTop = static_cast<int32_t>(t / 10 * 10);
    s_.lngUpdTop = std::min(old, s_.lngLineTop);
    s_.lngUpdH = std::abs(s_.lngLineTop - old) + 10 * s_.lngTextH;
    s_.strText = Utf8ToU32(table_.Fields(static_cast<size_t>(s_.lngQueNo)).question);
    s_.lngStripX = 0;
    s_.bytMode = 1;
  } else if (s_.bytMode == 2) {
    s_.strText = Utf8ToU32(table_.Fields(static_cast<size_t>(s_.lngQueNo)).answer);
    s_.lngStripX = 30;
    s_.bytMode = 3;
  }
  TakeCharacter(s_, *displayFont_, glyph_);
}

void ScreenSign::TickerTick() {
  if (s_.lngColPos > s_.lngCharW) NextChar();
  back_->Scroll();
  const int feedX = s_.lngRightX - 10 * s_.lngStep;
  for (int y = 0; y <= s_.lngTextH; ++y) {
    int p = (Black(glyph_, s_.lngColPos + 1, y) ? 1 : 0) |
            (Black(glyph_, s_.lngColPos + 2, y) ? 2 : 0) |
            (Black(glyph_, s_.lngColPos + 3, y) ? 4 : 0);
    back_->CopyIn(tiles_.view(), s_.lngStripX, 16 + 10 * p, 30, 10, feedX, s_.lngLineTop + 10 * y);
  }
  back_->CopyOutChanged(window_, s_.lngUpdTop, s_.lngUpdH,
                        [&](int top, int rows) { host_.Present(top, rows); });
  s_.lngColPos += s_.lngStep;
}

}  // namespace dovorez
