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
  std::string tmp = path + ".part";
  FilePtr f(std::fopen(tmp.c_str(), "wb"));
  if (!f) return Status::Error("cannot write " + path);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::remove(tmp.c_str());
    return Status::Error("cannot encode " + path);
  }
  png_init_io(png, f.get());
  png_set_IHDR(png, info, static_cast<png_uint_32>(v.width), static_cast<png_uint_32>(v.height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<png_byte> row(static_cast<size_t>(v.width) * 3);
  for (int y = 0; y < v.height; ++y) {
    const Pixel* p = v.Row(y);
    for (int x = 0; x < v.width; ++x) {
      row[3 * x] = static_cast<png_byte>(p[x] >> 16);
      row[3 * x + 1] = static_cast<png_byte>(p[x] >> 8);
      row[3 * x + 2] = static_cast<png_byte>(p[x]);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  f.reset();
  if (std::rename(tmp.c_str(), path.c_str()) != 0) return Status::Error("cannot write " + path);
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
