// Code page 932 backend for POSIX systems: glibc's iconv "CP932", which follows
// Microsoft's table (0x5C is a backslash, 0x8160 is U+FF5E and so on).
#include <iconv.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>

#include "base/utf8.h"
#include "questions/cp932.h"

namespace dovorez::cp932::backend {
namespace {

class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) std::abort();  // the C library lacks CP932
  }
  ~Converter() { iconv_close(cd_); }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts the whole input or fails.
  bool Run(std::string_view in, std::string& out) {
    std::lock_guard<std::mutex> lock(mu_);
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char buf[16];
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char* dst = buf;
    size_t dstLeft = sizeof buf;
    if (iconv(cd_, &src, &srcLeft, &dst, &dstLeft) == static_cast<size_t>(-1) || srcLeft != 0)
      return false;
    if (iconv(cd_, nullptr, nullptr, &dst, &dstLeft) == static_cast<size_t>(-1)) return false;
    out.assign(buf, static_cast<size_t>(dst - buf));
    return true;
  }

 private:
  iconv_t cd_;
  std::mutex mu_;
};

}  // namespace

std::optional<char32_t> DecodeUnit(std::string_view unit) {
  static Converter conv("UTF-8", "CP932");
  std::string out;
  if (!conv.Run(unit, out)) return std::nullopt;
  std::u32string cps = Utf8ToU32(out);
  if (cps.size() != 1) return std::nullopt;
  return cps[0];
}

std::string EncodeChar(char32_t cp) {
  static Converter conv("CP932", "UTF-8");
  std::string in, out;
  AppendUtf8(in, cp);
  if (!conv.Run(in, out)) return {};
  return out;
}

}  // namespace dovorez::cp932::backend
