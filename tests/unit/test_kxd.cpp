// dovorez-kxd's checks and conversions.
#include <gtest/gtest.h>

#include "questions/cp932.h"
#include "questions/questions.h"
#include "tools/kxd/kxd.h"

namespace dovorez {
namespace {

std::string Rec(const std::string& q, const std::string& a) {
  std::string qb = cp932::Encode(q), ab = cp932::Encode(a);
  qb.resize(288, ' ');
  ab.resize(60, ' ');
  return qb + ab + " \r\n";
}

TEST(KxdCheck, SaysWhetherTheSaverUsesTheFileAndWhy) {
  struct Case {
    Result<std::string> contents;
    bool uses;
    std::vector<std::string> says;
  };
  std::string many;
  for (int i = 0; i < 32768; ++i) many += "\r\n";
  const Case cases[] = {
      {Rec("Q", "A") + Rec("Q2", "A2"), true, {"chooses from 2 records"}},
      {Rec("Q", "A") + "x", true, {"not a positive whole multiple"}},
      {std::string(351, ' '), false, {"no record ends in CR LF", "built-in question"}},
      {std::string(), false, {"the file is empty", "not a positive whole multiple"}},
      {many, false, {"32768 records", "32,767"}},
      {Status::Error("q.kxd: No such file or directory"),
       false,
       {"cannot be read", "File読込Error"}},
  };
  for (const Case& c : cases) {
    kxd::Report r = kxd::Check("q.kxd", c.contents);
    EXPECT_EQ(r.saverUsesFile, c.uses);
    std::string all;
    for (const auto& l : r.lines) all += l + "\n";
    for (const auto& s : c.says) EXPECT_NE(all.find(s), std::string::npos) << all;
  }
}

TEST(KxdDump, FieldsAsTheSaverShowsThemEscaped) {
  std::string out;
  kxd::Report r = kxd::Dump("q.kxd", Rec("  タブ\tと\\記号  ", "答え") + Rec("二", ""), out);
  EXPECT_TRUE(r.saverUsesFile);
  EXPECT_EQ(out, "0\tタブ\\tと\\\\記号\t答え\n1\t二\t\n");
  out.clear();
  r = kxd::Dump("q.kxd", std::string("no records"), out);
  EXPECT_FALSE(r.saverUsesFile);
  EXPECT_EQ(out.rfind("0\t全国には一級河川が", 0), 0u);
  EXPECT_NE(out.find("\t荒川\n"), std::string::npos);
}

TEST(KxdPack, TsvToRecordsAndBackToTheSameBytes) {
  const std::string tsv =
      "富士山の高さは？\t3776m\nｶﾀｶﾅ と ASCII\tOK\n\n\"quoted\ttab\"\t\"say \"\"hi\"\"\"\n";
  kxd::PackResult p = kxd::Pack("q.tsv", tsv, {});
  ASSERT_TRUE(p.errors.empty());
  EXPECT_EQ(p.records, 3u);
  EXPECT_EQ(p.kxd.size(), 3 * 351u);
  EXPECT_EQ(p.kxd.substr(0, 351), Rec("富士山の高さは？", "3776m"));
  EXPECT_EQ(ExtractFields(QuestionTable::FromBytes(p.kxd).strQue(2)).answer, "say \"hi\"");
  std::vector<std::string> warnings;
  std::string back = kxd::Unpack(p.kxd, warnings);
  EXPECT_TRUE(warnings.empty());
  EXPECT_EQ(kxd::Pack("back.tsv", back, {}).kxd, p.kxd);
}

TEST(KxdPack, LimitsAreBytesAndDoubleByteCharactersAreNeverCut) {
  const std::string q288(144, '\0');
  std::string full144, full145;
  for (int i = 0; i < 144; ++i) full144 += "問";
  full145 = full144 + "題";
  std::string ans30, ans31;
  for (int i = 0; i < 30; ++i) ans30 += "答";
  ans31 = ans30 + "え";
  const std::string tsv = full144 + "\t" + ans30 + "\n" + full145 + "\tA\n" + "Q\t" + ans31 + "\n" +
                          std::string(288, 'x') + "\t" + std::string(60, 'y') + "\n" +
                          std::string(289, 'x') + "\ta\n";
  kxd::PackResult p = kxd::Pack("q.tsv", tsv, {});
  EXPECT_EQ(p.records, 2u);
  ASSERT_EQ(p.errors.size(), 3u);
  EXPECT_NE(p.errors[0].find("line 2: the question is 290 bytes"), std::string::npos)
      << p.errors[0];
  EXPECT_NE(p.errors[1].find("line 3: the answer is 62 bytes"), std::string::npos) << p.errors[1];
  EXPECT_NE(p.errors[2].find("line 5:"), std::string::npos);
  EXPECT_EQ(ExtractFields(QuestionTable::FromBytes(p.kxd).strQue(0)).question, full144);
}

TEST(KxdPack, ReportsUnencodableCharactersAndLineBreaksAndStrictWritesNothing) {
  const std::string tsv = "caf\u00e9\tA\n\"two\nlines\"\tB\nok\tC\n";
  kxd::PackResult p = kxd::Pack("q.tsv", tsv, {});
  EXPECT_EQ(p.records, 1u);
  ASSERT_EQ(p.errors.size(), 2u);
  EXPECT_NE(p.errors[0].find("line 1: \"\u00e9\" has no code page 932"), std::string::npos)
      << p.errors[0];
  EXPECT_NE(p.errors[1].find("line 2: a field holds a line break"), std::string::npos)
      << p.errors[1];
  kxd::PackOptions strict;
  strict.strict = true;
  EXPECT_TRUE(kxd::Pack("q.tsv", tsv, strict).kxd.empty());
}

TEST(KxdPack, ReadsCodePage932AndUtf8WithBom) {
  const std::string sjis = cp932::Encode("日本の首都は？\t東京\n");
  kxd::PackResult a = kxd::Pack("q.txt", sjis, {});
  EXPECT_EQ(a.encoding, "code page 932");
  kxd::PackResult b = kxd::Pack("q.txt", "\xEF\xBB\xBF日本の首都は？\t東京\r\n", {});
  EXPECT_EQ(b.encoding, "UTF-8 with BOM");
  EXPECT_EQ(a.kxd, Rec("日本の首都は？", "東京"));
  EXPECT_EQ(b.kxd, a.kxd);
}

TEST(KxdPack, AnkiPlainTextExportWithHeadersHtmlAndColumns) {
  const std::string anki =
      "#separator:tab\n#html:true\n#notetype column:1\n"
      "Basic\t<b>日本一</b>の山は？<br>（標高も）\t富士山&amp;3776m\n"
      "Basic\t\"改行<br/>入り\"\t\"答\"\"え\"\"\"\n";
  kxd::PackOptions o;
  o.questionColumn = 2;
  o.answerColumn = 3;
  kxd::PackResult p = kxd::Pack("anki.txt", anki, o);
  ASSERT_TRUE(p.errors.empty()) << p.errors[0];
  auto t = QuestionTable::FromBytes(p.kxd);
  EXPECT_EQ(ExtractFields(t.strQue(0)).question, "日本一の山は？ （標高も）");
  EXPECT_EQ(ExtractFields(t.strQue(0)).answer, "富士山&3776m");
  EXPECT_EQ(ExtractFields(t.strQue(1)).question, "改行 入り");
  EXPECT_EQ(ExtractFields(t.strQue(1)).answer, "答\"え\"");
}

TEST(KxdPack, RowsWithNeitherQuestionNorAnswerAreReported) {
  kxd::PackOptions o;
  o.questionColumn = 2;
  o.answerColumn = 3;
  kxd::PackResult p = kxd::Pack("q.tsv", "only one column\nq\tQ\tA\nx\t\"\t\t\"\t \n", o);
  EXPECT_EQ(p.records, 1u);
  ASSERT_EQ(p.errors.size(), 2u);
  EXPECT_NE(p.errors[0].find("line 1: the question and the answer are both empty"),
            std::string::npos);
  EXPECT_NE(p.errors[1].find("line 3: the question and the answer are both empty"),
            std::string::npos);
}

TEST(KxdPack, CsvByNameOrHeader) {
  kxd::PackResult p = kxd::Pack("q.csv", "\"Q, with comma\",A\nQ2,\"A2\"\n", {});
  ASSERT_EQ(p.records, 2u);
  EXPECT_EQ(ExtractFields(QuestionTable::FromBytes(p.kxd).strQue(0)).question, "Q, with comma");
  p = kxd::Pack("q.txt", "#separator:comma\nQ,A\n", {});
  EXPECT_EQ(p.kxd, Rec("Q", "A"));
  EXPECT_EQ(p.errors.size(), 0u);
}

}  // namespace
}  // namespace dovorez
