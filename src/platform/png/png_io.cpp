// Provides PNG files for the offline renderer and the tests, through libpng.
#include "platform/png/png_io.h"

#include <png.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace dovorez {
namespace {
struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;
}  // namespace

Status WritePng(const std::string& path, PixelView v) {
  // The simplified API reports errors by return value, so no setjmp jumps
  // over a C++ object here.
  std::vector<png_byte> rgb(static_cast<size_t>(v.width) * v.height * 3);
  for (int y = 0; y < v.height; ++y) {
    const Pixel* p = v.Row(y);
    png_byte* out = rgb.data() + static_cast<size_t>(y) * v.width * 3;
    for (int x = 0; x < v.width; ++x) {
      out[3 * x] = static_cast<png_byte>(p[x] >> 16);
      out[3 * x + 1] = static_cast<png_byte>(p[x] >> 8);
      out[3 * x + 2] = static_cast<png_byte>(p[x]);
    }
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(v.width);
  image.height = static_cast<png_uint_32>(v.height);
  image.format = PNG_FORMAT_RGB;
  const std::string tmp = path + ".part";
  bool good;
  {
    FilePtr f(std::fopen(tmp.c_str(), "wb"));
    if (!f) return Status::IoError("cannot write " + path);
    good = png_image_write_to_stdio(&image, f.get(), 0, rgb.data(), 0, nullptr) != 0;
    good = std::fclose(f.release()) == 0 && good;
  }
  png_image_free(&image);
  if (!good || std::rename(tmp.c_str(), path.c_str()) != 0) {
    std::remove(tmp.c_str());
    return Status::IoError("cannot write " + path);
  }
  return Status::Ok();
}

Result<Surface> ReadPng(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str()))
    return Status::Error("cannot read " + path);
  image.format = PNG_FORMAT_BGRA;
  Surface s(static_cast<int>(image.width), static_cast<int>(image.height));
  PixelView v = s.view();
  if (!png_image_finish_read(&image, nullptr, v.data, static_cast<png_int_32>(v.pitch * 4),
                             nullptr))
    return Status::Error("cannot decode " + path);
  for (int y = 0; y < v.height; ++y)
    for (int x = 0; x < v.width; ++x) v.Row(y)[x] &= 0x00FFFFFF;
  return s;
}

}  // namespace dovorez
