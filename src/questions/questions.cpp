#include "questions/questions.h"

#include <cstring>

#include "questions/cp932.h"
#include "questions/text.h"
#include "resources/strings.h"

namespace dovorez {

QuestionFields ExtractFields(std::string_view recordText) {
  std::string bytes = ToAnsiBytes(recordText);
  return {CutBytes(bytes, kQuestionBytes, 0), CutBytes(bytes, kQuestionBytes + 1, kAnswerBytes)};
}

QuestionTable QuestionTable::Builtin() {
  QuestionTable t;
  t.bytes_ = cp932::Encode(LoadResString(kStrBuiltinRecord));
  t.starts_ = {0};
  t.count_ = 0;
  t.builtin_ = true;
  return t;
}

namespace {

// Offsets just past each CR LF.
std::vector<uint32_t> PieceStarts(std::string_view b) {
  std::vector<uint32_t> starts{0};
  const char* p = b.data();
  const char* end = p + b.size();
  while (p < end) {
    const void* cr = std::memchr(p, '\r', static_cast<size_t>(end - p));
    if (!cr) break;
    const char* c = static_cast<const char*>(cr);
    if (c + 1 < end && c[1] == '\n') {
      starts.push_back(static_cast<uint32_t>(c + 2 - b.data()));
      p = c + 2;
    } else {
      p = c + 1;
    }
  }
  return starts;
}

}  // namespace

FileVerdict JudgeBytes(std::string_view bytes, size_t* records) {
  const size_t n = PieceStarts(bytes).size() - 1;
  if (records) *records = n;
  if (n == 0) return FileVerdict::kNoRecords;
  if (n > 32767) return FileVerdict::kTooManyRecords;
  return FileVerdict::kUsable;
}

QuestionTable QuestionTable::FromBytes(std::string bytes) {
  if (bytes.size() > UINT32_MAX - 2) return Builtin();  // far beyond any usable file
  std::vector<uint32_t> starts = PieceStarts(bytes);
  size_t separators = starts.size() - 1;
  if (separators == 0 || separators > 32767) return Builtin();
  QuestionTable t;
  t.bytes_ = std::move(bytes);
  t.starts_ = std::move(starts);
  t.count_ = static_cast<int16_t>(separators);
  return t;
}

std::string_view QuestionTable::rawQue(size_t i) const {
  if (i >= starts_.size()) return {};
  size_t begin = starts_[i];
  size_t end = i + 1 < starts_.size() ? starts_[i + 1] - 2 : bytes_.size();
  return std::string_view(bytes_).substr(begin, end - begin);
}

std::string QuestionTable::strQue(size_t i) const { return cp932::Decode(rawQue(i)); }

QuestionTable LoadQuestions(const std::string& strFilePath, Env& env, Messages& messages) {
  if (strFilePath.empty()) return QuestionTable::Builtin();
  Result<std::string> data = env.ReadFile(strFilePath);
  if (!data.ok()) {
    messages.ShowMessage(1, kStrFileError, kStrFileMissing, kStrRetry);
    return QuestionTable::Builtin();
  }
  return QuestionTable::FromBytes(std::move(data).value());
}

}  // namespace dovorez
