// dovorez-kxd's TSV/CSV reader: anything it packs unpacks and packs again to
// the same bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/kxd/kxd.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
  dovorez::kxd::PackOptions o;
  o.questionColumn = 1 + (data[0] & 3);
  o.answerColumn = 1 + ((data[0] >> 2) & 3);
  o.strict = data[0] & 16;
  const char* name = (data[0] & 32) ? "q.csv" : "q.tsv";
  dovorez::kxd::PackResult p = dovorez::kxd::Pack(name, input, o);
  if (p.kxd.size() != p.records * 351) __builtin_trap();
  if (p.records > 0) {
    std::vector<std::string> warnings;
    std::string back = dovorez::kxd::Unpack(p.kxd, warnings);
    dovorez::kxd::PackResult again = dovorez::kxd::Pack("back.tsv", back, {});
    if (again.kxd != p.kxd) __builtin_trap();
  }
  return 0;
}
