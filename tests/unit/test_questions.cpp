// The question loader against real files: what is chosen from, when the
// built-in record stands in, which failures show a box (every file that is
// not a plain file among them), that fields are cut from the record's bytes,
// that a huge sparse file is looked through without reading its holes, and
// that the file system is never changed.
#include <gtest/gtest.h>

#include <sstream>

#include <chrono>
#include <thread>
#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

#include "questions/cp932.h"
#include "questions/questions.h"
#include "questions/text.h"
#include "resources/strings.h"
#include "support/test_support.h"

namespace dovorez {
namespace {

std::string Field(const std::string& utf8, size_t width) {
  std::string b = cp932::Encode(utf8);
  b.resize(width, ' ');
  return b;
}

std::string Record(const std::string& q, const std::string& a) {
  std::string r = Field(q, 288);
  r += Field(a, 60);
  r += " \r\n";
  return r;
}

TEST(ExtractFields, BuiltinRecord) {
  EXPECT_EQ(ToAnsiBytes(LoadResString(kStrBuiltinRecord)).size(), 292u);
  QuestionFields f = ExtractFields(LoadResString(kStrBuiltinRecord));
  EXPECT_EQ(f.question,
            "全国には一級河川が一〇九水系ありますが、ただ一組同じ名前の川があります。なんという川で"
            "しょう？");
  EXPECT_EQ(f.answer, "荒川");
}

TEST(CutFields, ShortLongAndBlankRecords) {
  EXPECT_EQ(CutFields(std::string(200, 'q')).question, std::string(200, 'q'));
  EXPECT_EQ(CutFields(std::string(200, 'q')).answer, "");
  EXPECT_EQ(CutFields(std::string(288, ' ') + "A").question, "");
  EXPECT_EQ(CutFields(std::string(288, ' ') + "A").answer, "A");
  EXPECT_EQ(CutFields("   spaced   question").question, "spaced   question");
  std::string longRec = std::string(288, 'q') + std::string(60, 'a') + "XYZ";
  EXPECT_EQ(CutFields(longRec).answer, std::string(60, 'a'));
  EXPECT_EQ(CutFields(longRec).reserved, "X");
}

// Files made with newer Shift_JIS variants hold pairs that code page 932 has
// no character for. Each shows as one replacement character, and takes its
// two bytes: the answer is still bytes 289-348. (Decoding the whole record
// and encoding it again made each such pair one byte, so the answer began one
// byte late and showed the question's last byte.)
TEST(CutFields, UnmappedPairsKeepEveryFieldInItsBytes) {
  for (const std::string& pair : {std::string("\x83\xea"), std::string("\x85\x40")}) {
    std::string q = pair + cp932::Encode("問題の終わり");
    q.resize(287, ' ');
    q += 'Z';  // the question's last byte, right before the answer field
    std::string rec = q + Field("富士山", 60) + " \r\n";
    QuestionFields f = CutFields(rec);
    EXPECT_EQ(f.question, "\uFFFD問題の終わり" + std::string(287 - 14, ' ') + "Z") << pair;
    EXPECT_EQ(f.answer, "富士山");
    EXPECT_EQ(f.reserved, "");
    // Through the table the sign reads, and through the whole loader.
    test::MemEnv env;
    env.files["q.kxd"] = rec + rec;
    test::RecordingBoxes boxes;
    Messages messages(boxes);
    QuestionTable t = LoadQuestions("q.kxd", env, messages);
    ASSERT_EQ(t.recordCount(), 2);
    EXPECT_EQ(t.Fields(1).answer, "富士山");
    EXPECT_EQ(t.Fields(1).question, f.question);
  }
}

// A double-byte character that a damaged file puts across a field boundary
// is cut with it: each field decodes its own bytes only.
TEST(CutFields, APairAcrossTheAnswerBoundaryStaysOutOfTheAnswer) {
  std::string rec = std::string(287, 'q') + "\x82\xa0" + "answer";
  rec.resize(348, ' ');
  QuestionFields f = CutFields(rec);
  EXPECT_EQ(f.question, std::string(287, 'q') + "\uFFFD");
  EXPECT_EQ(f.answer, "\uFFFDanswer");
}

struct LoadCase {
  const char* name;
  std::string bytes;
  int16_t count;
  bool builtin;
};

class LoadFile : public ::testing::TestWithParam<LoadCase> {};

TEST_P(LoadFile, CountsRecordsOrFallsBackSilently) {
  test::ScratchDir dir;
  const std::string path = dir.Write("q.kxd", GetParam().bytes);
  auto before = std::filesystem::last_write_time(dir.path() / "q.kxd");
  test::RecordingBoxes boxes;
  Messages messages(boxes);
  QuestionTable t = LoadQuestions(path, DefaultEnv(), messages);
  EXPECT_EQ(t.recordCount(), GetParam().count);
  EXPECT_EQ(t.builtin(), GetParam().builtin);
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_GE(t.size(), 1u);
  // Untouched: same bytes, same time.
  std::ifstream in(dir.path() / "q.kxd", std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), GetParam().bytes);
  EXPECT_EQ(std::filesystem::last_write_time(dir.path() / "q.kxd"), before);
}

std::string Records(int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += Record(std::to_string(i), "A");
  return out;
}

INSTANTIATE_TEST_SUITE_P(
    Table, LoadFile,
    ::testing::Values(LoadCase{"one_record", Record("Q", "A"), 1, false},
                      LoadCase{"record_without_crlf", Record("Q", "A").substr(0, 349), 0, true},
                      LoadCase{"empty_file", "", 0, true},
                      LoadCase{"three_records", Records(3), 3, false},
                      LoadCase{"unterminated_tail_is_never_chosen", Records(2) + "tail", 2, false},
                      LoadCase{"lone_cr_and_lf_do_not_split", "a\rb\nc\r\nd", 1, false},
                      LoadCase{"blank_lines_are_records", "\r\n\r\n", 2, false},
                      LoadCase{"max_records", Records(32767), 32767, false},
                      LoadCase{"too_many_records", Records(32768), 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LoadQuestions, PiecesKeepFileOrderAndTheirText) {
  test::ScratchDir dir;
  const std::string path =
      dir.Write("q.kxd", Record("富士山の高さは？", "3776m") + Record("二", "2") + "tail");
  test::RecordingBoxes boxes;
  Messages messages(boxes);
  QuestionTable t = LoadQuestions(path, DefaultEnv(), messages);
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(ExtractFields(t.recordText(0)).question, "富士山の高さは？");
  EXPECT_EQ(ExtractFields(t.recordText(0)).answer, "3776m");
  EXPECT_EQ(ExtractFields(t.recordText(1)).answer, "2");
  EXPECT_EQ(t.recordText(2), "tail");
}

// The table keeps of each record what the sign can show, however long the
// record is.
TEST(QuestionTable, KeepsTheFieldBytesOfEachPieceOnly) {
  const std::string rec400 =
      std::string(288, 'q') + std::string(60, 'a') + "R" + std::string(51, 'x');
  QuestionTable t = QuestionTable::FromBytes(rec400 + "\r\n" + "ab\r\n" + std::string(1000, 't'));
  ASSERT_EQ(t.recordCount(), 2);
  EXPECT_EQ(t.rawRecord(0), rec400.substr(0, 349));  // question, answer, reserved byte
  EXPECT_EQ(t.Fields(0).reserved, "R");
  EXPECT_EQ(t.rawRecord(1), "ab");
  EXPECT_EQ(t.rawRecord(2), std::string(349, 't'));
}

TEST(LoadQuestions, EmptyPathIsBuiltinWithoutBox) {
  test::RecordingBoxes boxes;
  Messages messages(boxes);
  QuestionTable t = LoadQuestions("", DefaultEnv(), messages);
  EXPECT_TRUE(t.builtin());
  EXPECT_EQ(t.recordText(0), LoadResString(kStrBuiltinRecord));
  EXPECT_TRUE(boxes.shown.empty());
}

TEST(LoadQuestions, MissingFileOrFolderShowsOneBoxAndCreatesNothing) {
  test::ScratchDir dir;
  for (const std::string leaf : {"missing.kxd", "no-folder/q.kxd"}) {
    test::RecordingBoxes boxes;
    Messages messages(boxes);
    QuestionTable t = LoadQuestions(dir.Name(leaf), DefaultEnv(), messages);
    EXPECT_TRUE(t.builtin());
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].style, BoxStyle::kStopOk);
    EXPECT_EQ(boxes.shown[0].caption, "File読込Error");
    EXPECT_EQ(boxes.shown[0].text, "指定されたFileは存在しません、\r\nFileを指定し直して下さい。");
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(LoadQuestions, AFolderIsAnUnreadableFile) {
  test::ScratchDir dir;
  std::filesystem::create_directory(dir.path() / "sub.kxd");
  test::RecordingBoxes boxes;
  Messages messages(boxes);
  EXPECT_TRUE(LoadQuestions(dir.Name("sub.kxd"), DefaultEnv(), messages).builtin());
  EXPECT_EQ(boxes.shown.size(), 1u);
}

// The box's text is fixed ("does not exist") whatever went wrong; beside it
// the person is told which file and what is wrong with it, a file without
// permission included, and a file that exists is never called missing.
TEST(LoadQuestions, TheBoxComesWithTheFileAndTheReason) {
  test::MemEnv env;
  env.files["locked.kxd"] = std::string(351, ' ');
  env.unreadable.insert("locked.kxd");
  struct Case {
    std::string path, detail;
  };
  const Case cases[] = {{"locked.kxd", "the question file locked.kxd: permission denied"},
                        {"gone.kxd", "the question file gone.kxd: not found"}};
  for (const Case& c : cases) {
    test::RecordingBoxes boxes;
    Messages messages(boxes);
    EXPECT_TRUE(LoadQuestions(c.path, env, messages).builtin()) << c.path;
    EXPECT_EQ(boxes.shown.size(), 1u) << c.path;
    EXPECT_EQ(boxes.details, std::vector<std::string>{c.detail});
  }
  test::ScratchDir dir;
  std::filesystem::create_directory(dir.path() / "sub.kxd");
  test::RecordingBoxes boxes;
  Messages messages(boxes);
  LoadQuestions(dir.Name("sub.kxd"), DefaultEnv(), messages);
  ASSERT_EQ(boxes.details.size(), 1u);
  EXPECT_TRUE(boxes.details[0].starts_with("the question file " + dir.Name("sub.kxd") + ": "))
      << boxes.details[0];
  // Where no box may be shown the reason goes to the same stream as the box's line.
  std::ostringstream err;
  StreamBoxes stream(err);
  Messages streamed(stream);
  LoadQuestions("locked.kxd", env, streamed);
  EXPECT_EQ(err.str(),
            "dovorez: the question file locked.kxd: permission denied\n"
            "dovorez: File読込Error: 指定されたFileは存在しません、 Fileを指定し直して下さい。\n");
}

// Reads through the platform's file system, and counts what was read.
class CountingEnv : public Env {
 public:
  Result<std::string> ReadFile(const std::string& path) override {
    return DefaultEnv().ReadFile(path);
  }
  Result<std::unique_ptr<FileReader>> OpenForReading(const std::string& path) override {
    auto r = DefaultEnv().OpenForReading(path);
    if (!r.ok()) return r.status();
    return std::unique_ptr<FileReader>(std::make_unique<Counted>(*this, std::move(r).value()));
  }
  Result<uint64_t> FileSize(const std::string& path) override {
    return DefaultEnv().FileSize(path);
  }
  bool MatchesFile(const std::string& p) override { return DefaultEnv().MatchesFile(p); }
  Status WriteFileAtomically(const std::string& p, const std::string& d) override {
    return DefaultEnv().WriteFileAtomically(p, d);
  }
  Status CreateFolder(const std::string& p) override { return DefaultEnv().CreateFolder(p); }
  std::optional<std::string> Variable(const std::string& n) override {
    return DefaultEnv().Variable(n);
  }

  uint64_t bytesRead = 0;
  // Called after each read, with the offset just read.
  std::function<void(uint64_t offset)> afterRead;

 private:
  class Counted : public FileReader {
   public:
    Counted(CountingEnv& env, std::unique_ptr<FileReader> r) : env_(env), r_(std::move(r)) {}
    uint64_t size() const override { return r_->size(); }
    Result<size_t> ReadAt(uint64_t offset, char* buf, size_t n) override {
      auto got = r_->ReadAt(offset, buf, n);
      if (got.ok()) env_.bytesRead += got.value();
      if (env_.afterRead) env_.afterRead(offset);
      return got;
    }
    uint64_t NextData(uint64_t offset) override { return r_->NextData(offset); }

   private:
    CountingEnv& env_;
    std::unique_ptr<FileReader> r_;
  };
};

// Long enough that the loader reads it in more than one piece.
std::string ManyRecords() { return Records(4000); }

// Files that change while the loader reads them. Cut short: what was read
// and what is left no longer belong together, so the file is not used.
// Removed: the open file is still whole (as it is on POSIX and on Windows
// with delete sharing), and it is used as it was when opened.
TEST(LoadQuestions, AFileCutShortWhileReadIsAReadFailureAndARemovedOneReadsWhole) {
  test::ScratchDir dir;
  for (bool truncate : {true, false}) {
    const std::string path = dir.Write("q.kxd", ManyRecords());
    CountingEnv env;
    bool changed = false;
    env.afterRead = [&](uint64_t) {
      if (std::exchange(changed, true)) return;
      if (truncate)
        std::filesystem::resize_file(dir.path() / "q.kxd", 100);
      else
        std::filesystem::remove(dir.path() / "q.kxd");
    };
    test::RecordingBoxes boxes;
    Messages messages(boxes);
    QuestionTable t = LoadQuestions(path, env, messages);
    EXPECT_GT(env.bytesRead, 0u);
    if (truncate) {
      EXPECT_TRUE(t.builtin());
      ASSERT_EQ(boxes.shown.size(), 1u);
      EXPECT_EQ(boxes.shown[0].caption, "File読込Error");
    } else {
      EXPECT_EQ(t.recordCount(), 4000);
      EXPECT_TRUE(boxes.shown.empty());
    }
    std::filesystem::remove(dir.path() / "q.kxd");
  }
}

TEST(LoadQuestions, AReadErrorPartWayShowsTheBoxAndTheBuiltinQuestion) {
  test::MemEnv env;
  env.files["q.kxd"] = ManyRecords();
  env.failReadsFrom["q.kxd"] = 351 * 3000;
  test::RecordingBoxes boxes;
  Messages messages(boxes);
  QuestionTable t = LoadQuestions("q.kxd", env, messages);
  EXPECT_TRUE(t.builtin());
  EXPECT_EQ(boxes.shown.size(), 1u);
}

// Holes of a sparse file are zeros, which hold no record end: they are passed
// over unread, and a record's field bytes that fall into one are zeros.
TEST(LoadQuestions, HolesAreNotReadAndReadAsZeros) {
  test::MemEnv env;
  const std::string head = Record("first", "1") + "\r\n" + "cut";  // "cut" runs into the hole
  const std::string tail = Record("last", "2");
  std::string file = head + std::string(10'000'000, '\0') + tail;
  env.files["q.kxd"] = file;
  env.holes["q.kxd"] = {{head.size(), head.size() + 10'000'000}};
  test::RecordingBoxes boxes;
  Messages messages(boxes);
  QuestionTable t = LoadQuestions("q.kxd", env, messages);
  EXPECT_TRUE(boxes.shown.empty());
  ASSERT_EQ(t.recordCount(), 3);
  EXPECT_EQ(t.rawRecord(2), std::string("cut") + std::string(346, '\0'));
  EXPECT_EQ(t.Fields(0).question, "first");
  // The table from the whole bytes is the same.
  QuestionTable whole = QuestionTable::FromBytes(file);
  for (size_t i = 0; i < whole.size(); ++i) EXPECT_EQ(t.rawRecord(i), whole.rawRecord(i)) << i;
  EXPECT_LT(env.bytesRead, 2u * 1024 * 1024);
}

// Record ends that fall across two reads, at every offset near the boundary.
// The pieces of a file computed plainly: split at every CR LF, each piece's
// first 349 bytes (question, answer and reserved byte).
std::vector<std::string> PlainPieces(const std::string& file) {
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t at; (at = file.find("\r\n", start)) != std::string::npos; start = at + 2)
    out.push_back(file.substr(start, std::min<size_t>(at - start, 349)));
  out.push_back(file.substr(start, 349));
  return out;
}

void ExpectPieces(const QuestionTable& t, const std::vector<std::string>& want,
                  const std::string& what) {
  ASSERT_EQ(t.size(), want.size()) << what;
  EXPECT_EQ(t.recordCount(), static_cast<int>(want.size()) - 1) << what;
  for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(t.rawRecord(i), want[i]) << what << " " << i;
  EXPECT_EQ(t.rawRecord(want.size()), "") << what;  // past the last element: nothing
  EXPECT_EQ(t.recordText(want.size() + 7), "") << what;
}

// Records shorter than 351 bytes, blank ones, longer ones, a CR or an LF on
// its own, and a long last piece, read whole and in pieces of many sizes:
// each element holds its piece's first 349 bytes and never its CR LF.
TEST(QuestionTable, EveryPieceHoldsItsFirstFieldBytesWithoutItsCrLf) {
  const std::string longPiece(500, 'L');
  const std::string files[] = {
      "a\r\nbc\r\n\r\ndef",
      "q\r\n" + longPiece + "\r\nx\ry\nz\r\n" + longPiece,
      Record("a", "b") + "ab\r\n" + std::string(349, 'e') + "\r\n" + std::string(350, 'f') + "\r\n",
  };
  test::MemEnv env;
  for (const std::string& file : files) {
    const std::vector<std::string> want = PlainPieces(file);
    ExpectPieces(QuestionTable::FromBytes(file), want, "whole");
    env.files["q.kxd"] = file;
    for (size_t readSize : {1, 2, 3, 7, 64, 349, 350, 351, 352, 1 << 20}) {
      auto reader = env.OpenForReading("q.kxd");
      ASSERT_TRUE(reader.ok());
      Result<QuestionTable> t = QuestionTable::FromReader(*reader.value(), readSize);
      ASSERT_TRUE(t.ok());
      ExpectPieces(t.value(), want, "in pieces of " + std::to_string(readSize));
    }
  }
}

// A hole (a run of zeros the file system does not store) inside a record's
// fields reads as zeros in its place, with the record's later bytes after them.
TEST(LoadQuestions, AHoleInsideARecordReadsAsZerosInPlace) {
  test::MemEnv env;
  const std::string file =
      "ab" + std::string(100, '\0') + "cd\r\n" + "ef" + std::string(500, '\0') + "\r\n";
  env.files["q.kxd"] = file;
  env.holes["q.kxd"] = {{2, 102}, {108, 608}};
  const std::vector<std::string> want = {"ab" + std::string(100, '\0') + "cd",
                                         "ef" + std::string(347, '\0'), ""};
  // Small reads, so that reads start inside the holes and pass over them.
  for (size_t readSize : {1, 2, 3, 64, 1 << 20}) {
    auto reader = env.OpenForReading("q.kxd");
    ASSERT_TRUE(reader.ok());
    Result<QuestionTable> t = QuestionTable::FromReader(*reader.value(), readSize);
    ASSERT_TRUE(t.ok());
    ExpectPieces(t.value(), want, "holes, reads of " + std::to_string(readSize));
  }
  // A hole inside a record that starts past the first 349 bytes of the file,
  // after a record longer than the field.
  const std::string later =
      std::string(400, 'x') + "\r\n" + "gh" + std::string(50, '\0') + "ij\r\n";
  env.files["later.kxd"] = later;
  env.holes["later.kxd"] = {{404, 454}};
  for (size_t readSize : {1, 7, 1 << 20}) {
    auto reader = env.OpenForReading("later.kxd");
    ASSERT_TRUE(reader.ok());
    Result<QuestionTable> t = QuestionTable::FromReader(*reader.value(), readSize);
    ASSERT_TRUE(t.ok());
    ExpectPieces(t.value(), {std::string(349, 'x'), "gh" + std::string(50, '\0') + "ij", ""},
                 "a later hole, reads of " + std::to_string(readSize));
  }
}

TEST(QuestionTable, ReadsInPiecesGiveTheTableOfTheWholeBytes) {
  const std::string file = Record("a", "b") + "x\r" + "\r\n\r" + Record("c", "d") + "\r";
  const QuestionTable whole = QuestionTable::FromBytes(file);
  test::MemEnv env;
  env.files["q.kxd"] = file;
  for (size_t readSize = 1; readSize <= 400; ++readSize) {
    auto reader = env.OpenForReading("q.kxd");
    ASSERT_TRUE(reader.ok());
    Result<QuestionTable> t = QuestionTable::FromReader(*reader.value(), readSize);
    ASSERT_TRUE(t.ok());
    ASSERT_EQ(t.value().recordCount(), whole.recordCount()) << readSize;
    for (size_t i = 0; i < whole.size(); ++i)
      ASSERT_EQ(t.value().rawRecord(i), whole.rawRecord(i)) << readSize << " " << i;
  }
  EXPECT_EQ(whole.recordCount(), 3);
}

#ifndef _WIN32
// What a person can name as the question file and that is not a plain file.
// Each is a file that cannot be read: the box, then the built-in question, at
// once. (A pipe nobody writes to used to block before any window showed;
// /dev/zero used to grow memory until the saver died.)
TEST(LoadQuestions, FilesThatAreNotPlainFilesShowTheBoxAndTheBuiltinQuestion) {
  test::ScratchDir dir;
  const std::string fifo = dir.Name("fifo.kxd");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string sock = dir.Name("sock.kxd");
  int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  ASSERT_LT(sock.size(), sizeof addr.sun_path);
  std::copy(sock.begin(), sock.end(), addr.sun_path);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  std::filesystem::create_directory(dir.path() / "folder.kxd");
  std::filesystem::create_symlink(dir.path() / "nothing.kxd", dir.path() / "dangling.kxd");
  std::filesystem::create_symlink(fifo, dir.path() / "to-fifo.kxd");
  std::filesystem::create_symlink("/dev/zero", dir.path() / "to-zero.kxd");
  const std::string vanished = dir.Write("vanished.kxd", Record("Q", "A"));
  std::filesystem::remove(vanished);

  for (const std::string& path :
       {fifo, std::string("/dev/zero"), std::string("/dev/null"), std::string("/dev/tty"), sock,
        dir.Name("folder.kxd"), dir.Name("dangling.kxd"), dir.Name("to-fifo.kxd"),
        dir.Name("to-zero.kxd"), vanished}) {
    test::RecordingBoxes boxes;
    Messages messages(boxes);
    const auto t0 = std::chrono::steady_clock::now();
    QuestionTable t = LoadQuestions(path, DefaultEnv(), messages);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(2)) << path;
    EXPECT_TRUE(t.builtin()) << path;
    EXPECT_EQ(t.recordText(0), LoadResString(kStrBuiltinRecord));
    ASSERT_EQ(boxes.shown.size(), 1u) << path;
    EXPECT_EQ(boxes.shown[0].style, BoxStyle::kStopOk);
    EXPECT_EQ(boxes.shown[0].text, "指定されたFileは存在しません、\r\nFileを指定し直して下さい。");
  }
  ::close(fd);
  // Nothing was created or left behind by the loader.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "nothing.kxd"));
  EXPECT_FALSE(std::filesystem::exists(vanished));
}

// A 3 GB file, sparse, with records at both ends: counted in a moment and
// with a few megabytes, because the holes are never read.
TEST(LoadQuestions, AHugeSparseFileIsCountedWithoutReadingItsHoles) {
  test::ScratchDir dir;
  const std::string path = dir.Name("huge.kxd");
  const uint64_t size = 3ull << 30;
  {
    std::ofstream(path, std::ios::binary) << Records(3);
    std::filesystem::resize_file(path, size - 2 * 351);
    std::ofstream out(path, std::ios::binary | std::ios::app);
    out << Record("end", "1") << Record("end", "2");
  }
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  ASSERT_EQ(static_cast<uint64_t>(st.st_size), size);
  // A file system that keeps no holes, or cannot say where they are, makes
  // this a 3 GB read: nothing to learn about the loader there.
  {
    int fd = ::open(path.c_str(), O_RDONLY);
    off_t data = ::lseek(fd, 351 * 3 + 4096, SEEK_DATA);
    ::close(fd);
    if (static_cast<uint64_t>(st.st_blocks) * 512 > (64u << 20) || data < (1 << 30))
      GTEST_SKIP() << "the scratch folder's file system reports no holes";
  }
  CountingEnv env;
  test::RecordingBoxes boxes;
  Messages messages(boxes);
  const auto t0 = std::chrono::steady_clock::now();
  QuestionTable t = LoadQuestions(path, env, messages);
  const auto took = std::chrono::steady_clock::now() - t0;
  EXPECT_TRUE(boxes.shown.empty());
  ASSERT_EQ(t.recordCount(), 5);
  EXPECT_EQ(t.Fields(4).answer, "2");
  EXPECT_LT(env.bytesRead, 8u << 20);
  EXPECT_LT(took, std::chrono::seconds(1));
}
#endif

#ifdef _WIN32
// What a person can name as the question file on Windows and that is not a
// disk file: devices and a pipe that is waiting for a client.
TEST(LoadQuestions, DevicesAndPipesShowTheBoxAndTheBuiltinQuestion) {
  const std::string pipe = "\\\\.\\pipe\\dovorez-loader-test";
  HANDLE server =
      CreateNamedPipeA(pipe.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE, 1, 4096, 4096, 0, nullptr);
  ASSERT_NE(server, INVALID_HANDLE_VALUE);
  for (const std::string& path :
       {std::string("NUL"), std::string("CON"), std::string("COM1"), pipe}) {
    test::RecordingBoxes boxes;
    Messages messages(boxes);
    const auto t0 = std::chrono::steady_clock::now();
    QuestionTable t = LoadQuestions(path, DefaultEnv(), messages);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(2)) << path;
    EXPECT_TRUE(t.builtin()) << path;
    EXPECT_EQ(boxes.shown.size(), 1u) << path;
  }
  CloseHandle(server);
}
#endif

TEST(QuestionTable, JudgeBytesExplainsFallback) {
  size_t n = 0;
  EXPECT_EQ(JudgeBytes(Records(2), &n), FileVerdict::kUsable);
  EXPECT_EQ(n, 2u);
  EXPECT_EQ(JudgeBytes("no separator"), FileVerdict::kNoRecords);
  EXPECT_EQ(JudgeBytes(std::string(702, '\0')), FileVerdict::kNoRecords);
  std::string many;
  for (int i = 0; i < 32768; ++i) many += "\r\n";
  EXPECT_EQ(JudgeBytes(many, &n), FileVerdict::kTooManyRecords);
  EXPECT_EQ(n, 32768u);
}

}  // namespace
}  // namespace dovorez
