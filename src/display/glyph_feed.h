// The step both signs take when a glyph is used up: the next character of
// the text, or the full-width blank that follows its end, drawn black on the
// white glyph canvas.
#pragma once

#include <cstdint>
#include <string>

#include "display/surface.h"
#include "display/text_raster.h"

namespace dovorez {

struct GlyphState {
  std::u32string& strText;
  int32_t& lngCharPos;  // already advanced to the character wanted
  uint8_t& bytMode;
  std::u32string& strChar;
  int32_t& lngCharW;
};

// Takes character lngCharPos of the text, or (past its end) the blank, which
// resets lngCharPos and moves bytMode on; then redraws the canvas and sets
// lngCharW to the glyph's width less one.
void TakeCharacter(GlyphState s, Font& font, Surface& canvas);

}  // namespace dovorez
