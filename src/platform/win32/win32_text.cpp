// Provides the text rasteriser on Windows: GDI fonts, drawn without
// anti-aliasing into a DIB section whose black pixels go to the canvas.
#include "platform/win32/win32_text.h"

#include <windows.h>

#include <cmath>
#include <cstring>

#include "base/utf8.h"
#include "platform/win32/win32_handles.h"

namespace dovorez {
namespace {

class GdiFont : public Font {
 public:
  GdiFont(const std::string& face, double points, double dpi) : dc_(CreateCompatibleDC(nullptr)) {
    LOGFONTW lf = SignLogFont(face, points, dpi);
    font_.Reset(CreateFontIndirectW(&lf));
    selected_ = win32::Selection(dc_.get(), font_.get());
  }
  GdiFont(const GdiFont&) = delete;
  GdiFont& operator=(const GdiFont&) = delete;

  int TextWidth(std::string_view utf8) override { return Extent(utf8).cx; }
  int TextHeight(std::string_view utf8) override { return Extent(utf8).cy; }

  void Draw(PixelView canvas, int x, int y, std::string_view utf8) override {
    if (canvas.width <= 0 || canvas.height <= 0) return;
    // A white DIB of the canvas's size; the text's black pixels go to the canvas.
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = canvas.width;
    bi.bmiHeader.biHeight = -canvas.height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    win32::UniqueBitmap dib(CreateDIBSection(dc_.get(), &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!dib) return;
    win32::Selection selected(dc_.get(), dib.get());
    auto* px = static_cast<Pixel*>(bits);
    std::fill_n(px, static_cast<size_t>(canvas.width) * canvas.height, kWhite);
    SetBkMode(dc_.get(), TRANSPARENT);
    SetTextColor(dc_.get(), RGB(0, 0, 0));
    std::wstring w = Utf8ToWide(utf8);
    TextOutW(dc_.get(), x, y, w.c_str(), static_cast<int>(w.size()));
    GdiFlush();
    for (int row = 0; row < canvas.height; ++row)
      for (int col = 0; col < canvas.width; ++col)
        if ((px[static_cast<size_t>(row) * canvas.width + col] & 0xFFFFFF) == kBlack)
          canvas.Row(row)[col] = kBlack;
  }

 private:
  SIZE Extent(std::string_view utf8) {
    std::wstring w = Utf8ToWide(utf8);
    SIZE s{};
    GetTextExtentPoint32W(dc_.get(), w.c_str(), static_cast<int>(w.size()), &s);
    if (s.cy == 0) {
      TEXTMETRICW tm{};
      GetTextMetricsW(dc_.get(), &tm);
      s.cy = tm.tmHeight;
    }
    return s;
  }

  // Declared in the order of release, last first: the font leaves the
  // context before it is deleted, and the context goes last.
  win32::UniqueMemoryDc dc_;
  win32::UniqueFont font_;
  win32::Selection selected_;
};

class GdiRasteriser : public TextRasteriser {
 public:
  std::unique_ptr<Font> OpenFont(const std::string& face, double points, double dpi) override {
    return std::make_unique<GdiFont>(face, points, dpi);
  }
};

}  // namespace

std::unique_ptr<TextRasteriser> MakeGdiRasteriser() { return std::make_unique<GdiRasteriser>(); }

LOGFONTW SignLogFont(const std::string& face, double points, double dpi) {
  LOGFONTW lf{};
  // A negative height is the em, not the cell: the same pixels per em as
  // FreeType is given on Linux.
  lf.lfHeight = -static_cast<LONG>(std::lround(points * dpi / 72.0));
  lf.lfWeight = FW_NORMAL;
  lf.lfCharSet = SHIFTJIS_CHARSET;
  lf.lfQuality = NONANTIALIASED_QUALITY;
  lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
  lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  std::wstring w = Utf8ToWide(face);
  wcsncpy(lf.lfFaceName, w.c_str(), LF_FACESIZE - 1);
  return lf;
}

}  // namespace dovorez
