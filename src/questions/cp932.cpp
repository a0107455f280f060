#include "questions/cp932.h"

#include <array>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "base/utf8.h"

namespace dovorez::cp932 {
namespace {

constexpr char32_t kInvalid = 0xFFFFFFFF;

// Built once from the platform converter: every loader call afterwards is a
// table look-up, fast enough for the largest file the saver reads.
struct DecodeTable {
  std::array<char32_t, 256> single{};
  std::unique_ptr<std::array<char32_t, 65536>> pair =
      std::make_unique<std::array<char32_t, 65536>>();

  DecodeTable() {
    for (int b = 0; b < 256; ++b) {
      single[b] = kInvalid;
      if (b < 0x80 || (b >= 0xA1 && b <= 0xDF)) {
        char c = static_cast<char>(b);
        single[b] = backend::DecodeUnit(std::string_view(&c, 1)).value_or(kInvalid);
      }
    }
    pair->fill(kInvalid);
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
      if (!IsLeadByte(static_cast<unsigned char>(lead))) continue;
      for (int trail = 0x40; trail <= 0xFC; ++trail) {
        if (!IsTrailByte(static_cast<unsigned char>(trail))) continue;
        char u[2] = {static_cast<char>(lead), static_cast<char>(trail)};
        (*pair)[(lead << 8) | trail] =
            backend::DecodeUnit(std::string_view(u, 2)).value_or(kInvalid);
      }
    }
  }
};

const DecodeTable& Table() {
  static const DecodeTable table;
  return table;
}

// The form of a character outside ASCII (ASCII is itself, and its callers
// take it directly); empty when it has none. Asking the platform converter
// per character is slow; the answers are kept for the process, shared by its
// threads. (A cache per thread is destroyed when its thread ends, and
// mingw-w64's static runtime corrupts its heap doing that: the settings
// window converts decks on a thread of their own.)
const std::string& EncodeCached(char32_t cp) {
  static std::mutex mu;
  static std::unordered_map<char32_t, std::string> cache;
  std::lock_guard<std::mutex> lock(mu);
  auto it = cache.find(cp);
  if (it != cache.end()) return it->second;
  std::string bytes;
  if (cp != 0xFFFD) {  // it stands for bytes that were no character: no form of its own
    bytes = backend::EncodeChar(cp);
    // Accept only forms that read back as the same character: the table, not
    // the encoder's preferences, is what a reader of the file will see.
    std::u32string back = Utf8ToU32(Decode(bytes));
    if (back.size() != 1 || back[0] != cp) bytes.clear();
  }
  return cache.emplace(cp, std::move(bytes)).first->second;
}

}  // namespace

std::string Decode(std::string_view bytes) {
  const DecodeTable& t = Table();
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 2);
  size_t i = 0;
  const size_t n = bytes.size();
  while (i < n) {
    unsigned char b = static_cast<unsigned char>(bytes[i]);
    if (b < 0x80) {  // fast path: ASCII is most of a padded record
      out.push_back(static_cast<char>(b));
      ++i;
      continue;
    }
    char32_t cp;
    if (IsLeadByte(b)) {
      if (i + 1 < n && IsTrailByte(static_cast<unsigned char>(bytes[i + 1]))) {
        cp = (*t.pair)[(b << 8) | static_cast<unsigned char>(bytes[i + 1])];
        i += 2;
      } else {
        cp = kInvalid;
        i += 1;
      }
    } else {
      cp = t.single[b];
      i += 1;
    }
    AppendUtf8(out, cp == kInvalid ? 0xFFFD : cp);
  }
  return out;
}

std::string Encode(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (char32_t cp : Utf8ToU32(utf8)) {
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
      continue;
    }
    const std::string& b = EncodeCached(cp);
    if (b.empty())
      out.push_back('?');
    else
      out += b;
  }
  return out;
}

bool CanEncode(std::string_view utf8) {
  for (char32_t cp : Utf8ToU32(utf8))
    if (cp >= 0x80 && EncodeCached(cp).empty()) return false;
  return true;
}

}  // namespace dovorez::cp932
