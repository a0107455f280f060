// The question loader and the field cutting on arbitrary file bytes: the
// verdict and the table agree, reading in pieces of any size gives the table
// that the whole bytes give, and every field is exactly its byte range.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "questions/cp932.h"
#include "questions/questions.h"
#include "questions/text.h"

namespace {

// The bytes as a file, with its runs of `hole` or more zeros reported as
// holes.
class MemReader : public dovorez::FileReader {
 public:
  MemReader(std::string_view bytes, size_t hole) : bytes_(bytes), hole_(hole) {}
  uint64_t size() const override { return bytes_.size(); }
  dovorez::Result<size_t> ReadAt(uint64_t offset, char* buf, size_t n) override {
    if (offset >= bytes_.size()) return size_t{0};
    const size_t got = std::min(n, bytes_.size() - static_cast<size_t>(offset));
    std::copy_n(bytes_.data() + offset, got, buf);
    return got;
  }
  uint64_t NextData(uint64_t offset) override {
    size_t run = static_cast<size_t>(offset);
    while (run < bytes_.size() && bytes_[run] == '\0') ++run;
    return run - offset >= hole_ ? run : offset;
  }

 private:
  std::string_view bytes_;
  size_t hole_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte picks the size of the reads and of the holes, the rest is
  // the file: record ends and holes fall across reads.
  const size_t step = 1 + data[0] % 64;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  size_t records = 0;
  dovorez::FileVerdict v = dovorez::JudgeBytes(bytes, &records);
  dovorez::QuestionTable t = dovorez::QuestionTable::FromBytes(bytes);
  if ((v == dovorez::FileVerdict::kUsable) != !t.builtin()) __builtin_trap();
  if (t.size() < 1) __builtin_trap();
  if (!t.builtin() && static_cast<size_t>(t.recordCount()) != records) __builtin_trap();

  MemReader reader(bytes, step);
  dovorez::Result<dovorez::QuestionTable> read = dovorez::QuestionTable::FromReader(reader, step);
  if (!read.ok()) __builtin_trap();
  const dovorez::QuestionTable& r = read.value();
  if (r.recordCount() != t.recordCount() || r.size() != t.size()) __builtin_trap();

  const size_t n = std::min<size_t>(t.size(), 16);
  size_t pieceStart = 0;
  for (size_t i = 0; i < n; ++i) {
    if (r.rawRecord(i) != t.rawRecord(i)) __builtin_trap();
    if (t.builtin()) break;
    // Element i is the file's bytes from pieceStart up to the next CR LF.
    const size_t end = std::min(bytes.find("\r\n", pieceStart), bytes.size());
    const std::string_view piece = bytes.substr(pieceStart, end - pieceStart);
    if (t.rawRecord(i) != piece.substr(0, dovorez::kFieldBytes)) __builtin_trap();
    // Each field decodes to what its byte range decodes to on its own,
    // whatever the bytes before it hold.
    dovorez::QuestionFields f = t.Fields(i);
    auto alone = [&](size_t from, size_t len) {
      return from < piece.size()
                 ? dovorez::TrimSpaces(dovorez::cp932::Decode(piece.substr(from, len)))
                 : std::string();
    };
    if (f.question != alone(0, dovorez::kQuestionBytes)) __builtin_trap();
    if (f.answer != alone(dovorez::kQuestionBytes, dovorez::kAnswerBytes)) __builtin_trap();
    if (f.reserved != alone(dovorez::kQuestionBytes + dovorez::kAnswerBytes, 1)) __builtin_trap();
    pieceStart = end + 2;
  }
  return 0;
}
