// dovorez-kxd's TSV/CSV and Anki export reader with its markup: anything it
// packs unpacks without a problem and packs again to the same bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/kxd/kxd.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  std::string input(reinterpret_cast<const char*>(data + 2), size - 2);
  using namespace dovorez::kxd;
  PackOptions o;
  o.questionColumn = data[0] & 3;
  o.answerColumn = (data[0] >> 2) & 3;
  o.strict = data[0] & 16;
  const char* name = (data[0] & 32) ? "q.csv" : "q.tsv";
  o.shorten = data[0] & 64;
  o.markup = static_cast<MarkupKind>(data[1] % 3);
  o.furigana = static_cast<Furigana>((data[1] >> 2) % 3);
  o.header = static_cast<HeaderRow>((data[1] >> 4) % 3);
  if (data[1] & 64) o.questionField = "2";
  PackResult p = Pack(name, input, o);
  if (p.kxd.size() != p.records * 351) __builtin_trap();
  if (p.records > 0) {
    UnpackResult back = Unpack(p.kxd);
    if (!back.problems.empty()) __builtin_trap();
    PackResult again = Pack("back.tsv", back.tsv, {});
    if (again.kxd != p.kxd) __builtin_trap();
  }
  return 0;
}
