/*
 * Drives the full-screen sign. The constructor records pointer and caret, seeds the generator,
 * picks lamp colours and loads the question table. Start builds the back buffer, fonts, tile sheet
 * and unlit background. Tick checks for input and runs one intro or ticker step, returning the
 * next interval, or 0 once over. Lamps are 10x10 tiles copied from tiles_ into the back buffer.
 * screenInSync_ records which rows the screen shows as the buffer holds them, and PresentBand uses
 * it to choose between scrolling rows on the screen and sending them whole.
 */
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
  s_.caretAtStart = host_.CaretPos();
  s_.cursorAtStart = host_.CursorPos();
  s_.textPart = 0;
  rng_.Seed(options_.seed);
  // Lamp cells on the sheet are 16 pixels apart and a tile starts 3 pixels in: colour index 2
  // gives x 35, and 67 is the fifth cell, the unlit lamp.
  s_.questionLampX = QueColorIndex(g_.settings) * 16 + 3;
  s_.answerLampX = AnsColorIndex(g_.settings) * 16 + 3;
  s_.titleLampX[0] = 67;
  table_ = LoadQuestions(g_.settings.questionFile, env, messages);
}

void ScreenSign::Reshape(int width, int height) {
  // The window is one scroll step wider than the host area; PresentBand treats that step as lying
  // beyond the screen edge.
  placement_.width = std::max(0, width + 10 * g_.scrollStep);
  placement_.height = std::max(0, height);
}

int ScreenSign::Start(PixelView image) {
  // Display font: ((fontSize + 2) * 8 * twipsPerPixelX) \ 15 points, a size
  // above the largest taken as the largest.
  long long points =
      (static_cast<long long>(FontSizeIndex(g_.settings)) + 2) * 8 * g_.twipsPerPixelX / 15;
  s_.screenWidth = placement_.width;
  s_.screenHeight = placement_.height;
  s_.scrollStep = g_.scrollStep;
  s_.phase = Phase::kIntro;
  s_.introStep = 0;
  s_.textPart = 0;
  window_ = image;
  // The last lamp column: width 1285 gives 1280 - 10 = 1270.
  s_.lastColumnX = (s_.screenWidth / 10) * 10 - 10;
  back_ =
      options_.plainBackBuffer
          ? MakePlainBackBuffer(s_.screenWidth, s_.screenHeight, 10 * s_.scrollStep, s_.lastColumnX)
          : MakeRingBackBuffer(s_.screenWidth, s_.screenHeight, 10 * s_.scrollStep, s_.lastColumnX);
  const PixelSize gc = GlyphCanvasSize(g_), tc = TitleCanvasSize(g_);
  glyph_ = Surface(gc.width, gc.height, kWhite);
  title_ = Surface(tc.width, tc.height, kWhite);
  const double dpi = DotsPerInch(g_.twipsPerPixelY);
  displayFont_ = text_.OpenFont(g_.settings.fontFace, static_cast<double>(points), dpi);
  titleFont_ = text_.OpenFont("ＭＳ 明朝", 14.25, dpi);
  s_.textHeight = displayFont_->TextHeight(LoadResString(kStrHeightProbe));

  // Tile surface: the lamp sheet on top, the strip sheet (built by the intro) below.
  tiles_ = Surface(80, 96);
  CopyRect(tiles_.view(), 0, 0, 80, 16, LampBitmap().view(), 0, 0);

  // Background by doubling: one column of unlit lamps, then that column across.
  for (int y = 0; y <= s_.screenHeight; y += 10) Tile(67, 0, y);
  for (int x = 0; x <= s_.lastColumnX + 10; x += 10)
    back_->CopyWithin(0, 0, 10, s_.screenHeight, x, 0);
  // Every row starts out of sync, so the first band sends its rows whole.
  screenInSync_.assign(static_cast<size_t>(std::max(0, s_.screenHeight)), 0);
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
  // Once over, or when input is not watched, nothing here ends the sign.
  if (s_.phase == Phase::kOver || !options_.watchInput) return;
  Point caret = host_.CaretPos();
  Point cursor = host_.CursorPos();
  // Unforced checks end the sign only when caret or pointer has left its starting place.
  if (!force && caret == s_.caretAtStart && cursor == s_.cursorAtStart) return;
  s_.phase = Phase::kOver;
}

bool ScreenSign::Input(SignInput input) {
  // A key or click ends the saver; a pointer move ends it when the pointer
  // is no longer where it was at the start (the window may report a move
  // to the same place when it appears under the pointer).
  CheckEnd(input != SignInput::kPointerMoved);
  return s_.phase != Phase::kOver;
}

int ScreenSign::Tick() {
  // 0 tells the loop no more ticks are wanted, also before Start has built a back buffer.
  if (s_.phase == Phase::kOver || !back_) return 0;
  CheckEnd(false);
  if (s_.phase == Phase::kIntro)
    IntroTick();
  else if (s_.phase == Phase::kTicker)
    TickerTick();
  return Interval();
}

void ScreenSign::CopyOutRows(int top, int rows) {
  back_->CopyOut(window_, top, rows);
  traffic_.imageBytes += 4LL * s_.screenWidth * rows;
  // Rows copied out now match what the screen will show once presented; top+rows must stay within
  // the screen height.
  std::fill_n(screenInSync_.begin() + top, rows, 1);
}

void ScreenSign::PresentAll() {
  if (s_.screenHeight <= 0) return;
  CopyOutRows(0, s_.screenHeight);
  host_.Present(0, s_.screenHeight);
}

void ScreenSign::Repaint() {
  if (back_ && s_.phase != Phase::kOver) PresentAll();
}

void ScreenSign::PresentBand() {
  if (options_.plainBackBuffer) {  // the whole band, every tick
    back_->CopyOut(window_, s_.bandTop, s_.bandHeight);
    traffic_.imageBytes += 4LL * s_.screenWidth * std::max(0, s_.bandHeight);
    host_.Present(s_.bandTop, s_.bandHeight);
    return;
  }
  if (options_.wholeChangedRows) {
    back_->CopyOutChanged(window_, s_.bandTop, s_.bandHeight, [&](int top, int rows) {
      traffic_.imageBytes += 4LL * s_.screenWidth * rows;
      host_.Present(top, rows);
    });
    return;
  }
  const int height = s_.screenHeight, width = s_.screenWidth;
  const int top = std::clamp(s_.bandTop, 0, height);
  const int bottom =
      static_cast<int>(std::clamp(1LL * s_.bandTop + s_.bandHeight, 1LL * top, 1LL * height));
  // Rows outside the band keep scrolling in the buffer but not on the screen, so they are marked
  // out of sync and go whole when the band reaches them.
  std::fill(screenInSync_.begin(), screenInSync_.begin() + top, 0);
  std::fill(screenInSync_.begin() + bottom, screenInSync_.end(), 0);
  // The window reaches one scroll step beyond the screen's right edge, where
  // the display keeps no pixels: the display moves only what it shows, and
  // the columns that would come from beyond the edge are sent.
  const int shift = 10 * s_.scrollStep;
  // Example: width 1290, scrollStep 1 gives shift 10, visible 1280, moveWidth min(1270, 1270) =
  // 1270, feedX 1270 and fedRight max(1280, min(1290, 1300)) = 1290.
  const int visible = std::max(0, width - shift);
  const int moveWidth = std::max(0, std::min(s_.lastColumnX, visible - shift));
  const int feedX = std::max(0, s_.lastColumnX - shift);
  const long long feedTop = s_.lineTop, feedBottom = s_.lineTop + 10LL * (s_.textHeight + 1);
  // The fed lamps are sent whole, also the part beyond the edge, so that the
  // window image holds what the sign fed.
  const int fedRight = std::max(visible, std::min(width, s_.lastColumnX - shift + 30));
  auto sendColumns = [&](int rowTop, int rowBottom, int x0, int x1) {
    if (rowTop >= rowBottom || x0 >= x1) return;
    back_->CopyOutRect(window_, x0, rowTop, x1 - x0, rowBottom - rowTop);
    traffic_.imageBytes += 4LL * (x1 - x0) * (rowBottom - rowTop);
    host_.PresentRect(x0, rowTop, x1 - x0, rowBottom - rowTop);
  };
  enum class Way : uint8_t { kKeep, kScroll, kWhole };
  auto wayOf = [&](int y) {
    // Out-of-sync rows are sent whole, and rows the buffer reports unchanged are left alone. Every
    // other row is scrolled on the screen.
    if (!screenInSync_[static_cast<size_t>(y)]) return Way::kWhole;
    return back_->RowChanging(y) ? Way::kScroll : Way::kKeep;
  };
  // Consecutive rows with the same way are handled as one run, so each run costs one copy or move.
  for (int y = top; y < bottom;) {
    const Way way = wayOf(y);
    int end = y + 1;
    while (end < bottom && wayOf(end) == way) ++end;
    if (way == Way::kWhole) {
      CopyOutRows(y, end - y);
      // The whole width was copied into the image, but only the part on the screen is presented.
      host_.PresentRect(0, y, visible, end - y);
    } else if (way == Way::kScroll) {
      // The screen moves its columns left by shift; the columns that come in from beyond the edge
      // are sent below.
      if (moveWidth > 0) host_.ScrollRows(y, end - y, shift, moveWidth);
      for (int r = y; r < end; ++r) back_->MarkShown(r);
      // Besides the columns from beyond the edge, the fed rows get their new lamps.
      const int fedTop = static_cast<int>(std::clamp<long long>(feedTop, y, end));
      const int fedBottom = static_cast<int>(std::clamp<long long>(feedBottom, fedTop, end));
      sendColumns(y, fedTop, moveWidth, visible);
      sendColumns(fedTop, fedBottom, std::min(moveWidth, feedX), fedRight);
      sendColumns(fedBottom, end, moveWidth, visible);
    }
    y = end;
  }
}

void ScreenSign::IntroTick() {
  if (s_.introStep == 0) {
    const std::string& title = LoadResString(kStrTitle);
    s_.text = Utf8ToU32(title);
    Fill(title_.view(), kWhite);
    titleFont_->Draw(title_.view(), 0, 0, title);
    s_.titleWidth = titleFont_->TextWidth(title);
    s_.titleRow = titleFont_->TextHeight(title);
    // The title's lamp rows are centred and snapped down to a multiple of 10, and titleX is
    // centred likewise.
    s_.lineTop = ((s_.screenHeight - 10 * s_.titleRow) / 2) / 10 * 10;
    s_.titleX = ((s_.screenWidth - 10 * s_.titleWidth) / 2) / 10 * 10;
    s_.stripLampX[0] = 67;
    s_.stripLampX[1] = s_.questionLampX;
    s_.stripLampX[2] = s_.answerLampX;
    // The strip sheet holds 8 rows of three-lamp patterns: bit j of p lights lamp j. Question
    // colours go at x 0-29 and answer colours at 30-59, so p = 5 lights the first and third lamps.
    for (int p = 0; p < 8; ++p)
      for (int c = 1; c <= 2; ++c)
        for (int j = 0; j < 3; ++j)
          CopyRect(tiles_.view(), 30 * (c - 1) + 10 * j, 16 + 10 * p, 10, 10, tiles_.view(),
                   s_.stripLampX[(p >> j) & 1 ? c : 0], 0);
    s_.titleLampX[1] = s_.questionLampX;
    s_.introStep = 1;
  } else if (s_.introStep == 1) {
    if (s_.titleRow < 0) {
      s_.introStep = 2;
      // titleRow is reset to the title's height so the wipe starts from its bottom row.
      s_.titleRow = titleFont_->TextHeight(LoadResString(kStrTitle));
      return;
    }
    const long long bottom = s_.lineTop + 10LL * s_.titleRow;
    // Each pass paints every lamp row from the top down to title row titleRow with that row's
    // pixels. As titleRow counts down, the painted area shrinks, leaving each title row at its own
    // place.
    for (long long y = 0; y <= bottom && y <= s_.screenHeight; y += 10)
      for (int x = 0; x <= s_.titleWidth; ++x)
        Tile(s_.titleLampX[Black(title_, x, s_.titleRow) ? 1 : 0], s_.titleX + 10 * x,
             static_cast<int>(y));
  } else {
    if (s_.titleRow < 0) {
      // Timer2 stops and Timer1 takes over.
      s_.phase = Phase::kTicker;
      s_.charWidth = 0;
      s_.charIndex = 0;
      s_.textPart = 0;
      return;
    }
    // The wipe turns title row titleRow back to unlit lamps, one row per tick from the bottom up.
    for (s_.glyphColumn = 0; s_.glyphColumn <= s_.titleWidth; ++s_.glyphColumn)
      Tile(67, s_.titleX + 10 * s_.glyphColumn, s_.lineTop + 10 * s_.titleRow);
  }
  PresentAll();
  // When titleRow reaches -1, the next step moves on to the following intro step.
  --s_.titleRow;
}

void ScreenSign::NextChar() {
  s_.glyphColumn = 0;
  ++s_.charIndex;
  if (s_.textPart == 0) {
    s_.recordIndex = static_cast<int32_t>(table_.recordCount() * rng_.Next());
    const int32_t old = s_.lineTop;
    // The line may start anywhere the text fits, measured in the int16 range, and the random top
    // is then snapped down to a multiple of 10.
    const int16_t m = ClampToInt16(static_cast<long long>(s_.screenHeight) - 10LL * s_.textHeight);
    const long long t = RoundHalfEven(m * rng_.Next() + 1);
    s_.lineTop = static_cast<int32_t>(t / 10 * 10);
    // The band covers both the old and the new line so the old lamps are refreshed: old 200, new
    // 350, textHeight 16 gives band 200 and height 150 + 160 = 310.
    s_.bandTop = std::min(old, s_.lineTop);
    s_.bandHeight = std::abs(s_.lineTop - old) + 10 * s_.textHeight;
    s_.text = Utf8ToU32(table_.Fields(static_cast<size_t>(s_.recordIndex)).question);
    s_.stripTileX = 0;
    s_.textPart = 1;
  } else if (s_.textPart == 2) {
    s_.text = Utf8ToU32(table_.Fields(static_cast<size_t>(s_.recordIndex)).answer);
    s_.stripTileX = 30;
    s_.textPart = 3;
  }
  TakeCharacter(s_, *displayFont_, glyph_);
}

void ScreenSign::TickerTick() {
  if (s_.glyphColumn > s_.charWidth) NextChar();
  back_->Scroll();
  const int feedX = s_.lastColumnX - 10 * s_.scrollStep;
  for (int y = 0; y <= s_.textHeight; ++y) {
    // The three glyph columns after glyphColumn become three lamps, and their bits pick a strip
    // row: black at +1 and +3 gives p = 5.
    int p = (Black(glyph_, s_.glyphColumn + 1, y) ? 1 : 0) |
            (Black(glyph_, s_.glyphColumn + 2, y) ? 2 : 0) |
            (Black(glyph_, s_.glyphColumn + 3, y) ? 4 : 0);
    // The 30-pixel strip lands one scroll step left of the last lamp column, in the question or
    // answer colours chosen by stripTileX.
    back_->CopyIn(tiles_.view(), s_.stripTileX, 16 + 10 * p, 30, 10, feedX, s_.lineTop + 10 * y);
  }
  PresentBand();
  s_.glyphColumn += s_.scrollStep;
}

}  // namespace dovorez
