// The step both signs take when a glyph is used up: the next character of
// the text, or the full-width blank that follows its end, drawn black on the
// white glyph canvas.
#pragma once

#include <cstdint>
#include <string>

#include "display/surface.h"
#include "display/text_raster.h"

namespace dovorez {

// Draws one character (UTF-8) on the cleared canvas; returns its width.
int DrawGlyph(const std::u32string& ch, Font& font, Surface& canvas);

// Takes character charIndex (already advanced to the one wanted) of
// text, or (past its end) the blank, which resets charIndex and moves
// textPart on; then redraws the canvas and sets charWidth to the glyph's width
// less one. `State` is either sign's state.
template <typename State>
void TakeCharacter(State& s, Font& font, Surface& canvas) {
  if (static_cast<size_t>(s.charIndex) > s.text.size()) {
    s.charIndex = 0;
    s.character.assign(1, U'\u3000');
    s.textPart = static_cast<uint8_t>((s.textPart + 1) % 4);
  } else {
    s.character = s.text.substr(static_cast<size_t>(s.charIndex) - 1, 1);
  }
  s.charWidth = DrawGlyph(s.character, font, canvas) - 1;
}

}  // namespace dovorez
