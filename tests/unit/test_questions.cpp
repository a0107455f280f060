// The question loader against real files: what is chosen from, when the
// built-in record stands in, which failures show a box, and that the file
// system is never changed.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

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

TEST(ExtractFields, ShortLongAndBlankRecords) {
  EXPECT_EQ(ExtractFields(std::string(200, 'q')).question, std::string(200, 'q'));
  EXPECT_EQ(ExtractFields(std::string(200, 'q')).answer, "");
  EXPECT_EQ(ExtractFields(std::string(288, ' ') + "A").question, "");
  EXPECT_EQ(ExtractFields(std::string(288, ' ') + "A").answer, "A");
  EXPECT_EQ(ExtractFields("   spaced   question").question, "spaced   question");
  std::string longRec = std::string(288, 'q') + std::string(60, 'a') + "XYZ";
  EXPECT_EQ(ExtractFields(longRec).answer, std::string(60, 'a'));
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
  EXPECT_EQ(t.intQueCount(), GetParam().count);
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
  EXPECT_EQ(ExtractFields(t.strQue(0)).question, "富士山の高さは？");
  EXPECT_EQ(ExtractFields(t.strQue(0)).answer, "3776m");
  EXPECT_EQ(ExtractFields(t.strQue(1)).answer, "2");
  EXPECT_EQ(t.strQue(2), "tail");
}

TEST(LoadQuestions, EmptyPathIsBuiltinWithoutBox) {
  test::RecordingBoxes boxes;
  Messages messages(boxes);
  QuestionTable t = LoadQuestions("", DefaultEnv(), messages);
  EXPECT_TRUE(t.builtin());
  EXPECT_EQ(t.strQue(0), LoadResString(kStrBuiltinRecord));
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
