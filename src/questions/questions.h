// The question file (351-byte code-page-932 records ending in CR LF), the
// question table the full-screen sign chooses from, and the built-in record
// that stands in when no usable file is there.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/env.h"
#include "startup/messages.h"

namespace dovorez {

inline constexpr uint64_t kRecordSize = 351;
inline constexpr int kQuestionBytes = 288;
inline constexpr int kAnswerBytes = 60;

struct QuestionFields {
  std::string question;
  std::string answer;
};

// The question and answer fields of a record's text.
QuestionFields ExtractFields(std::string_view recordText);

class QuestionTable {
 public:
  // The table holding only the built-in record.
  static QuestionTable Builtin();
  // Splits file bytes at every CR LF. Pieces are kept as bytes and decoded
  // when asked for: the same texts as decoding first, at a third of the memory.
  static QuestionTable FromBytes(std::string bytes);

  // Records that can be chosen: 0 .. intQueCount - 1 (0 means the single
  // element 0 is shown every time).
  int16_t intQueCount() const { return count_; }
  // Number of elements of strQue (intQueCount + 1 for a loaded file).
  size_t size() const { return starts_.size(); }
  // Element i of strQue: the record's text, still with its spaces.
  std::string strQue(size_t i) const;
  // The same element as the file's bytes.
  std::string_view rawQue(size_t i) const;
  bool builtin() const { return builtin_; }

 private:
  std::string bytes_;
  std::vector<uint32_t> starts_;  // piece i is [starts_[i], starts_[i+1] - 2)
  int16_t count_ = 0;
  bool builtin_ = false;
};

// Why a file's contents would not be used; kUsable when they would.
enum class FileVerdict { kUsable, kNoRecords, kTooManyRecords };
FileVerdict JudgeBytes(std::string_view bytes, size_t* records = nullptr);

// Reads strFilePath read-only. An unreadable or missing file shows the
// kind-1 "File読込Error" box through `messages`; every failure falls back to
// the built-in record, so the table always holds at least one record.
QuestionTable LoadQuestions(const std::string& strFilePath, Env& env, Messages& messages);

}  // namespace dovorez
