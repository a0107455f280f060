/*
 * Draws one character, converted to UTF-8, on a freshly whitened glyph canvas and returns the
 * font's width for it.
 */
#include "display/glyph_feed.h"

#include "base/utf8.h"

namespace dovorez {

int DrawGlyph(const std::u32string& ch, Font& font, Surface& canvas) {
  const std::string utf8 = U32ToUtf8(ch);
  Fill(canvas.view(), kWhite);
  const int width = font.TextWidth(utf8);
  font.Draw(canvas.view(), 0, 0, utf8);
  return width;
}

}  // namespace dovorez
