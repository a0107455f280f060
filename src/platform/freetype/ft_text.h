// Text on Linux: fontconfig finds the face (asked with :lang=ja, so a face
// that is not installed, such as the Windows default "ＭＳ ゴシック", falls
// back to an installed Japanese Gothic or Mincho face), FreeType renders it
// in monochrome. A character the face lacks is drawn from the next face in
// fontconfig's order that has it, as Windows links fonts. Line heights are
// GDI's for the same font file, so the sign has the same rows on both
// platforms.
#pragma once

#include <memory>
#include <string>

#include "display/text_raster.h"

namespace dovorez {

std::unique_ptr<TextRasteriser> MakeFreeTypeRasteriser();

// The font file OpenFont takes for `face`, and the line box it gives it at
// `points` and `dpi`: ascent above the baseline, descent below, in pixels
// (what GDI's tmAscent and tmDescent are for that file).
struct LineBox {
  std::string file;
  int ascent = 0, descent = 0;
};
LineBox MeasureLineBox(const std::string& face, double points, double dpi);

// a * b / c rounded to the nearest whole number, halves away from zero:
// Windows' MulDiv, with which GDI scales font units to pixels.
int MulDiv(long a, long b, long c);

// Whether fontconfig knows any face for Japanese. Without one every question
// shows as empty boxes; the rasteriser says so once on stderr, and a window
// can say so with this text.
bool JapaneseFaceInstalled();
inline constexpr char kNoJapaneseFaceNotice[] =
    "No Japanese font is installed, so questions show as empty boxes. Install one, for example "
    "the package fonts-ipafont-gothic.";

}  // namespace dovorez
