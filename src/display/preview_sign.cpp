/*
 * Runs the built-in question and answer across the preview window as dots on a 3-pixel grid. The
 * constructor and Reshape load the texts through FormLoad, and Start sizes the back buffer, glyph
 * canvas and font and paints the unlit dots. Each Tick takes the next character once the current
 * glyph is used up, then shifts the back buffer 3 pixels left. It paints one dot column from the
 * glyph canvas at the right edge, then copies the whole buffer to the window and presents it.
 */
#include "display/preview_sign.h"

#include <algorithm>

#include "base/utf8.h"
#include "display/glyph_feed.h"
#include "questions/questions.h"
#include "resources/strings.h"

namespace dovorez {

Pixel PreviewSign::Palette(int index) {
  static constexpr uint32_t kColorRefs[4] = {0x00FF00, 0x20C0FF, 0x6060FF, 0xFF8080};
  // Any index outside 0..3 gets colour 0.
  return FromColorRef(kColorRefs[index >= 0 && index <= 3 ? index : 0]);
}

PreviewSign::PreviewSign(const Globals& g, SignHost& host, TextRasteriser& text)
    : g_(g), host_(host), text_(text), placement_(PlaceWindow(g)) {
  FormLoad();
}

void PreviewSign::FormLoad() {
  QuestionFields f = ExtractFields(LoadResString(kStrBuiltinRecord));
  s_ = State{};
  s_.questionText = Utf8ToU32(f.question);
  s_.answerText = Utf8ToU32(f.answer);
  // Only the unlit colour is set here; the lit colour is chosen in Tick when a question or answer
  // starts.
  s_.dotColor[0] = kUnlit;
}

// A host that changes size gets a preview started afresh at the new size.
void PreviewSign::Reshape(int width, int height) {
  placement_.width = std::max(0, width);
  placement_.height = std::max(0, height);
  // The whole state is cleared, sizes included; Start copies the new placement size back in.
  FormLoad();
}

int PreviewSign::Start(PixelView image) {
  window_ = image;
  s_.screenWidth = placement_.width;
  s_.screenHeight = placement_.height;
  back_ = Surface(s_.screenWidth, s_.screenHeight, kBlack);
  const PixelSize gc = GlyphCanvasSize(g_);
  glyph_ = Surface(gc.width, gc.height, kWhite);
  font_ = text_.OpenFont(g_.settings.fontFace, g_.twipsPerPixelX * 30 / 15,
                         DotsPerInch(g_.twipsPerPixelY));
  s_.textHeight = font_->TextHeight(LoadResString(kStrHeightProbe));

  // The right-most grid column inside the buffer: width 100 gives 99, width 99 gives 96 rather
  // than 99, which would be off the edge.
  s_.lastColumnX = s_.screenWidth / 3 * 3;
  if (s_.screenWidth % 3 == 0) s_.lastColumnX -= 3;
  // The text, 3 pixels per glyph row, is centred and snapped to the grid: height 100, textHeight
  // 16 gives (100-48)/2 = 26, then 24.
  s_.lineTop = ((s_.screenHeight - 3 * s_.textHeight) / 2) / 3 * 3;
  for (int x = 0; x <= s_.screenWidth; x += 3)
    for (int y = 0; y <= s_.screenHeight; y += 3) SetPixel(back_.view(), x, y, kUnlit);
  return std::max<int>(1, g_.previewInterval);
}

int PreviewSign::Tick() {
  // Before Start there is no font, so ticks only keep the timer going.
  if (!font_) return std::max<int>(1, g_.previewInterval);
  // glyphColumn starts at 1 and charWidth at 0, so the first tick takes a character. TakeCharacter
  // moves part 1 to 2 and part 3 to 0 at the blank, and parts 0 and 2 pick text and colour here.
  if (s_.glyphColumn > s_.charWidth) {
    s_.glyphColumn = 0;
    ++s_.charIndex;
    if (s_.textPart == 0) {
      s_.text = s_.questionText;
      s_.dotColor[1] = Palette(QueColorIndex(g_.settings));
      s_.textPart = 1;
    } else if (s_.textPart == 2) {
      s_.text = s_.answerText;
      s_.dotColor[1] = Palette(AnsColorIndex(g_.settings));
      s_.textPart = 3;
    }
    TakeCharacter(s_, *font_, glyph_);
  }
  PixelView b = back_.view();
  // Every column moves 3 pixels left, freeing the column at lastColumnX.
  CopyRect(b, 0, 0, s_.lastColumnX, s_.screenHeight, b, 3, 0);
  for (int r = 0; r <= s_.textHeight; ++r) {
    auto v = GetPixel(glyph_.view(), s_.glyphColumn, r);
    // Black glyph pixels get the lit colour; white ones, and rows beyond the canvas where GetPixel
    // gives nothing, stay unlit.
    SetPixel(b, s_.lastColumnX, s_.lineTop + 3 * r, s_.dotColor[v && *v == kBlack ? 1 : 0]);
  }
  CopyRect(window_, 0, 0, s_.screenWidth, s_.screenHeight, b, 0, 0);
  host_.Present(0, s_.screenHeight);
  ++s_.glyphColumn;
  return std::max<int>(1, g_.previewInterval);
}

}  // namespace dovorez
