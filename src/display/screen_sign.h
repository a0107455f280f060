// The full-screen sign (frmScreen): a board of unlit lamps, the title built up
// and wiped in lamps, then questions and answers running right to left, every
// black glyph pixel one lit lamp.
//
// Life: created (the form's load: reference positions, colours, questions) ->
// Start (back buffer, tile surface, background) -> Tick()s -> over when
// CheckEnd sees input. The window's two timers are the sign's phases: Timer2
// plays the intro every 100 ms, then Timer1 runs the ticker every 50 ms.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/env.h"
#include "base/random.h"
#include "display/back_buffer.h"
#include "display/sign.h"
#include "display/text_raster.h"
#include "questions/questions.h"
#include "startup/messages.h"

namespace dovorez {

struct ScreenOptions {
  uint64_t seed = 0;
  // False inside XScreenSaver: the daemon watches the input, not the sign.
  bool watchInput = true;
  // The straightforward algorithm, the reference the fast one is held to: a
  // back buffer that moves every pixel on every tick, and the whole band
  // copied into the window image and shown on every tick.
  bool plainBackBuffer = false;
  // The fast back buffer, but the band's changed rows copied and shown whole
  // (no scrolling on the screen): for measuring what server-side scrolling saves.
  bool wholeChangedRows = false;
};

// What a sign has written into its window image and handed to the screen.
struct SignTraffic {
  long long imageBytes = 0;
};

class ScreenSign : public Sign {
 public:
  enum class Phase : uint8_t { kIntro, kTicker, kOver };
  static constexpr int kIntroInterval = 100;  // Timer2
  static constexpr int kTickerInterval = 50;  // Timer1

  struct State {
    Phase phase = Phase::kIntro;
    int32_t screenWidth = 0, screenHeight = 0, scrollStep = 0, textHeight = 0, lastColumnX = 0;
    Point cursorAtStart, caretAtStart;
    int32_t questionLampX = 0, answerLampX = 0;
    int32_t titleLampX[2] = {67, 0};
    int32_t stripLampX[3] = {67, 0, 0};
    // The intro: 0 draws the title, 1 reveals it row by row (titleRow counting
    // down), 2 wipes it row by row.
    uint8_t introStep = 0;
    int32_t titleRow = 0, titleWidth = 0;
    // The ticker: 0 a new question is next, 1 the question runs, 2 its answer
    // is next, 3 the answer runs (each part ends with a full-width blank).
    uint8_t textPart = 0;
    int32_t recordIndex = 0;
    std::u32string text, character;
    int32_t charIndex = 0, charWidth = 0, glyphColumn = 0, lineTop = 0;
    int32_t stripTileX = 0, bandTop = 0, bandHeight = 0, titleX = 0;
  };

  // The form's load: remembers the pointer and caret, seeds the generator,
  // picks the colours and loads the questions (a box for a file that cannot
  // be used, then the built-in question).
  ScreenSign(const Globals& g, SignHost& host, TextRasteriser& text, Env& env, Messages& messages,
             ScreenOptions options);

  Placement placement() const override { return placement_; }
  int Start(PixelView image) override;
  int Tick() override;
  bool Input(SignInput) override;
  void Reshape(int width, int height) override;
  void Repaint() override;

  const State& state() const { return s_; }
  const QuestionTable& questions() const { return table_; }
  const Surface& tiles() const { return tiles_; }
  const Surface& glyphCanvas() const { return glyph_; }
  const SignTraffic& traffic() const { return traffic_; }
  // Takes the next character (a new record and line when a question starts).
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
  // The ticker's band: rows the screen shows as the back buffer held them
  // before this tick are scrolled by the display and get only their fed
  // columns; rows it does not (just come into the band) are sent whole.
  void PresentBand();
  void CopyOutRows(int top, int rows);
  int Interval() const;

  const Globals& g_;
  SignHost& host_;
  TextRasteriser& text_;
  ScreenOptions options_;
  Random rng_;
  Placement placement_;
  State s_;
  QuestionTable table_;

  PixelView window_;
  std::unique_ptr<BackBuffer> back_;
  Surface tiles_;  // rows 0-15 lamp sheet, 16-95 strip sheet
  Surface glyph_;  // Picture1
  Surface title_;  // Picture2
  std::unique_ptr<Font> displayFont_, titleFont_;
  // Per row: the screen shows it as the back buffer holds it. Rows outside
  // the band go on scrolling in the buffer but not on the screen.
  std::vector<uint8_t> screenInSync_;
  SignTraffic traffic_;
};

}  // namespace dovorez
