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
// Question, answer and reserved byte: all of a record the saver looks at.
inline constexpr size_t kFieldBytes = kQuestionBytes + kAnswerBytes + 1;
// More records than a 16-bit count holds: the saver shows the built-in one.
inline constexpr size_t kMaxRecords = 32767;

struct QuestionFields {
  std::string question;
  std::string answer;
  std::string reserved;
};

// The fields of a record's bytes: bytes 1-288, 289-348 and 349, each cut from
// the bytes first and then decoded and trimmed. A double-byte pair that code
// page 932 has no character for stays two bytes wide, so it never moves the
// fields after it.
QuestionFields CutFields(std::string_view recordBytes);
// The fields of a record held as text (the built-in one): its code-page-932
// bytes, then CutFields.
QuestionFields ExtractFields(std::string_view recordText);

class QuestionTable {
 public:
  // The table holding only the built-in record.
  static QuestionTable Builtin();
  // The table of a file's bytes, split at every CR LF: the built-in record
  // when no record or more than kMaxRecords end in CR LF.
  static QuestionTable FromBytes(std::string_view bytes);
  // The same from a file read in pieces of `readSize` bytes: memory for one
  // piece and for the records' field bytes, never for the whole file. Holes
  // of a sparse file are not read. A read that fails, or a file that ends
  // before the size it had when opened (cut short meanwhile), is an error.
  static Result<QuestionTable> FromReader(FileReader& reader, size_t readSize = kReadSize);
  static constexpr size_t kReadSize = size_t{1} << 20;

  // Records that can be chosen: 0 .. recordCount - 1 (0 means the single
  // element 0 is shown every time).
  int16_t recordCount() const { return count_; }
  // Number of elements of recordText (recordCount + 1 for a loaded file).
  size_t size() const { return starts_.size() - 1; }
  // Element i of recordText as text, still with its spaces: the piece's first
  // kFieldBytes bytes, which is all of a well-formed record but its CR LF.
  std::string recordText(size_t i) const;
  // The same element as the file's bytes.
  std::string_view rawRecord(size_t i) const;
  // The fields of element i, cut from its bytes.
  QuestionFields Fields(size_t i) const { return CutFields(rawRecord(i)); }
  bool builtin() const { return builtin_; }

 private:
  static QuestionTable FromPieces(std::string kept, std::vector<uint32_t> starts,
                                  size_t separators);

  std::string bytes_;             // each piece's first kFieldBytes bytes, back to back
  std::vector<uint32_t> starts_;  // piece i is [starts_[i], starts_[i+1]) of bytes_
  int16_t count_ = 0;
  bool builtin_ = false;
};

// Why a file's contents would not be used; kUsable when they would.
// `records` gets the number of CR LF, however many there are.
enum class FileVerdict { kUsable, kNoRecords, kTooManyRecords };
FileVerdict JudgeBytes(std::string_view bytes, size_t* records = nullptr);

// Reads questionFile read-only. A file that cannot be opened or read (missing,
// in a missing folder, not permitted, a folder, pipe, device or socket, or
// cut short while read) shows the kind-1 "File読込Error" box through
// `messages`; every failure falls back to the built-in record, so the table
// always holds at least one record.
QuestionTable LoadQuestions(const std::string& questionFile, Env& env, Messages& messages);

}  // namespace dovorez
