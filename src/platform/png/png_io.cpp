// Provides PNG files for the offline renderer and the tests, through libpng.
#include "platform/png/png_io.h"

#include <png.h>

#include <string>
#include <vector>

#include "base/env.h"

namespace dovorez {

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
  // Written whole through the file system's atomic writer, which replaces
  // only a regular file: a device or a pipe under the name is refused.
  png_alloc_size_t size = 0;
  bool good = png_image_write_to_memory(&image, nullptr, &size, 0, rgb.data(), 0, nullptr) != 0;
  std::string data(good ? size : 0, '\0');
  good =
      good && png_image_write_to_memory(&image, data.data(), &size, 0, rgb.data(), 0, nullptr) != 0;
  png_image_free(&image);
  if (!good) return Status::IoError("cannot encode " + path);
  data.resize(size);
  return DefaultEnv().WriteFileAtomically(path, data);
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
