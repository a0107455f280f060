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

// Takes character lngCharPos (already advanced to the one wanted) of
// strText, or (past its end) the blank, which resets lngCharPos and moves
// bytMode on; then redraws the canvas and sets lngCharW to the glyph's width
// less one. `State` is either sign's state.
template <typename State>
void TakeCharacter(State& s, Font& font, Surface& canvas) {
  if (static_cast<size_t>(s.lngCharPos) > s.strText.size()) {
    s.lngCharPos = 0;
    s.strChar.assign(1, U'\u3000');
    s.bytMode = static_cast<uint8_t>((s.bytMode + 1) % 4);
  } else {
    s.strChar = s.strText.substr(static_cast<size_t>(s.lngCharPos) - 1, 1);
  }
  s.lngCharW = DrawGlyph(s.strChar, font, canvas) - 1;
}

}  // namespace dovorez
