#include "display/glyph_feed.h"

#include "base/utf8.h"

namespace dovorez {

void TakeCharacter(GlyphState s, Font& font, Surface& canvas) {
  if (static_cast<size_t>(s.lngCharPos) > s.strText.size()) {
    s.lngCharPos = 0;
    s.strChar.assign(1, U'\u3000');
    s.bytMode = static_cast<uint8_t>((s.bytMode + 1) % 4);
  } else {
    s.strChar = s.strText.substr(static_cast<size_t>(s.lngCharPos) - 1, 1);
  }
  const std::string ch = U32ToUtf8(s.strChar);
  Fill(canvas.view(), kWhite);
  s.lngCharW = font.TextWidth(ch) - 1;
  font.Draw(canvas.view(), 0, 0, ch);
}

}  // namespace dovorez
