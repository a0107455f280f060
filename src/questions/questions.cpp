#include "questions/questions.h"

#include <algorithm>
#include <cstring>

#include "questions/cp932.h"
#include "questions/text.h"
#include "resources/strings.h"

namespace dovorez {

QuestionFields CutFields(std::string_view recordBytes) {
  return {CutBytes(recordBytes, kQuestionBytes, 0),
          CutBytes(recordBytes, kQuestionBytes + 1, kAnswerBytes),
          CutBytes(recordBytes, kQuestionBytes + kAnswerBytes + 1, 1)};
}

QuestionFields ExtractFields(std::string_view recordText) {
  return CutFields(ToAnsiBytes(recordText));
}

QuestionTable QuestionTable::Builtin() {
  QuestionTable t;
  t.bytes_ = cp932::Encode(LoadResString(kStrBuiltinRecord));
  t.starts_ = {0, static_cast<uint32_t>(t.bytes_.size())};
  t.count_ = 0;
  t.builtin_ = true;
  return t;
}

namespace {

// A file split at every CR LF as its bytes go by, in pieces of any size,
// keeping of each piece only the bytes the sign can show. It stops looking
// once there are more records than the saver counts: that file is not used.
class RecordSplitter {
 public:
  // Room for what a file of `size` bytes can give, up to what the saver uses.
  explicit RecordSplitter(uint64_t size) {
    kept_.reserve(static_cast<size_t>(std::min<uint64_t>(size, (kMaxRecords + 1) * kFieldBytes)));
  }

  // Bytes at file offset `at`.
  void Bytes(uint64_t at, const char* p, size_t n) {
    size_t seg = 0;  // where the current piece's bytes in p begin
    size_t i = 0;
    if (cr_ && n > 0 && p[0] == '\n') {
      EndPiece(at - 1);
      seg = i = 1;
    }
    cr_ = false;
    while (!full() && i < n) {
      const void* found = std::memchr(p + i, '\r', n - i);
      if (!found) break;
      const size_t c = static_cast<size_t>(static_cast<const char*>(found) - p);
      if (c + 1 == n) {
        cr_ = true;  // its LF, if any, comes with the next bytes
        break;
      }
      if (p[c + 1] == '\n') {
        Keep(at + seg, p + seg, c - seg);
        EndPiece(at + c);
        seg = c + 2;
      }
      i = c + 1;
    }
    if (!full()) Keep(at + seg, p + seg, n - seg);
  }

  // A hole of zeros [from, to): no separator in it, but the piece it belongs
  // to may keep some of its zeros.
  void Zeros(uint64_t from, uint64_t to) {
    if (from >= to) return;
    cr_ = false;
    static constexpr char kZeros[kFieldBytes] = {};
    const uint64_t keepEnd = std::min(to, pieceStart_ + kFieldBytes);
    if (from < keepEnd) Keep(from, kZeros, static_cast<size_t>(keepEnd - from));
  }

  bool full() const { return separators_ > kMaxRecords; }
  size_t separators() const { return separators_; }

  // The pieces, taken once at the end: each one's kept bytes, and where each
  // begins in them, with one more entry for the end of the last.
  std::pair<std::string, std::vector<uint32_t>> TakePieces() && {
    starts_.push_back(static_cast<uint32_t>(kept_.size()));
    return {std::move(kept_), std::move(starts_)};
  }

 private:
  // Appends what of [at, at + n) lies within the current piece's first
  // kFieldBytes bytes.
  void Keep(uint64_t at, const char* p, size_t n) {
    const uint64_t limit = pieceStart_ + kFieldBytes;
    if (n == 0 || at >= limit) return;
    kept_.append(p, static_cast<size_t>(std::min<uint64_t>(n, limit - at)));
  }

  // The CR of a CR LF at `cr` ends the piece before it (a CR kept before its
  // LF came goes again).
  void EndPiece(uint64_t cr) {
    const uint64_t len = std::min<uint64_t>(cr - pieceStart_, kFieldBytes);
    kept_.resize(starts_.back() + static_cast<size_t>(len));
    starts_.push_back(static_cast<uint32_t>(kept_.size()));
    pieceStart_ = cr + 2;
    ++separators_;
  }

  std::string kept_;
  std::vector<uint32_t> starts_{0};
  uint64_t pieceStart_ = 0;
  size_t separators_ = 0;
  bool cr_ = false;
};

}  // namespace

FileVerdict JudgeBytes(std::string_view bytes, size_t* records) {
  size_t n = 0;
  for (size_t at = bytes.find("\r\n"); at != std::string_view::npos;
       at = bytes.find("\r\n", at + 2))
    ++n;
  if (records) *records = n;
  if (n == 0) return FileVerdict::kNoRecords;
  if (n > kMaxRecords) return FileVerdict::kTooManyRecords;
  return FileVerdict::kUsable;
}

QuestionTable QuestionTable::FromPieces(std::string kept, std::vector<uint32_t> starts,
                                        size_t separators) {
  if (separators == 0 || separators > kMaxRecords) return Builtin();
  QuestionTable t;
  t.bytes_ = std::move(kept);
  // Room reserved for a file's worth of records that did not come.
  if (t.bytes_.capacity() > 2 * t.bytes_.size() + 4096) t.bytes_.shrink_to_fit();
  t.starts_ = std::move(starts);
  t.count_ = static_cast<int16_t>(separators);
  return t;
}

QuestionTable QuestionTable::FromBytes(std::string_view bytes) {
  RecordSplitter s(bytes.size());
  s.Bytes(0, bytes.data(), bytes.size());
  const size_t separators = s.separators();
  auto [kept, starts] = std::move(s).TakePieces();
  return FromPieces(std::move(kept), std::move(starts), separators);
}

Result<QuestionTable> QuestionTable::FromReader(FileReader& reader, size_t readSize) {
  const uint64_t size = reader.size();
  std::vector<char> buf(
      static_cast<size_t>(std::min<uint64_t>(size, std::max<size_t>(readSize, 1))));
  RecordSplitter s(size);
  uint64_t at = 0;
  while (at < size && !s.full()) {
    const uint64_t data = std::max(at, std::min(reader.NextData(at), size));
    s.Zeros(at, data);
    at = data;
    if (at >= size) break;
    const size_t want = static_cast<size_t>(std::min<uint64_t>(buf.size(), size - at));
    Result<size_t> got = reader.ReadAt(at, buf.data(), want);
    if (!got.ok()) return got.status();
    if (got.value() < want) return Status::IoError("the file became shorter while it was read");
    s.Bytes(at, buf.data(), want);
    at += want;
  }
  const size_t separators = s.separators();
  auto [kept, starts] = std::move(s).TakePieces();
  return FromPieces(std::move(kept), std::move(starts), separators);
}

std::string_view QuestionTable::rawRecord(size_t i) const {
  if (i + 1 >= starts_.size()) return {};
  return std::string_view(bytes_).substr(starts_[i], starts_[i + 1] - starts_[i]);
}

std::string QuestionTable::recordText(size_t i) const { return cp932::Decode(rawRecord(i)); }

QuestionTable LoadQuestions(const std::string& questionFile, Env& env, Messages& messages) {
  if (questionFile.empty()) return QuestionTable::Builtin();
  Result<QuestionTable> table = Status::Error("");
  if (Result<std::unique_ptr<FileReader>> file = env.OpenForReading(questionFile); file.ok())
    table = QuestionTable::FromReader(*file.value());  // the file is closed before any box
  else
    table = file.status();
  if (!table.ok()) {
    // The box says "does not exist" for every failure; stderr says which
    // file and what is wrong (no permission, a folder, a read error...).
    const std::string why = table.status().message();
    messages.Detail("the question file " +
                    (why.starts_with(questionFile + ":") ? why : questionFile + ": " + why));
    messages.ShowMessage(1, kStrFileError, kStrFileMissing, kStrRetry);
    return QuestionTable::Builtin();
  }
  return std::move(table).value();
}

}  // namespace dovorez
