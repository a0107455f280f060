// dovorez-kxd's checks and conversions.
#include <gtest/gtest.h>

#include <filesystem>

#include "questions/cp932.h"
#include "questions/questions.h"
#include "support/test_support.h"
#include "tools/kxd/deck_import.h"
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
  // The built-in question is one record, shown once.
  const QuestionFields builtin = QuestionTable::Builtin().Fields(0);
  EXPECT_EQ(out, "0\t" + kxd::EscapeField(builtin.question) + "\t" +
                     kxd::EscapeField(builtin.answer) + "\n");
}

// Control characters in a record (ESC would recolour the terminal, NUL and
// the like would vanish) are dumped as escapes; text of every other kind
// as it is.
TEST(KxdDump, ControlCharactersAreEscaped) {
  std::string out;
  kxd::Dump("q.kxd",
            Rec("a\x1B[31mb\x01",
                "c\x7F"
                "dｶﾅ"),
            out);
  EXPECT_EQ(out, "0\ta\\x1B[31mb\\x01\tc\\x7Fdｶﾅ\n");
  // unpack writes them as references and says that pack will not take them back.
  const kxd::UnpackResult u = kxd::Unpack(Rec("a\x1B[31m", "b"));
  EXPECT_EQ(u.tsv.find('\x1B'), std::string::npos);
  EXPECT_NE(u.tsv.find("a&#27;&#91;31m\tb\n"), std::string::npos) << u.tsv;
  ASSERT_EQ(u.problems.size(), 1u);
  EXPECT_EQ(u.problems[0],
            "record 0: holds the control character U+001B, which the saver draws as a block; pack "
            "leaves such a record out");
  EXPECT_EQ(kxd::EscapeField(std::string("\0\x1F\xC2\x80\xC2\xA0é", 8)),
            "\\x00\\x1F\\u0080\xC2\xA0é");
}

// dump reads the file once to judge it and again as the saver reads it: a
// file that fails on the second read is reported as the saver would see it,
// with the built-in question dumped, never as a file the saver uses.
TEST(KxdDump, AFileThatFailsWhenReadAgainIsReported) {
  test::MemEnv env;
  env.files["q.kxd"] = Rec("Q", "A") + Rec("Q2", "A2");
  std::string out;
  kxd::Report r = kxd::DumpFile(env, "q.kxd", out);
  EXPECT_TRUE(r.saverUsesFile);
  EXPECT_EQ(out, "0\tQ\tA\n1\tQ2\tA2\n");
  // A file the saver does not use: the built-in question, as the saver shows.
  env.files["none.kxd"] = "no records";
  out.clear();
  EXPECT_FALSE(kxd::DumpFile(env, "none.kxd", out).saverUsesFile);
  EXPECT_EQ(out.rfind("0\t全国には一級河川が", 0), 0u);
  env.afterRead = [&](const std::string& path, uint64_t) { env.failReadsFrom[path] = 0; };
  out.clear();
  r = kxd::DumpFile(env, "q.kxd", out);
  EXPECT_FALSE(r.saverUsesFile);
  ASSERT_FALSE(r.lines.empty());
  EXPECT_NE(r.lines.back().find("File読込Error"), std::string::npos) << r.lines.back();
  const QuestionFields builtin = QuestionTable::Builtin().Fields(0);
  EXPECT_EQ(out, "0\t" + kxd::EscapeField(builtin.question) + "\t" +
                     kxd::EscapeField(builtin.answer) + "\n");
}

// A file read in pieces counts the records that its bytes held whole count:
// CR LF at the very start, split between two pieces, or after a hole.
TEST(KxdCheck, AFileInPiecesCountsAsItsBytes) {
  std::string split(1 << 20, 'x');
  split[(1 << 20) - 1] = '\r';
  split += "\nQ\r\n";
  struct Row {
    std::string bytes;
    std::vector<std::pair<uint64_t, uint64_t>> holes;
  };
  const Row rows[] = {{"\r\n", {}},
                      {"\r\n\r\n", {}},
                      {"\r\r\n\n", {}},
                      {Rec("Q", "A") + "\r", {}},
                      {split, {}},
                      {Rec("Q", "A") + std::string(4096, '\0') + "\r\n", {{351, 351 + 4096}}},
                      {Rec("Q", "A") + "\r" + std::string(4096, '\0') + "\n", {{352, 352 + 4096}}},
                      {"", {}}};
  for (const Row& r : rows) {
    test::MemEnv env;
    env.files["q.kxd"] = r.bytes;
    env.holes["q.kxd"] = r.holes;
    Result<kxd::FileScan> scan = kxd::ScanFile(env, "q.kxd");
    ASSERT_TRUE(scan.ok()) << scan.status().message();
    EXPECT_EQ(scan.value().records, kxd::ScanBytes(r.bytes).records) << r.bytes.size();
    EXPECT_EQ(scan.value().size, r.bytes.size());
  }
}

TEST(KxdPack, TsvToRecordsAndBackToTheSameBytes) {
  const std::string tsv =
      "富士山の高さは？\t3776m\nｶﾀｶﾅ と ASCII\tOK\n\n\"quoted\ttab\"\t\"say \"\"hi\"\"\"\n"
      "lone\rCR\tA\n";
  kxd::PackResult p = kxd::Pack("q.tsv", tsv, {});
  ASSERT_TRUE(p.errors.empty());
  EXPECT_EQ(p.records, 4u);
  EXPECT_EQ(p.kxd.size(), 4 * 351u);
  EXPECT_EQ(p.kxd.substr(0, 351), Rec("富士山の高さは？", "3776m"));
  EXPECT_EQ(ExtractFields(QuestionTable::FromBytes(p.kxd).recordText(2)).answer, "say \"hi\"");
  EXPECT_EQ(p.kxd.substr(3 * 351), Rec("lone\rCR", "A"));  // a lone CR is text
  kxd::UnpackResult back = kxd::Unpack(p.kxd);
  EXPECT_TRUE(back.problems.empty());
  EXPECT_EQ(kxd::Pack("back.tsv", back.tsv, {}).kxd, p.kxd);
}

// Rows as a spreadsheet or an editor leaves them: the last one may lack its
// line break; a quoted field's line breaks count for the rows after it; a
// first row of exactly 1 MiB is still a row.
TEST(KxdPack, LastRowsLineNumbersAndTheFirstRowsLength) {
  kxd::PackOptions o;
  o.header = kxd::HeaderRow::kNo;
  EXPECT_EQ(kxd::Pack("q.tsv", "Q\tA", o).kxd, Rec("Q", "A"));
  EXPECT_EQ(kxd::Pack("q.tsv", "Q\tA\nQ2\tA2", o).kxd, Rec("Q", "A") + Rec("Q2", "A2"));
  kxd::PackResult p = kxd::Pack("q.tsv", "\"a\nb\nc\"\tA\n" + std::string(300, 'x') + "\tA\n", o);
  ASSERT_EQ(p.errors.size(), 1u);
  EXPECT_EQ(p.errors[0].rfind("line 4: ", 0), 0u) << p.errors[0];
  const std::string first = std::string((size_t{1} << 20) - 1, 'x') + "\ta\n";
  p = kxd::Pack("q.tsv", first, o);
  ASSERT_EQ(p.errors.size(), 1u);
  EXPECT_EQ(p.errors[0],
            "line 1: the question is 1048575 bytes in Shift_JIS, more than 288; "
            "record left out");
}

// Corners of Anki's exports: a header column that names no number is no
// column; an answer's line break is counted like a question's; character
// references that would put CR LF inside a record leave it out.
TEST(KxdPack, AnkiHeaderColumnsAnswersLineBreaksAndCrLfInside) {
  kxd::PackResult p = kxd::Pack("q.txt", "#separator:tab\n#tags column:x\nQ\tA\ttag\n", {});
  EXPECT_EQ(p.kxd, Rec("Q", "A"));
  p = kxd::Pack("q.txt", "#separator:tab\nQ\t\"A\nB\"\n", {});
  EXPECT_EQ(p.kxd, Rec("Q", "A B"));
  EXPECT_EQ(p.warnings,
            std::vector<std::string>{
                "1 field held line breaks; each became a space (a record is one line)"});
  p = kxd::Pack("q.txt", "#separator:tab\n#html:true\n" + std::string(287, 'x') + "&#13;\t&#10;A\n",
                {});
  EXPECT_EQ(p.records, 0u);
  ASSERT_EQ(p.errors.size(), 1u);
  EXPECT_EQ(p.errors[0],
            "line 3: the question ends in CR and the answer begins with LF, which would split the "
            "record; record left out");
}

// What is asked for and not there is said at once, naming what is there: a
// field not among a header row's names, a deck no note is in (notes without
// a deck are not a deck).
TEST(KxdPack, AFieldOrDeckThatIsNotThereIsNamed) {
  kxd::PackOptions o;
  o.questionField = "質問";
  kxd::PackResult p = kxd::Pack("s.tsv", "問題\t答え\nQ\tA\n", o);
  EXPECT_EQ(p.fatal.message(), "s.tsv: no field is named \"質問\" (the fields are: 問題, 答え)");
  o = {};
  o.deck = "X";
  p = kxd::Pack("q.txt", "#separator:tab\n#deck column:3\nQ\tA\tD1\nQ2\tA2\n", o);
  EXPECT_EQ(p.fatal.message(), "q.txt: no note is in the deck \"X\" (the decks are: D1)");
  EXPECT_EQ(p.records, 0u);
}

// An answer that is only a character reference to a tab is blank as written,
// not emptied by removing markup.
TEST(KxdPack, AReferenceToATabIsBlankAsWritten) {
  kxd::PackResult p = kxd::Pack("q.txt", "#separator:tab\n#html:true\nQ\t&#9;\n", {});
  EXPECT_EQ(p.records, 0u);
  ASSERT_EQ(p.errors.size(), 1u);
  EXPECT_EQ(p.errors[0], "line 3: the answer is empty; record left out");
}

// A column named with digits is found by its name up to five digits (a
// number of that size is a field number), and by its name from six on.
TEST(KxdPack, FieldsNamedWithDigits) {
  kxd::PackOptions o;
  o.header = kxd::HeaderRow::kYes;
  o.questionField = "202612";
  o.answerField = "2";
  kxd::PackResult p = kxd::Pack("q.tsv", "x\t202612\nA\tQ\n", o);
  EXPECT_EQ(p.kxd, Rec("Q", "Q")) << (p.errors.empty() ? "" : p.errors[0]);
}

// Read as UTF-8 only when every byte is well-formed UTF-8 (overlong forms,
// surrogates and code points past U+10FFFF are not), else as code page 932.
TEST(KxdPack, Utf8OnlyWhenWellFormed) {
  struct Row {
    const char* bytes;
    bool utf8;
  };
  const Row rows[] = {
      {"\xC3\xA9", true},
      {"\xC3\xA9\xC3\xC0", false},
      {"\xC3\xC0", false},
      {"\x80", false},
      {"\x7F", true},
      {"\xC2\x80", true},
      {"\xC1\xBF", false},
      {"\xDF\xBF", true},
      {"\xE0\x9F\x80", false},
      {"\xE0\xA0\x80", true},
      {"\xED\x9F\xBF", true},
      {"\xED\xA0\x80", false},
      {"\xEF\xBF\xBF", true},
      {"\xF0\x8F\xBF\xBF", false},
      {"\xF0\x90\x80\x80", true},
      {"\xF4\x8F\xBF\xBF", true},
      {"\xF4\x90\x80\x80", false},
      {"\xF5\x80\x80\x80", false},
      {"\xE3\x81", false},
      {"\xE3\x81\x82", true},
  };
  // Read as UTF-8, a line that is not well-formed is left out and named.
  kxd::PackOptions asUtf8;
  asUtf8.encoding = "utf-8";
  for (const Row& r : rows) {
    kxd::PackResult p = kxd::Pack("q.tsv", std::string("Q") + r.bytes + "\tA\n", asUtf8);
    const bool named =
        !p.errors.empty() && p.errors[0].starts_with("line 1: the line is not UTF-8");
    EXPECT_EQ(named, !r.utf8) << testing::PrintToString(r.bytes);
  }
}

// Tables that are damaged but would pack as if fine are refused, or the
// record or line is named.
TEST(KxdPack, DamagedTablesAreRefusedOrNamedByLine) {
  struct Case {
    const char* name;
    std::string text;
    std::string fatal;    // part of the refusal; empty: packed
    std::string problem;  // part of the first error or warning, when packed
  };
  std::string utf16le, utf16be;
  for (char16_t c : std::u16string(u"問題\t答え\nQ\tA\n")) {
    utf16le += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
    utf16be += {static_cast<char>(c >> 8), static_cast<char>(c & 0xFF)};
  }
  const Case cases[] = {
      {"q.tsv", "Q1\tA1\n\"Q2\tA2\nQ3\tA3\nQ4\tA4\n",
       "q.tsv: line 2: a quote (\") opens a field that never closes", ""},
      {"q.csv", "Q1,A1\n\"Q2,A2\nQ3,A3\"\nQ4,A4\n", "",
       "line 2: a quoted field runs over several lines and holds the separator"},
      {"q.txt", "質問1;答え1\n質問2;答え2\n",
       "no line has a second column, so every answer would be empty", ""},
      {"q.txt", "質問1;答え1\n質問2;答え2\n", "(a semicolon-separated export?)", ""},
      {"q.csv", "質問1\t答え1\n", "the lines hold tabs (--tsv reads them as columns)", ""},
      {"q.tsv", std::string("Q\0x\tA\nok\tB\n", 11), "",
       "line 1: the question holds the control character U+0000"},
      {"q.tsv", "Q\tA\x1B[31m\nok\tB\n", "",
       "line 1: the answer holds the control character U+001B"},
      {"q.tsv", "Q\t\xC2\x85\nok\tB\n", "",
       "line 1: the answer holds the control character U+0085"},
      {"q.txt", utf16le, "UTF-16 text (Excel's \"Unicode text\"), without a byte-order mark", ""},
      {"q.txt", utf16be, "without a byte-order mark", ""},
  };
  for (const Case& c : cases) {
    const kxd::PackResult p = kxd::Pack(c.name, c.text, {});
    EXPECT_NE(p.fatal.message().find(c.fatal), std::string::npos)
        << testing::PrintToString(c.text) << ": " << p.fatal.message();
    if (!c.fatal.empty()) continue;
    std::vector<std::string> said = p.errors;
    said.insert(said.end(), p.warnings.begin(), p.warnings.end());
    ASSERT_FALSE(said.empty()) << testing::PrintToString(c.text);
    EXPECT_TRUE(std::any_of(said.begin(), said.end(), [&](const std::string& m) {
      return m.starts_with(c.problem);
    })) << said[0];
  }
  // A second column given by its number is not refused as a whole, but each
  // row's empty answer is left out and said; a TAB inside a field stays text.
  kxd::PackOptions columns;
  columns.questionColumn = 1;
  columns.answerColumn = 2;
  const kxd::PackResult oneColumn = kxd::Pack("q.txt", "質問1;答え1\n", columns);
  EXPECT_TRUE(oneColumn.fatal.ok());
  EXPECT_EQ(oneColumn.records, 0u);
  ASSERT_EQ(oneColumn.errors.size(), 1u);
  EXPECT_EQ(oneColumn.errors[0], "line 1: the answer is empty; record left out");
  EXPECT_EQ(kxd::Pack("q.csv", "\"a\tb\",c\n", {}).kxd, Rec("a\tb", "c"));
}

// The encoding: said when it is not plain UTF-8, and why; text that is valid
// in both (short Shift_JIS of half-width katakana) read as Shift_JIS, as
// UTF-8 it would be Greek or the like; a UTF-8 file with a stray byte
// refused with its line; --encoding decides, and each line that does not
// decode is left out by name.
TEST(KxdPack, EncodingIsSaidAndAStrayByteIsNamed) {
  struct Case {
    std::string text, encoding;  // option
    std::string read;            // result.encoding; empty: refused
    std::string says;            // part of the refusal, first notice or first error
  };
  const std::string katakana = cp932::Encode("ﾊｲ\tﾏｼ\n");  // CA B2 09 CF BC 0A: "ʲ" "ϼ" in UTF-8
  const std::string stray = "日本\t東京\n富士\xFF山\t山\n";
  const std::string sjis = cp932::Encode("日本\t東京\n");
  const Case cases[] = {
      {katakana, "", "code page 932", "it is valid UTF-8 too, but as UTF-8 it holds no Japanese"},
      {katakana, "utf-8", "UTF-8, as --encoding says", "line 1: \"ʲ\" has no code page 932"},
      {"caf\xC3\xA9\tB\n", "", "UTF-8",
       "read as UTF-8, where line 1 holds \"é\"; the text is valid Shift_JIS too"},
      // ﾅｲ in Shift_JIS is "Ų" in UTF-8: read as UTF-8, but the choice is said.
      {cp932::Encode("ﾅｲ\tﾅｲ\n"), "", "UTF-8", "read as UTF-8, where line 1 holds \"Ų\""},
      {cp932::Encode("ﾅｲ\tﾅｲ\n"), "cp932", "code page 932, as --encoding says", ""},
      {stray, "", "", "q.tsv: line 2 is not UTF-8 (byte 0xFF), though the text before it is"},
      {stray, "utf-8", "UTF-8, as --encoding says", "line 2: the line is not UTF-8 (byte 0xFF)"},
      {stray, "cp932", "code page 932, as --encoding says",
       "line 2: the line is not Shift_JIS (byte 0xFF)"},
      {sjis, "", "code page 932",
       "read as code page 932 (Shift_JIS): line 1 is not UTF-8 (byte 0x93)"},
      {sjis + "\x80x\tA\n", "", "",
       "neither UTF-8 (line 1: byte 0x93) nor Shift_JIS (line 2: byte 0x80)"},
      {sjis + cp932::Encode("富士\t") + "\x85\x40\n", "", "code page 932",
       "line 2: the line holds bytes that are no Shift_JIS character"},
  };
  for (const Case& c : cases) {
    kxd::PackOptions o;
    o.encoding = c.encoding;
    const kxd::PackResult p = kxd::Pack("q.tsv", c.text, o);
    EXPECT_EQ(p.encoding, c.read) << testing::PrintToString(c.text);
    std::string said = p.fatal.message();
    for (const auto* lines : {&p.notices, &p.errors})
      for (const std::string& l : *lines) said += "\n" + l;
    EXPECT_NE(said.find(c.says), std::string::npos)
        << testing::PrintToString(c.text) << ": " << said;
  }
  EXPECT_EQ(kxd::Pack("q.tsv", katakana, {}).kxd, Rec("ﾊｲ", "ﾏｼ"));
  kxd::PackOptions asShiftJis;
  asShiftJis.encoding = "cp932";
  EXPECT_EQ(kxd::Pack("q.tsv", cp932::Encode("ﾅｲ\tﾅｲ\n"), asShiftJis).kxd, Rec("ﾅｲ", "ﾅｲ"));
  // unpack's text of such records (Greek only: valid in both) starts with a
  // byte-order mark and reads back the same; Japanese text needs none.
  for (const std::string& kxd : {Rec("Ω", "α"), Rec("ﾊｲ", "ﾏｼ"), Rec("日本", "Ω")}) {
    const kxd::UnpackResult u = kxd::Unpack(kxd);
    EXPECT_EQ(u.tsv.starts_with("\xEF\xBB\xBF"), kxd == Rec("Ω", "α")) << u.tsv;
    EXPECT_EQ(kxd::Pack("back.tsv", u.tsv, {}).kxd, kxd) << u.tsv;
  }
  const kxd::PackResult utf8 = kxd::Pack("q.tsv", "日本\t東京\n", {});
  EXPECT_EQ(utf8.encoding, "UTF-8");   // plain UTF-8 needs no word beyond the usual line
  EXPECT_EQ(utf8.notices.size(), 1u);  // the first row's
  EXPECT_EQ(utf8.notices[0].find("UTF-8"), std::string::npos);
}

// Kana written with a combining voiced or semi-voiced mark pack as the one
// character; a mark alone, and characters that show nothing, are named by
// number in the refusal.
TEST(KxdPack, DecomposedKanaAreComposedAndInvisibleCharactersNamed) {
  const kxd::PackResult p =
      kxd::Pack("q.tsv", "か\u3099き\u3099ハ\u309Aウ\u3099ほ\u309Aゝ\u3099\tA\n", {});
  EXPECT_EQ(p.kxd.substr(0, 288).find(cp932::Encode("がぎパヴぽゞ")), 0u);
  EXPECT_TRUE(p.errors.empty());
  struct Case {
    std::string text, says;
  };
  const Case cases[] = {
      {"Q\u200B\tA\n", "line 1: U+200B has no code page 932"},
      {"\u3099\tA\n", "line 1: U+3099 has no code page 932"},
      {"Q\u00AD\tA\n", "line 1: U+00AD has no code page 932"},
      {"Q\tA\uFE0F\n", "line 1: U+FE0F has no code page 932"},
      {"Q\tヱ\u3099\n", "line 1: \"ヹ\" has no code page 932"},
  };
  for (const Case& c : cases) {
    const kxd::PackResult r = kxd::Pack("q.tsv", c.text, {});
    ASSERT_FALSE(r.errors.empty()) << c.text;
    EXPECT_TRUE(r.errors[0].starts_with(c.says)) << r.errors[0];
  }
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
  EXPECT_EQ(ExtractFields(QuestionTable::FromBytes(p.kxd).recordText(0)).question, full144);
}

TEST(KxdPack, ReportsUnencodableCharactersAndStrictWritesNothing) {
  const std::string tsv = "caf\u00e9\tA\nok\tC\n";
  kxd::PackResult p = kxd::Pack("q.tsv", tsv, {});
  EXPECT_EQ(p.records, 1u);
  ASSERT_EQ(p.errors.size(), 1u);
  EXPECT_NE(p.errors[0].find("line 1: \"\u00e9\" has no code page 932"), std::string::npos)
      << p.errors[0];
  kxd::PackOptions strict;
  strict.strict = true;
  const kxd::PackResult none = kxd::Pack("q.tsv", tsv, strict);
  EXPECT_TRUE(none.kxd.empty());
  EXPECT_EQ(none.records, 0u);
}

TEST(KxdPack, ReadsCodePage932AndUtf8WithBom) {
  const std::string sjis = cp932::Encode("日本の首都は？\t東京\n");
  kxd::PackResult a = kxd::Pack("q.txt", sjis, {});
  EXPECT_EQ(a.encoding, "code page 932");
  kxd::PackResult b = kxd::Pack("q.txt", "\xEF\xBB\xBF日本の首都は？\t東京\r\n", {});
  EXPECT_EQ(b.encoding, "UTF-8 with BOM");
  EXPECT_EQ(a.kxd, Rec("日本の首都は？", "東京"));
  EXPECT_EQ(b.kxd, a.kxd);

  // A file is UTF-8 only if every sequence is well-formed: the first and last
  // character of each lead byte's range, and the overlong, surrogate and
  // out-of-range forms just beyond them.
  struct Case {
    const char* bytes;
    bool utf8;
  };
  const Case cases[] = {
      {"\xC2\x80", true},          {"\xDF\xBF", true},          {"\xC1\xBF", false},
      {"\xE0\xA0\x80", true},      {"\xE0\x9F\xBF", false},     {"\xE1\x80\x80", true},
      {"\xEC\xBF\xBF", true},      {"\xED\x9F\xBF", true},      {"\xED\xA0\x80", false},
      {"\xEF\xBF\xBD", true},      {"\xF0\x90\x80\x80", true},  {"\xF0\x8F\xBF\xBF", false},
      {"\xF1\x80\x80\x80", true},  {"\xF3\xBF\xBF\xBF", true},  {"\xF4\x8F\xBF\xBF", true},
      {"\xF4\x90\x80\x80", false}, {"\xF5\x80\x80\x80", false}, {"\xE3\x81", false},
  };
  kxd::PackOptions asUtf8;
  asUtf8.encoding = "utf-8";
  for (const Case& c : cases) {
    const std::string text = std::string("Q") + c.bytes + "\tA\n";
    const kxd::PackResult p = kxd::Pack("q.txt", text, asUtf8);
    const bool named =
        !p.errors.empty() && p.errors[0].starts_with("line 1: the line is not UTF-8");
    EXPECT_EQ(named, !c.utf8) << testing::PrintToString(text);
  }
}

TEST(KxdPack, AnkiPlainTextExportWithHeadersHtmlAndColumns) {
  const std::string anki =
      "#separator:tab\n#html:true\n#notetype column:1\n"
      "Basic\t<b>日本一</b>の山は？<br>（標高も）\t富士山&amp;3776m\n"
      "Basic\t\"改行<br/>入り\"\t\"答\"\"え\"\"\"\n"
      "Basic\t前&nbsp;後\t行&#13;&#10;末\n"
      "Basic\t絵は？\t<img src=\"e.png\">\n"
      "Basic\t\t<img src=\"f.png\">\n";
  kxd::PackOptions o;
  o.questionColumn = 2;
  o.answerColumn = 3;
  kxd::PackResult p = kxd::Pack("anki.txt", anki, o);
  EXPECT_EQ(p.errors,
            (std::vector<std::string>{
                "line 7: the answer is empty once its markup is removed (a picture or a sound "
                "only?); record left out",
                "line 8: nothing is left of the question and the answer once their markup is "
                "removed (pictures or sounds only?); record left out"}));
  auto t = QuestionTable::FromBytes(p.kxd);
  EXPECT_EQ(ExtractFields(t.recordText(0)).question, "日本一の山は？ （標高も）");
  EXPECT_EQ(ExtractFields(t.recordText(0)).answer, "富士山&3776m");
  EXPECT_EQ(ExtractFields(t.recordText(1)).question, "改行 入り");
  EXPECT_EQ(ExtractFields(t.recordText(1)).answer, "答\"え\"");
  // A no-break space has no Shift_JIS form, and a CR LF would end the record.
  EXPECT_EQ(p.kxd.substr(2 * 351), Rec("前 後", "行 末"));  // and no record of line 7
  // One column given: the other is the first or the second.
  kxd::PackOptions questionOnly, answerOnly;
  questionOnly.questionColumn = 3;
  answerOnly.answerColumn = 3;
  EXPECT_EQ(kxd::Pack("q.tsv", "x\t川\t山\n", questionOnly).kxd, Rec("山", "川"));
  EXPECT_EQ(kxd::Pack("q.tsv", "山\tx\t川\n", answerOnly).kxd, Rec("山", "川"));
  EXPECT_EQ(p.warnings,
            std::vector<std::string>{
                "1 field held line breaks; each became a space (a record is one line)"});
}

TEST(KxdPack, AnkisMarkupInItsExportsOrWhenAsked) {
  struct Case {
    std::string text;
    kxd::MarkupKind markup;
    std::string kxd;
  };
  using M = kxd::MarkupKind;
  const Case cases[] = {
      {"<b>Q</b>\t漢字[かんじ]\n", M::kAuto, Rec("<b>Q</b>", "漢字[かんじ]")},
      {"#separator:tab\n<b>Q</b>\t漢字[かんじ]\n", M::kAuto, Rec("Q", "漢字(かんじ)")},
      {"<b>Q</b>\t漢字[かんじ]\n", M::kAnki, Rec("Q", "漢字(かんじ)")},
      {"#separator:tab\n<b>Q</b>\t漢字[かんじ]\n", M::kPlain, Rec("<b>Q</b>", "漢字[かんじ]")},
  };
  for (const Case& c : cases) {
    kxd::PackOptions o;
    o.markup = c.markup;
    EXPECT_EQ(kxd::Pack("q.txt", c.text, o).kxd, c.kxd) << c.text;
  }
}

TEST(KxdPack, RowsWithNeitherQuestionNorAnswerAreReported) {
  kxd::PackOptions o;
  o.questionColumn = 2;
  o.answerColumn = 3;
  for (const std::string eol : {"\n", "\r\n"}) {  // line numbers count either line end
    kxd::PackResult p =
        kxd::Pack("q.tsv", "only one column" + eol + "q\tQ\tA" + eol + "x\t\"\t\t\"\t " + eol, o);
    EXPECT_EQ(p.records, 1u);
    ASSERT_EQ(p.errors.size(), 2u);
    EXPECT_NE(p.errors[0].find("line 1: the question and the answer are both empty"),
              std::string::npos);
    EXPECT_NE(p.errors[1].find("line 3: the question and the answer are both empty"),
              std::string::npos)
        << p.errors[1];
  }
  // Past the first thousand, errors are counted.
  std::string rows;
  for (int i = 0; i < 1003; ++i) rows += "x\n";
  kxd::PackResult p = kxd::Pack("q.tsv", rows, o);
  EXPECT_EQ(p.errors.size(), 1000u);
  EXPECT_EQ(p.moreErrors, 3u);
}

TEST(KxdPack, CsvByNameOrHeader) {
  kxd::PackResult p = kxd::Pack("q.csv", "\"Q, with comma\",A\nQ2,\"A2\"\n", {});
  ASSERT_EQ(p.records, 2u);
  EXPECT_EQ(ExtractFields(QuestionTable::FromBytes(p.kxd).recordText(0)).question, "Q, with comma");
  p = kxd::Pack("q.txt", "#separator:comma\nQ,A\n", {});
  EXPECT_EQ(p.kxd, Rec("Q", "A"));
  EXPECT_EQ(p.errors.size(), 0u);

  // Anki's separator line: a name or the character itself. In UTF-8 a byte
  // that would lead a double-byte character in code page 932 (the 0x82 that
  // ends "あ") takes nothing with it; in code page 932 it does ("ソ" ends in 0x5C).
  struct Case {
    std::string text, kxd;
  };
  const Case cases[] = {
      {"#separator:Semicolon\nQ;A\n", Rec("Q", "A")},
      {"#separator:pipe\nあ|答\n", Rec("あ", "答")},
      {"#separator:space\nQ A\n", Rec("Q", "A")},
      {"#separator:colon\nQ:A\n", Rec("Q", "A")},
      {"#separator:/\nQ/A\n", Rec("Q", "A")},
      {cp932::Encode("#separator:pipe\nソ|表\n"), Rec("ソ", "表")},
  };
  for (const Case& c : cases) {
    p = kxd::Pack("q.txt", c.text, {});
    EXPECT_EQ(p.kxd, c.kxd) << c.text;
    EXPECT_TRUE(p.errors.empty()) << c.text;
  }
}

// What each record of a packed file says, as the saver extracts it.
std::vector<std::pair<std::string, std::string>> Records(const std::string& kxd) {
  std::vector<std::pair<std::string, std::string>> out;
  QuestionTable t = QuestionTable::FromBytes(kxd);
  if (t.builtin()) return out;
  for (int i = 0; i < t.recordCount(); ++i) {
    QuestionFields f = ExtractFields(t.recordText(static_cast<size_t>(i)));
    out.emplace_back(f.question, f.answer);
  }
  return out;
}

// A record with nothing to ask or nothing to answer is left out and said, in
// every kind of input: a question the sign shows blank is no question.
TEST(KxdPack, AnEmptyQuestionOrAnswerIsLeftOutAndReported) {
  struct Case {
    const char* name;
    std::string text;
    std::string errors;
  };
  const Case cases[] = {
      {"q.tsv", "\t答え\n問\t\n問\t答\n",
       "line 1: the question is empty; record left out\n"
       "line 2: the answer is empty; record left out\n"},
      {"q.csv", "\"\",答え\n\" \",答え\n問,\"\t\"\n問,答\n",
       "line 1: the question is empty; record left out\n"
       "line 2: the question is empty; record left out\n"
       "line 3: the answer is empty; record left out\n"},
      // Excel's Shift_JIS CSV.
      {"q.csv", cp932::Encode(",答え\r\n問,答\r\n"),
       "line 1: the question is empty; record left out\n"},
      // Anki's export: as stored, before markup is removed, and after.
      {"deck.txt", "#separator:tab\n#html:true\n\t答え\n<img src=\"a.png\">\t絵\n問\t答\n",
       "line 3: the question is empty; record left out\n"
       "line 4: the question is empty once its markup is removed (a picture or a sound only?); "
       "record left out\n"},
  };
  for (const Case& c : cases) {
    kxd::PackResult p = kxd::Pack(c.name, c.text, {});
    std::string errors;
    for (const auto& e : p.errors) errors += e + "\n";
    EXPECT_EQ(errors, c.errors) << c.text;
    EXPECT_EQ(p.kxd, Rec("問", "答")) << c.text;
  }
}

// Text typed on macOS and iOS, and many shared decks, hold the characters
// strict Shift_JIS tables give; they are written as Windows writes them, in
// spreadsheets and Anki's export alike. What has no form at all stays out.
TEST(KxdPack, StrictShiftJisFormsAreWrittenAsWindowsWritesThem) {
  const std::string marks = "\x81\x60\x81\x61\x81\x7c\x81\x91\x81\x92\x81\xca\x81\x5c";
  for (const char* name : {"q.tsv", "q.csv", "deck.txt"}) {
    const bool anki = std::string(name) == "deck.txt";
    const char sep = std::string(name) == "q.csv" ? ',' : '\t';
    std::string text = anki ? "#separator:tab\n#html:true\n" : "";
    for (const char* q : {"〜‖−¢£¬—", "♥", "😀", "𠮟る", "〜について"})
      text += std::string(q) + sep + "答" + "\n";
    kxd::PackResult p = kxd::Pack(name, text, {});
    ASSERT_EQ(p.records, 2u) << name;
    EXPECT_EQ(p.kxd.substr(0, 14), marks) << name;
    EXPECT_EQ(p.kxd.substr(351, 10), "\x81\x60\x82\xc9\x82\xc2\x82\xa2\x82\xc4") << name;
    // Read back as code page 932 reads it.
    EXPECT_EQ(Records(p.kxd)[0].first, "～∥－￠￡￢―") << name;
    ASSERT_EQ(p.errors.size(), 3u) << name;
    const size_t first = anki ? 4 : 2;
    EXPECT_EQ(p.errors[0], "line " + std::to_string(first) +
                               ": \"♥\" has no code page 932 (Shift_JIS) form; record left out");
    EXPECT_NE(p.errors[1].find("\"😀\" has no code page 932"), std::string::npos) << p.errors[1];
    EXPECT_NE(p.errors[2].find("\"𠮟\" has no code page 932"), std::string::npos) << p.errors[2];
  }
  // Cut to fit, a wave dash counts as the two bytes it is written as.
  kxd::PackOptions o;
  o.shorten = true;
  kxd::PackResult p = kxd::Pack("q.tsv",
                                std::string("問\t") +
                                    "〜〜〜〜〜〜〜〜〜〜〜〜〜〜〜〜〜〜〜〜"
                                    "〜〜〜〜〜〜〜〜〜〜〜\n",
                                o);
  ASSERT_EQ(p.records, 1u);
  EXPECT_EQ(Records(p.kxd)[0].second,
            "～～～～～～～～～～～～～～～～～～～～～～～～～～～～～…");
}

// Deck names compare as Anki compares them, without regard to letter case,
// in Latin and the other scripts with capitals; a deck holds its subdecks.
TEST(KxdPack, DecksOfAnExportCompareWithoutLetterCase) {
  const std::string text =
      "#separator:tab\n#deck column:3\n"
      "q1\ta1\tJapanese::N5\nq2\ta2\tJapanese::N4\nq3\ta3\tJapaneseX\n"
      "q4\ta4\tFrançais::Verbes\nq5\ta5\tΕλληνικά\nq6\ta6\tРусский\n";
  struct Case {
    std::string deck;
    std::vector<std::string> questions;
  };
  const Case cases[] = {
      {"japanese", {"q1", "q2"}}, {"JAPANESE::n5", {"q1"}}, {"japanesex", {"q3"}},
      {"FRANÇAIS", {"q4"}},       {"ελληνικά", {"q5"}},     {"РУССКИЙ", {"q6"}},
      {"Japanese::N", {}},
  };
  for (const Case& c : cases) {
    kxd::PackOptions o;
    o.deck = c.deck;
    kxd::PackResult p = kxd::Pack("deck.txt", text, o);
    std::vector<std::string> questions;
    for (const auto& [q, a] : Records(p.kxd)) questions.push_back(q);
    EXPECT_EQ(questions, c.questions) << c.deck << " " << p.fatal.message();
  }
}

std::string AllOf(const std::vector<std::string>& lines) {
  std::string all;
  for (const auto& l : lines) all += l + "\n";
  return all;
}

TEST(KxdMarkup, FieldsAsTheSignShowsThem) {
  struct Case {
    const char* field;
    kxd::Furigana furigana;
    const char* text;
  };
  using F = kxd::Furigana;
  const Case cases[] = {
      // Anki's furigana: the space before a base marks where it starts and goes.
      {"漢字[かんじ]の 読[よ]み", F::kParen, "漢字(かんじ)の読(よ)み"},
      {"漢字[かんじ]の 読[よ]み", F::kKanji, "漢字の読み"},
      {"漢字[かんじ]の 読[よ]み", F::kKana, "かんじのよみ"},
      {"<ruby>漢字<rt>かんじ</rt></ruby>です", F::kParen, "漢字(かんじ)です"},
      {"<ruby>漢<rp>(</rp><rt>かん</rt><rp>)</rp>字<rt>じ</rt></ruby>", F::kKana, "かんじ"},
      {"<RUBY>山<RT>やま</RT></RUBY>", F::kKanji, "山"},
      {"[かな]だけ", F::kParen, "[かな]だけ"},  // no base: not furigana
      {"a[b", F::kParen, "a[b"},
      {"犬[sound:wan.mp3]の声", F::kParen, "犬の声"},
      // Tags: <br> and blocks are a space (never first, never doubled), others go.
      {"<div>一</div><div>二</div><br><br>三", F::kParen, "一 二 三"},
      {"<b>太字</b>と<span style=\"x\">色</span>", F::kParen, "太字と色"},
      {"前<!-- 注 -->後<style>p{}</style><script>x()</script>", F::kParen, "前後"},
      {"<img src=\"a.png\">", F::kParen, ""},
      {"1 < 2 > 0", F::kParen, "1 < 2 > 0"},
      // Every named and numeric character reference.
      {"&amp;&lt;&gt;&quot;&#39;&hellip;&#x41;&#66;&yen;&Alpha;", F::kParen, "&<>\"'…AB¥Α"},
      {"&#0;&#xD800;&#x110000;", F::kParen, "\uFFFD\uFFFD\uFFFD"},
      {"&nosuch; & &#; &#xZ;", F::kParen, "&nosuch; & &#; &#xZ;"},
      // Hex digits at the ends of both cases; the surrogates' last and the
      // private use area's first code point; an empty name is no reference.
      {"&#x4f;&#x4A;&#X6a;&#xDFFF;&#xE000;&#x10FFFF;", F::kParen, "OJj\uFFFD\uE000\U0010FFFF"},
      {"a&;b&#x;c", F::kParen, "a&;b&#x;c"},
      // A lone "&" is text; a reference is at most 40 bytes from "&" to ";".
      {"AT&T", F::kParen, "AT&T"},
      {"&#00000000000000000000000000000000000065;", F::kParen, "A"},
      {"&#000000000000000000000000000000000000065;", F::kParen,
       "&#000000000000000000000000000000000000065;"},
      // A reading that contains "/rt>"; a base after the last reading.
      {"<ruby>漢<rt>a/rt></rt></ruby>", F::kKana, "a/rt>"},
      {"<ruby>山<rt>やま</rt>川</ruby>", F::kParen, "山(やま)川"},
      // Broken and unusual markup: a reading never closed; "<" at the end or
      // before no ">"; comments with ">" inside or empty; declarations;
      // closing block tags; <rt> outside <ruby>.
      {"<ruby>漢<rt>かん</ruby>", F::kParen, "漢"},
      {"a<", F::kParen, "a<"},
      {"a<b", F::kParen, "a<b"},
      {"前<!-- a > b -->後", F::kParen, "前後"},
      {"前<!---->後", F::kParen, "前後"},
      {"<?xml version=\"1.0\"?>問", F::kParen, "問"},
      {"<!DOCTYPE html>問", F::kParen, "問"},
      {"一</p>二", F::kParen, "一 二"},
      {"<span>x<rt>y</rt></span>", F::kParen, "xy"},
      // Brackets that are no furigana: empty, or a "[" before the "]"; bases
      // after a tag and after another reading.
      {"漢[]x]", F::kParen, "漢[]x]"},
      {"漢[[かん]", F::kParen, "漢[(かん)"},
      {"漢[x[かん]", F::kParen, "漢[x(かん)"},
      {"<b>漢</b>字[じ]", F::kParen, "漢字(じ)"},
      {"山[やま]川[かわ]", F::kParen, "山(やま)川(かわ)"},
      {"山[やま]川[かわ]", F::kKana, "やまかわ"},
      {"<b>漢</b>字[じ]", F::kKana, "漢じ"},
      {"[x]字[じ]", F::kKana, "[x]じ"},
      {"<style>p{}</style>後", F::kParen, "後"},
      {"山[やま]川[かわ]", F::kKanji, "山川"},
      {" 読[よ]み", F::kParen, "読(よ)み"},
      {"一\n字[じ]", F::kKana, "一\nじ"},
  };
  for (const Case& c : cases) {
    kxd::MarkupOptions o{true, true, c.furigana};
    EXPECT_EQ(kxd::FieldText(c.field, o), c.text) << c.field;
  }
  // Without Anki's markup the text is taken as it is.
  EXPECT_EQ(kxd::FieldText("漢字[かんじ] {{c1::x}} &amp;", kxd::MarkupOptions{}),
            "漢字[かんじ] {{c1::x}} &amp;");
  // With Anki's markup but without HTML, tags and references are text.
  EXPECT_EQ(kxd::FieldText("<b>A</b>&amp;[sound:x]", kxd::MarkupOptions{true, false}),
            "<b>A</b>&amp;");
}

TEST(KxdMarkup, ClozeDeletions) {
  struct Case {
    const char* field;
    std::vector<int> numbers;
    int cloze;
    const char* question;
    const char* answer;
  };
  const Case cases[] = {
      {"{{c1::東京::首都}}は{{c2::日本}}の首都", {1, 2}, 1, "[首都]は日本の首都", "東京"},
      {"{{c1::東京::首都}}は{{c2::日本}}の首都", {1, 2}, 2, "東京は[...]の首都", "日本"},
      {"{{c1::赤}}と{{c1::青}}", {1}, 1, "[...]と[...]", "赤、青"},
      {"{{c2::<b>大</b>阪}}", {2}, 2, "[...]", "大阪"},
      // Nested deletions: the outer one shows the inner as text.
      {"{{c1::A{{c2::B}}C}}", {1, 2}, 1, "[...]", "ABC"},
      {"{{c1::A{{c2::B}}C}}", {1, 2}, 2, "A[...]C", "B"},
      {"{{c1::漢字[かんじ]}}", {1}, 1, "[...]", "漢字(かんじ)"},
      // Not closed, no number, number 0: text.
      {"{{c1::開いたまま", {}, 0, "{{c1::開いたまま", ""},
      {"{{c::x}} {{c0::y}}", {}, 0, "{{c::x}} {{c0::y}}", ""},
      // A capital C, as Anki also reads.
      {"{{C1::大}}阪", {1}, 1, "[...]阪", "大"},
      // Numbers of up to five digits, listed in order; an empty hint; a
      // hint after a nested deletion; a deletion inside the one shown.
      {"{{c12345::x}}", {12345}, 12345, "[...]", "x"},
      {"{{c123456::x}}", {}, 0, "{{c123456::x}}", ""},
      {"{{c2::日本}}と{{c1::東京}}", {1, 2}, 1, "日本と[...]", "東京"},
      {"{{c1::x::}}", {1}, 1, "[...]", "x"},
      {"{{c1::a{{c2::b}}::h}}", {1, 2}, 1, "[h]", "ab"},
      {"{{c2::A{{c1::B}}C}}", {1, 2}, 2, "[...]", "ABC"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(kxd::ClozeNumbers(c.field), c.numbers) << c.field;
    std::string deleted = "from before";  // replaced, not added to
    EXPECT_EQ(kxd::FieldText(c.field, kxd::MarkupOptions{true, true}, c.cloze, &deleted),
              c.question)
        << c.field;
    EXPECT_EQ(deleted, c.answer) << c.field;
  }
  // An opener cut off at the end of the text it is read from.
  EXPECT_TRUE(kxd::ClozeNumbers(std::string_view("{{c12::x}}").substr(0, 4)).empty());
  // Deletions nest 16 deep; a 17th opener inside is text (and its "::" the
  // 16th deletion's hint).
  for (int depth : {16, 17}) {
    std::string field;
    for (int i = 1; i <= depth; ++i) field += "{{c" + std::to_string(i) + "::";
    field += "x" + std::string(2 * static_cast<size_t>(depth), '}');
    EXPECT_EQ(kxd::ClozeNumbers(field).size(), 16u) << depth;
    std::string deleted;
    kxd::FieldText(field, kxd::MarkupOptions{true, true}, 16, &deleted);
    EXPECT_EQ(deleted, depth == 16 ? "x" : "{{c17") << depth;
  }
}

TEST(KxdMarkup, LineBreaksBecomeOneSpaceALoneCrStays) {
  struct Case {
    const char* in;
    bool had;
    const char* out;
  };
  const Case cases[] = {{"a\nb", true, "a b"},   {"a\r\nb", true, "a b"}, {"a \n\nb", true, "a b"},
                        {"a\rb", false, "a\rb"}, {"\nab\n", true, "ab "}, {"ab", false, "ab"},
                        {"a\r\n", true, "a "},   {"\r\nab", true, "ab"}};
  for (const Case& c : cases) {
    std::string s = c.in;
    EXPECT_EQ(kxd::ReplaceLineBreaks(s), c.had) << c.in;
    EXPECT_EQ(s, c.out);
  }
}

// Anki 2.1.55+'s "Notes in Plain Text" with every header line it writes.
const char kAnkiExport[] =
    "#separator:tab\n#html:true\n#guid column:1\n#notetype column:2\n#deck column:3\n"
    "#tags column:6\n"
    "g1\tBasic\t地理\t日本一の山は？\t富士山\tgeo\n"
    "g2\t日本語\t日本語::漢字\t漢字[かんじ]の 読[よ]み\t<ruby>漢字<rt>かんじ</rt></ruby>\tja\n"
    "g3\tCloze\t地理\t{{c1::東京::首都}}は{{c2::日本}}の首都\t\tgeo\n"
    "g4\tBasic\t日本語\t\"<img src=\"\"a.png\"\">\"\t絵\t\n"
    "g5\tBasic\t日本語\t犬の声[sound:wan.mp3]\tワン&amp;ワン\t\n";

TEST(KxdPack, AnkiExportHeadersChooseTheNotesFields) {
  kxd::PackResult p = kxd::Pack("deck.txt", kAnkiExport, {});
  ASSERT_TRUE(p.fatal.ok()) << p.fatal.message();
  using R = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(Records(p.kxd), (R{{"日本一の山は？", "富士山"},
                               {"漢字(かんじ)の読(よ)み", "漢字(かんじ)"},
                               {"[首都]は日本の首都", "東京"},
                               {"東京は[...]の首都", "日本"},
                               {"犬の声", "ワン&ワン"}}));
  ASSERT_EQ(p.errors.size(), 1u);
  EXPECT_NE(p.errors[0].find("line 10: the question is empty once its markup is removed"),
            std::string::npos)
      << p.errors[0];
  EXPECT_TRUE(p.notices.empty());  // Anki writes no header row: nothing to decide

  kxd::PackOptions o;
  o.deck = "日本語";  // and its subdeck 日本語::漢字
  o.furigana = kxd::Furigana::kKana;
  p = kxd::Pack("deck.txt", kAnkiExport, o);
  EXPECT_EQ(Records(p.kxd), (R{{"かんじのよみ", "かんじ"}, {"犬の声", "ワン&ワン"}}));
  o.deck = "地理";
  o.questionField = "2";
  o.answerField = "1";
  p = kxd::Pack("deck.txt", kAnkiExport, o);
  // A cloze outside the question field shows as its text; the cloze note's
  // empty second field is no question.
  EXPECT_EQ(Records(p.kxd), (R{{"富士山", "日本一の山は？"}}));
  ASSERT_EQ(p.errors.size(), 1u);
  EXPECT_EQ(p.errors[0], "line 9: the question is empty; record left out");
}

TEST(KxdPack, HeaderLinesEndAtTheFirstLineThatIsNone) {
  using R = std::vector<std::pair<std::string, std::string>>;
  struct Case {
    std::string text;
    R records;
  };
  const Case cases[] = {
      // Header lines that choose nothing here are read and passed over.
      {"#separator:tab\n#if matches:keep current\n#match scope:notetype and deck\n#tags:a b\n"
       "Q\tA\n",
       R{{"Q", "A"}}},
      // A row may begin with '#' and hold a colon.
      {"#separator:tab\n#1位:富士山\tA\n", R{{"#1位:富士山", "A"}}},
      // Header lines ending in CR LF.
      {"#separator:comma\r\n#html:true\r\n<b>Q</b>,A\r\n", R{{"Q", "A"}}},
  };
  for (const Case& c : cases) {
    kxd::PackResult p = kxd::Pack("deck.txt", c.text, {});
    EXPECT_EQ(Records(p.kxd), c.records) << c.text;
    EXPECT_TRUE(p.errors.empty()) << AllOf(p.errors);
  }
}

TEST(KxdPack, ARowOverOneMebibyteIsLeftOutWhole) {
  const size_t mib = size_t{1} << 20;
  // The separator and the line break are not the row's bytes.
  const std::string text = "一\t二\n" + std::string(mib - 1, 'x') + "\ta\n" +
                           std::string(mib, 'x') + "\ta\n" + "三\t四\n";
  kxd::PackResult p = kxd::Pack("q.tsv", text, {});
  EXPECT_EQ(p.kxd, Rec("一", "二") + Rec("三", "四"));
  EXPECT_EQ(
      p.errors,
      (std::vector<std::string>{
          "line 2: the question is 1048575 bytes in Shift_JIS, more than 288; record left out",
          "line 3: the row is longer than 1 MiB; record left out"}));
}

TEST(KxdPack, FieldsByTheNamesOfColumnsOrAHeaderRow) {
  const std::string named =
      "#separator:tab\n#html:false\n#columns:Expression\tMeaning\tReading\n"
      "山\tmountain\tやま\n川\triver\tかわ\n";
  kxd::PackOptions o;
  o.questionField = "expression";  // names match without regard to case
  o.answerField = "Reading";
  using R = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(Records(kxd::Pack("n.txt", named, o).kxd), (R{{"山", "やま"}, {"川", "かわ"}}));
  // A spreadsheet's header row names its columns too.
  kxd::PackResult sheet = kxd::Pack("n.csv", "Expression,Meaning,Reading\n山,mountain,やま\n", o);
  EXPECT_EQ(Records(sheet.kxd), (R{{"山", "やま"}}));
  EXPECT_EQ(sheet.notices,
            std::vector<std::string>{"the first row is read as a header: it names the fields"});

  struct Bad {
    std::string input, question, deck, says;
    kxd::HeaderRow header = kxd::HeaderRow::kAuto;
  };
  const Bad bad[] = {
      {named, "Kanji", "",
       "no field is named \"Kanji\" (the fields are: Expression, Meaning, "
       "Reading)"},
      {"a\tb\n", "", "地理", "--deck needs the deck of each note"},
      // Names asked for, but the header row is not to be read: nothing names the fields.
      {"Expression\tMeaning\n山\tmountain\n", "Expression", "", "the file does not name its fields",
       kxd::HeaderRow::kNo},
      {"#separator:tab\n山\tmountain\n", "Expression", "", "the file does not name its fields"},
      {std::string(kAnkiExport), "", "歴史",
       "no note is in the deck \"歴史\" (the decks are: "
       "地理, 日本語, 日本語::漢字)"},
  };
  for (const Bad& b : bad) {
    kxd::PackOptions ob;
    ob.questionField = b.question;
    ob.deck = b.deck;
    ob.header = b.header;
    kxd::PackResult p = kxd::Pack("x.txt", b.input, ob);
    EXPECT_FALSE(p.fatal.ok());
    EXPECT_NE(p.fatal.message().find(b.says), std::string::npos) << p.fatal.message();
    EXPECT_EQ(p.records, 0u);
  }
}

TEST(KxdPack, HeaderRowIsRecognisedAndTheDecisionSaid) {
  struct Case {
    std::string input;
    kxd::HeaderRow header;
    size_t records;
    std::string says;
    int questionColumn = 0, answerColumn = 0;
    std::string questionField = "";
  };
  using H = kxd::HeaderRow;
  const Case cases[] = {
      {"問題\t答え\nQ\tA\n", H::kAuto, 1, "\"問題\" / \"答え\") is read as a header"},
      {"Question,Answer\nQ,A\n", H::kAuto, 1, "read as a header"},
      {"Front\tBack\nQ\tA\n", H::kAuto, 1, "read as a header"},
      {"質問：\t解答：\nQ\tA\n", H::kAuto, 1, "read as a header"},
      {"Question?\tAnswer:\nQ\tA\n", H::kAuto, 1, "read as a header"},
      {"富士山は？\t山\nQ\tA\n", H::kAuto, 2, "is packed as a question (--header would skip it)"},
      {"問題\t答え\nQ\tA\n", H::kNo, 2, ""},
      {"富士山は？\t山\nQ\tA\n", H::kYes, 1, ""},
      // The columns asked for are the ones shown; a field asked for by name
      // makes the first row the names.
      {"答え\t問題\nA\tQ\n", H::kAuto, 1, "(\"問題\" / \"答え\") is read as a header", 2, 1},
      {"富士山は？\t山\nQ\tA\n", H::kAuto, 1, "read as a header: it names the fields", 0, 0, "山"},
  };
  for (const Case& c : cases) {
    kxd::PackOptions o;
    o.header = c.header;
    o.questionColumn = c.questionColumn;
    o.answerColumn = c.answerColumn;
    o.questionField = c.questionField;
    kxd::PackResult p = kxd::Pack("s.txt", c.input, o);
    EXPECT_EQ(p.records, c.records) << c.input;
    if (c.says.empty())
      EXPECT_TRUE(p.notices.empty()) << c.input;
    else
      EXPECT_NE(AllOf(p.notices).find(c.says), std::string::npos) << AllOf(p.notices);
  }
}

TEST(KxdPack, SpreadsheetsAsExcelAndGoogleSheetsSaveThem) {
  // Excel's "CSV (comma delimited)" on Japanese Windows: code page 932, CRLF,
  // quotes around fields with commas, quotes or line breaks. "ソ" and "表"
  // end in 0x5C, the byte of a backslash.
  const std::string excel = cp932::Encode(
      "問題,答え\r\n\"ソースの\"\"表\"\"は？\",\"表,裏\"\r\n\"二行\r\nの問題\",答\r\n");
  kxd::PackResult p = kxd::Pack("book1.csv", excel, {});
  EXPECT_EQ(p.encoding, "code page 932");
  using R = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(Records(p.kxd), (R{{"ソースの\"表\"は？", "表,裏"}, {"二行 の問題", "答"}}));
  EXPECT_NE(AllOf(p.warnings).find("1 field held line breaks; each became a space"),
            std::string::npos);
  // Google Sheets' TSV: UTF-8, LF, no quotes unless needed.
  p = kxd::Pack("Sheet1.tsv", "question\tanswer\n日本の首都は？\t東京\n", {});
  EXPECT_EQ(Records(p.kxd), (R{{"日本の首都は？", "東京"}}));
  // UTF-16 is told, not packed as nonsense, in either byte order.
  for (const std::string& utf16 : {std::string("\xFF\xFEQ\0", 4), std::string("\xFE\xFF\0Q", 4)}) {
    p = kxd::Pack("u.txt", utf16, {});
    EXPECT_NE(p.fatal.message().find("UTF-16"), std::string::npos);
    EXPECT_EQ(p.records, 0u);
  }
}

// Hands out the text in pieces of the given sizes in turn (as a pipe may),
// then in pieces as large as asked for.
class InPieces : public kxd::ByteSource {
 public:
  InPieces(std::string s, std::vector<size_t> sizes) : s_(std::move(s)), sizes_(std::move(sizes)) {}
  Result<size_t> Read(char* buf, size_t size) override {
    size_t n = std::min(size, s_.size() - pos_);
    if (next_ < sizes_.size()) n = std::min(n, sizes_[next_++]);
    std::copy_n(s_.data() + pos_, n, buf);
    pos_ += n;
    return n;
  }
  Status Rewind() override {
    pos_ = next_ = 0;
    return Status::Ok();
  }

 private:
  std::string s_;
  std::vector<size_t> sizes_;
  size_t pos_ = 0, next_ = 0;
};

TEST(KxdPack, PiecesOfAnyLengthPackAlike) {
  const std::string inputs[] = {
      std::string(kAnkiExport),
      cp932::Encode("\"ソ\"\"表\"\"\",\"能\r\n力\"\r\n予定,表\r\n"),
      "\xEF\xBB\xBF問題,答え\r\nQ,\"a\rb\"\r\n",
      // Header lines are looked for in the first 64 KiB, however it arrives:
      // this one ends 43 bytes after.
      "#separator:tab\n#tags:" + std::string(65558, 'x') + "\nQ\tA\n",
  };
  // That header line is past the first 64 KiB: a row, too long to pack.
  EXPECT_EQ(kxd::Pack("q.csv", inputs[3], {}).errors.size(), 1u);
  for (const std::string& in : inputs) {
    kxd::PackResult whole = kxd::Pack("q.csv", in, {});
    EXPECT_GT(whole.records, 0u);
    // Byte by byte (every character and quoted field is cut between two
    // reads somewhere), and a short piece before full ones.
    for (std::vector<size_t> sizes :
         {std::vector<size_t>(in.size(), 1), std::vector<size_t>{100}}) {
      InPieces source(in, sizes);
      kxd::PackResult pieces = kxd::PackText("q.csv", source, {});
      EXPECT_EQ(pieces.kxd, whole.kxd) << sizes.size();
      EXPECT_EQ(AllOf(pieces.errors), AllOf(whole.errors)) << sizes.size();
    }
  }
}

TEST(KxdPack, ShortenCutsAtACharacterAndSaysSo) {
  std::string q, a;
  for (int i = 0; i < 150; ++i) q += "問";
  a = "x" + std::string(60, 'y');
  kxd::PackOptions o;
  o.shorten = true;
  kxd::PackResult p = kxd::Pack("q.tsv", q + "\t" + a + "\n", o);
  ASSERT_EQ(p.records, 1u);
  auto r = Records(p.kxd);
  EXPECT_EQ(r[0].first, std::string(q.substr(0, 143 * 3)) + "…");  // 286 + 2 bytes
  EXPECT_EQ(r[0].second, "x" + std::string(57, 'y') + "…");        // 58 + 2 bytes
  ASSERT_EQ(p.warnings.size(), 2u);
  EXPECT_NE(p.warnings[0].find("line 1: the question was 300 bytes in Shift_JIS; cut to 288"),
            std::string::npos)
      << p.warnings[0];
  EXPECT_NE(p.warnings[1].find("the answer was 61 bytes in Shift_JIS; cut to 60"),
            std::string::npos)
      << p.warnings[1];
  EXPECT_EQ(kxd::Pack("q.tsv", q + "\t" + a + "\n", {}).records, 0u);  // by default: left out
}

TEST(KxdPack, KeepsNoMoreRecordsThanTheSaverCountsUnlessAskedTo) {
  std::string tsv;
  for (size_t i = 0; i <= kxd::kMaxRecords; ++i) {
    tsv += 'Q';
    tsv += std::to_string(i);
    tsv += "\tA\n";
  }
  kxd::PackResult p = kxd::Pack("q.tsv", tsv, {});
  EXPECT_EQ(p.records, kxd::kMaxRecords + 1);
  EXPECT_EQ(p.kxd.size(), kxd::kMaxRecords * 351);
  kxd::PackOptions all;
  all.keepAll = true;
  EXPECT_EQ(kxd::Pack("q.tsv", tsv, all).kxd.size(), (kxd::kMaxRecords + 1) * 351);
}

TEST(KxdUnpack, SaysWhatItCannotCarry) {
  struct Case {
    std::string kxd;
    std::string says;  // empty: nothing to say
  };
  std::string reserved = Rec("Q", "A");
  reserved[348] = '*';
  const Case cases[] = {
      {Rec("Q", "A") + Rec("Q2", "A2"), ""},
      {Rec("Q", "A") + "tail", "4 bytes after the last CR LF"},
      {reserved, "record 0: its reserved byte (byte 349) is not a space"},
      {std::string(200, 'x') + "\r\n", "record 0: 202 bytes, not 351"},
      {std::string(348, 'x') + "\r\n", "record 0: 350 bytes, not 351 (its question and answer"},
      {std::string(360, 'x') + "\r\n",
       "record 0: 362 bytes, not 351; bytes 349 to 360 are not carried"},
      {std::string(350, 'x') + "\r\n",
       "record 0: 352 bytes, not 351; bytes 349 to 350 are not carried"},
      {Rec("Q", "A") + reserved, "record 1: its reserved byte (byte 349) is not a space"},
      {"\x81\x7F" + Rec("Q", "A").substr(2), "record 0: holds bytes that are not Shift_JIS text"},
      {Rec("Q", "A").substr(0, 300), "no record ends in CR LF"},
      {Rec("\x81", "A"), ""},
  };
  for (const Case& c : cases) {
    kxd::UnpackResult u = kxd::Unpack(c.kxd);
    if (c.says.empty())
      EXPECT_TRUE(u.problems.empty()) << AllOf(u.problems);
    else
      EXPECT_NE(AllOf(u.problems).find(c.says), std::string::npos) << AllOf(u.problems);
  }
  // Twenty problems are told, the rest counted.
  std::string shortRecords;
  for (int i = 0; i < 22; ++i) shortRecords += "x\r\n";
  kxd::UnpackResult u = kxd::Unpack(shortRecords);
  ASSERT_EQ(u.problems.size(), 21u);
  EXPECT_NE(u.problems[19].find("record 19: 3 bytes"), std::string::npos) << u.problems[19];
  EXPECT_EQ(u.problems[20], "and 2 more problems");
}

TEST(KxdUnpack, EveryTextPacksBackToTheSameBytes) {
  // Text that would read as markup, separators, quoting or header lines.
  const std::string texts[] = {
      "漢字[かんじ] {{c1::x}} [sound:a.mp3]",
      "<b>&amp;</b> &lt;",
      "#separator:comma",
      "tab\there",
      "lone\rCR",
      "lone\nLF",
      "\"quoted\" \"\"",
      "  leading spaces",
      "問題",
  };
  std::string kxd;
  for (const std::string& t : texts) {
    std::string qb = cp932::Encode(t), ab = cp932::Encode("答え" + t.substr(0, 10));
    qb.resize(288, ' ');
    ab.resize(60, ' ');
    kxd += qb + ab + " \r\n";
  }
  kxd::UnpackResult u = kxd::Unpack(kxd);
  EXPECT_TRUE(u.problems.empty()) << AllOf(u.problems);
  kxd::PackResult back = kxd::Pack("back.tsv", u.tsv, {});
  EXPECT_TRUE(back.errors.empty()) << AllOf(back.errors);
  EXPECT_EQ(back.kxd, kxd) << u.tsv;
  // An empty field stays empty; a leading space is quoted.
  EXPECT_EQ(kxd::Unpack(Rec("", "A") + Rec(" x", "B")).tsv,
            "#separator:tab\n#html:true\n#columns:Question\tAnswer\n\tA\n\" x\"\tB\n");
  // A first question that reads like a header line stays a question.
  for (const char* first : {"#deck:歴史", "#separator:comma", "#"}) {
    const std::string records = Rec(first, "A") + Rec("Q", "#B");
    EXPECT_EQ(kxd::Pack("back.tsv", kxd::Unpack(records).tsv, {}).kxd, records) << first;
  }
}

// A field is read only within its bounds: whatever follows it in memory (the
// rest of a row, the next field) never changes its text. Every prefix of
// marked-up text, given as a view of the longer text, reads as the same
// prefix on its own.
TEST(KxdMarkup, AFieldIsReadOnlyWithinItsBounds) {
  const std::string whole =
      "<ruby>漢<rp>(</rp><rt>かん</rt><rp>)</rp>字<rt>じ</rt></ruby><script>x</script><b>b</b>";
  for (bool html : {true, false})
    for (size_t n = 0; n <= whole.size(); ++n) {
      const kxd::MarkupOptions o{html, html};
      const std::string alone = whole.substr(0, n);
      EXPECT_EQ(kxd::FieldText(std::string_view(whole).substr(0, n), o), kxd::FieldText(alone, o))
          << n << " " << alone;
    }
}

}  // namespace
}  // namespace dovorez

namespace dovorez {
namespace {

#ifdef _WIN32
const std::string kSep = "\\";
#else
const std::string kSep = "/";
#endif

std::string Contents(const std::string& path) {
  Result<std::string> r = DefaultEnv().ReadFile(path);
  return r.ok() ? r.value() : "(" + r.status().message() + ")";
}

// A deck chosen in the settings window: a question file named after it in
// the data folder (made when missing), the same file again for the same
// deck, never another deck's file or one the user put there.
TEST(KxdDeckImport, NamedAfterTheDeckNeverOverAnotherDecksFile) {
  test::ScratchDir dir;
  std::filesystem::create_directories(dir.path() / "sub");
  const std::string folder = dir.Name("data") + kSep + "dovorez";
  const std::string first = dir.Write("日本語.csv", "富士山,3776m\n");
  const std::string second = dir.Write("sub/日本語.tsv", "山\t川\n");

  kxd::DeckImport r = kxd::ImportDeck(first, folder, DefaultEnv());
  EXPECT_EQ(r.failure, "");
  EXPECT_EQ(r.kxdPath, folder + kSep + "日本語.kxd");
  EXPECT_EQ(r.questions, 1u);
  EXPECT_EQ(Contents(r.kxdPath), Rec("富士山", "3776m"));

  r = kxd::ImportDeck(second, folder, DefaultEnv());
  EXPECT_EQ(r.kxdPath, folder + kSep + "日本語-2.kxd");
  EXPECT_EQ(Contents(r.kxdPath), Rec("山", "川"));
  EXPECT_EQ(Contents(folder + kSep + "日本語.kxd"), Rec("富士山", "3776m"));

  // The first deck changed and chosen again: its own file, brought up to date.
  dir.Write("日本語.csv", "富士山,3776 m\n");
  r = kxd::ImportDeck(first, folder, DefaultEnv());
  EXPECT_EQ(r.kxdPath, folder + kSep + "日本語.kxd");
  EXPECT_EQ(Contents(r.kxdPath), Rec("富士山", "3776 m"));

  // A file of that name the user put there is left alone.
  const std::string mine = folder + kSep + "mine.kxd";
  ASSERT_TRUE(DefaultEnv().WriteFileAtomically(mine, "my own").ok());
  r = kxd::ImportDeck(dir.Write("mine.txt", "山\t川\n"), folder, DefaultEnv());
  EXPECT_EQ(r.kxdPath, folder + kSep + "mine-2.kxd");
  EXPECT_EQ(Contents(mine), "my own");
}

TEST(KxdDeckImport, WhatWasLeftOutOrWhyNothingCameOfTheDeckIsSaid) {
  test::ScratchDir dir;
  const std::string folder = dir.Name("data");
  // No question at all: nothing written, the reasons kept.
  const std::string empty = dir.Write("空.tsv", "\t答え\n♥\tハート\n");
  kxd::DeckImport r = kxd::ImportDeck(empty, folder, DefaultEnv());
  EXPECT_EQ(r.kxdPath, "");
  EXPECT_EQ(r.failure, "every note was left out");
  EXPECT_EQ(r.leftOut, 2u);
  EXPECT_EQ(r.reasons,
            (std::vector<std::string>{
                "line 1: the question is empty; record left out",
                "line 2: \"♥\" has no code page 932 (Shift_JIS) form; record left out"}));
  EXPECT_FALSE(DefaultEnv().FileSize(folder + kSep + "空.kxd").ok());
  const std::string said = kxd::DeckImportMessage(empty, r);
  EXPECT_EQ(said,
            "「空.tsv」からは問題を作れませんでした。\n理由: every note was left out\n\n"
            "入らなかったノート: 2 件\n"
            "・line 1: the question is empty; record left out\n"
            "・line 2: \"♥\" has no code page 932 (Shift_JIS) form; record left out\n\n"
            "問題ファイルの指定は変わりません。");
  r = kxd::ImportDeck(dir.Name("none.csv"), folder, DefaultEnv());
  EXPECT_EQ(r.kxdPath, "");
  EXPECT_NE(r.failure.find("none.csv"), std::string::npos) << r.failure;

  // More than the saver counts: the first 32,767, the rest counted as left out.
  std::string rows;
  for (int i = 0; i < 32770; ++i) rows += "q" + std::to_string(i) + "\ta\n";
  rows += "\tno question\n";
  const std::string big = dir.Write("big.tsv", rows);
  r = kxd::ImportDeck(big, folder, DefaultEnv());
  EXPECT_EQ(r.questions, 32767u);
  EXPECT_EQ(r.leftOut, 4u);
  EXPECT_EQ(DefaultEnv().FileSize(r.kxdPath).value(), 32767u * 351);
  EXPECT_EQ(
      kxd::DeckImportMessage(big, r),
      "「big.tsv」から問題を 32,767 問作りました。\n問題ファイル: " + r.kxdPath +
          "\n(問題は 32,767 問までです。入らなかった分も下の数に含みます)\n\n"
          "入らなかったノート: 4 件\n・line 32771: the question is empty; record left out\n・…");
}

TEST(KxdDeckImport, DecksAreKnownByTheirNames) {
  for (const char* name : {"a.apkg", "b.COLPKG", "c.txt", "d.Tsv", "e.csv", "/x/日本語.apkg"})
    EXPECT_TRUE(kxd::IsDeckName(name)) << name;
  for (const char* name : {"a.kxd", "apkg", "b.apkg.kxd", "c.zip", ""})
    EXPECT_FALSE(kxd::IsDeckName(name)) << name;
}

}  // namespace
}  // namespace dovorez
