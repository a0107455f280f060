// The question loader and the field extraction on arbitrary file bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "questions/questions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  size_t records = 0;
  dovorez::FileVerdict v = dovorez::JudgeBytes(bytes, &records);
  dovorez::QuestionTable t = dovorez::QuestionTable::FromBytes(bytes);
  if ((v == dovorez::FileVerdict::kUsable) != !t.builtin()) __builtin_trap();
  if (t.size() < 1) __builtin_trap();
  const size_t n = t.size() < 16 ? t.size() : 16;
  for (size_t i = 0; i < n; ++i) {
    dovorez::QuestionFields f = dovorez::ExtractFields(t.strQue(i));
    (void)f;
  }
  return 0;
}
