// dovorez-kxd reading Anki packages that tests/unit/make_anki_packages.py
// makes in each layout Anki writes.
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "questions/questions.h"
#include "support/test_support.h"
#include "tools/kxd/anki_package.h"
#include "tools/kxd/deck_import.h"

namespace dovorez {
namespace {

const std::string kDir = DOVOREZ_ANKI_PACKAGES_DIR;

using Records = std::vector<std::pair<std::string, std::string>>;

Records RecordsOf(const std::string& kxd) {
  Records out;
  QuestionTable t = QuestionTable::FromBytes(kxd);
  for (int i = 0; !t.builtin() && i < t.recordCount(); ++i) {
    QuestionFields f = ExtractFields(t.recordText(static_cast<size_t>(i)));
    out.emplace_back(f.question, f.answer);
  }
  return out;
}

std::string AllOf(const std::vector<std::string>& lines) {
  std::string all;
  for (const auto& l : lines) all += l + "\n";
  return all;
}

TEST(KxdPackage, EveryLayoutGivesTheSameRecords) {
  const Records expected = {
      {"日本一高い山は？", "富士山"},
      {"日本の首都は？ （都道府県）", "東京&都"},
      {"漢字(かんじ)の読(よ)み", "かんじのよみ"},
      {"山(やま)と川(かわ)", "やまとかわ"},
      {"[首都]は日本の首都です。", "東京"},
      {"東京は[...]の首都です。", "日本"},
      {"犬の鳴き声", "ワン"},
      {"北海道の 道庁所在地は？", "札幌市"},
  };
  for (const char* name : {"legacy.apkg", "anki21.apkg", "current.apkg", "current.colpkg"}) {
    kxd::PackResult r = kxd::PackPackage(kDir + "/" + name, {});
    ASSERT_TRUE(r.fatal.ok()) << name << ": " << r.fatal.message();
    EXPECT_EQ(RecordsOf(r.kxd), expected) << name;
    ASSERT_EQ(r.errors.size(), 1u) << name;
    EXPECT_NE(r.errors[0].find("note 6 (deck Default): the question is empty once its markup"),
              std::string::npos)
        << r.errors[0];
    EXPECT_NE(AllOf(r.warnings).find("1 field held line breaks"), std::string::npos) << name;
  }
}

TEST(KxdPackage, ACollectionManyTimesTheDecompressorsBufferIsReadWhole) {
  Records expected;
  for (int n = 1; n <= 3000; ++n)
    expected.emplace_back("問" + std::to_string(n), "答" + std::to_string(n));
  kxd::PackResult r = kxd::PackPackage(kDir + "/many.apkg", {});
  ASSERT_TRUE(r.fatal.ok()) << r.fatal.message();
  EXPECT_EQ(RecordsOf(r.kxd), expected);
}

TEST(KxdPackage, DecksFieldsByNameAndFurigana) {
  struct Case {
    const char* package;
    std::string question, answer, deck;
    kxd::Furigana furigana;
    Records records;
    std::string errors;
  };
  const Case cases[] = {
      // A deck with its subdecks; the current layout keeps levels apart with 0x1F.
      {"current.apkg", "", "", "日本語", kxd::Furigana::kKana,
       Records{{"かんじのよみ", "かんじのよみ"}, {"やまとかわ", "やまとかわ"}}, ""},
      {"legacy.apkg", "", "", "日本語::漢字", kxd::Furigana::kKanji,
       Records{{"漢字の読み", "かんじのよみ"}, {"山と川", "やまとかわ"}}, ""},
      // Fields by name: notes of note types without them are counted by note type.
      {"current.apkg", "意味", "単語", "", kxd::Furigana::kParen,
       Records{{"reading", "漢字(かんじ)の読(よ)み"}, {"mountain & river", "山(やま)と川(かわ)"}},
       "note type \"Basic\" has no field 意味 / 単語: 5 notes left out\n"
       "note type \"Cloze\" has no field 意味 / 単語: 1 note left out\n"},
      // By number: a note type with fewer fields is counted the same way.
      {"legacy.apkg", "3", "1", "", kxd::Furigana::kParen,
       Records{{"reading", "漢字(かんじ)の読(よ)み"}, {"mountain & river", "山(やま)と川(かわ)"}},
       "note type \"Basic\" has no field 3 / 1: 5 notes left out\n"
       "note type \"Cloze\" has no field 3 / 1: 1 note left out\n"},
      // A note whose note type is missing has no named fields, but its fields by number.
      {"orphan.apkg", "Front", "", "", kxd::Furigana::kParen, Records{{"山", "川"}},
       "these notes have no field Front: 1 note left out\n"},
      {"orphan.apkg", "1", "", "", kxd::Furigana::kParen, Records{{"山", "川"}, {"孤", "独"}}, ""},
  };
  for (const Case& c : cases) {
    kxd::PackOptions o;
    o.questionField = c.question;
    o.answerField = c.answer;
    o.deck = c.deck;
    o.furigana = c.furigana;
    kxd::PackResult r = kxd::PackPackage(kDir + "/" + c.package, o);
    ASSERT_TRUE(r.fatal.ok()) << r.fatal.message();
    EXPECT_EQ(RecordsOf(r.kxd), c.records) << c.package << " " << c.question << c.deck;
    EXPECT_EQ(AllOf(r.errors), c.errors);
  }
}

// A learner's collection as current Anki keeps it: cards with decks of their
// own, cards in filtered decks, notes with an empty side, text typed on macOS.
TEST(KxdPackage, ALearnersCollectionByDeckAsAnkiCountsIt) {
  struct Case {
    std::string deck;
    Records records;
    std::string errors;
  };
  const std::string emptyBack = "note 6 (deck 日本語::N5): the answer is empty; record left out\n";
  const std::string heart =
      "note 8 (deck 日本語::N4): \"♥\" has no code page 932 (Shift_JIS) form; record left out\n";
  const Case cases[] = {
      {"",
       {{"食べる", "to eat"},
        {"飲む", "to drink"},
        {"見る", "to see"},
        {"～について", "about ～"},
        {"∥－￠￡￢―", "記号"},
        {"行く", "to go"}},
       "note 5: the question is empty; record left out\n" + emptyBack + heart},
      // A note is in the deck when any of its cards is there (the second card
      // of 飲む) or has it as its home deck (見る, in a filtered deck); a note
      // without cards is in none. Names compare without regard to case.
      {"日本語::n5", {{"食べる", "to eat"}, {"飲む", "to drink"}, {"見る", "to see"}}, emptyBack},
      {"日本語",
       {{"食べる", "to eat"},
        {"飲む", "to drink"},
        {"見る", "to see"},
        {"～について", "about ～"},
        {"∥－￠￡￢―", "記号"}},
       emptyBack + heart},
      {"DEFAULT", {{"飲む", "to drink"}, {"行く", "to go"}}, ""},
      {"filtered deck 1", {{"見る", "to see"}}, ""},
  };
  for (const char* name : {"learner.colpkg", "learner.apkg"})
    for (const Case& c : cases) {
      kxd::PackOptions o;
      o.deck = c.deck;
      kxd::PackResult r = kxd::PackPackage(kDir + "/" + name, o);
      ASSERT_TRUE(r.fatal.ok()) << name << " " << c.deck << ": " << r.fatal.message();
      EXPECT_EQ(RecordsOf(r.kxd), c.records) << name << " " << c.deck;
      EXPECT_EQ(AllOf(r.errors), c.errors) << name << " " << c.deck;
    }
  // 〜 and the others are written as Windows writes them.
  kxd::PackResult r = kxd::PackPackage(kDir + "/learner.colpkg", {});
  ASSERT_EQ(r.kxd.size(), 6u * 351);
  EXPECT_EQ(r.kxd.substr(3 * 351, 10), "\x81\x60\x82\xc9\x82\xc2\x82\xa2\x82\xc4");
  EXPECT_EQ(r.kxd.substr(4 * 351, 14), "\x81\x61\x81\x7c\x81\x91\x81\x92\x81\xca\x81\x5c  ");
}

TEST(KxdPackage, WhatIsNoPackageOrAsksForWhatItLacksIsToldAndPacksNothing) {
  const std::string text = testing::TempDir() + "/text.apkg";
  std::ofstream(text) << "Q\tA\n";
  struct Case {
    std::string path, question, deck, says;
  };
  const Case cases[] = {
      {text, "", "", "text.apkg: not an Anki package (Not a zip archive)"},
      {kDir + "/nosuch.apkg", "", "", "nosuch.apkg: not an Anki package (No such file)"},
#ifndef _WIN32
      {text + "/in.apkg", "", "", "in.apkg: not an Anki package (Read error: Not a directory)"},
#else
      {text + "/in.apkg", "", "", "in.apkg: not an Anki package (Read error"},
#endif
      // Damaged packages.
      {kDir + "/cut.apkg", "", "", "cut.apkg: its collection is cut short"},  // before its checksum
      {kDir + "/empty.apkg", "", "", "empty.apkg: not an Anki collection (no such table: col)"},
      {kDir + "/short.apkg", "", "", "short.apkg: its collection is shorter than the zip says"},
      {kDir + "/halved.apkg", "", "", "halved.apkg: its collection is cut short"},  // mid-block
      {kDir + "/newer.apkg", "", "", "newer.apkg: not an Anki collection (file is not a database)"},
      {kDir + "/tiny.apkg", "", "", "tiny.apkg: not an Anki collection (file is not a database)"},
      {kDir + "/case.apkg", "", "",
       "case.apkg: a zip without an Anki collection in it (no collection.anki2, collection.anki21 "
       "or collection.anki21b)"},
      {kDir + "/legacy.apkg", "Expression", "",
       "no note type has a field named \"Expression\" (the fields are: Basic: Front, Back; "
       "日本語: 単語, 読み, 意味; Cloze: Text, Back Extra)"},
      {kDir + "/current.apkg", "", "歴史",
       "no deck is named \"歴史\" (the decks are: Default, 日本語::漢字, 地理)"},
  };
  for (const Case& c : cases) {
    kxd::PackOptions o;
    o.questionField = c.question;
    o.deck = c.deck;
    kxd::PackResult r = kxd::PackPackage(c.path, o);
    EXPECT_NE(r.fatal.message().find(c.says), std::string::npos) << r.fatal.message();
    EXPECT_EQ(r.records, 0u);
  }
}

#ifndef _WIN32
// Packages read again and again, whole and damaged, give back their memory
// and their descriptors: a zip, a decompressor or a database left open would
// grow the heap by tens of kilobytes a package.
TEST(KxdPackage, ReadingGivesBackMemoryAndDescriptors) {
  if (!test::HeapIsMeasured()) GTEST_SKIP() << "the heap is the sanitizer's";
  auto round = [] {
    for (const char* name : {"legacy.apkg", "anki21.apkg", "current.apkg", "current.colpkg",
                             "cut.apkg", "empty.apkg", "short.apkg"})
      kxd::PackPackage(kDir + "/" + name, {});
  };
  for (int i = 0; i < 5; ++i) round();
  const size_t heap = test::HeapInUse(), descriptors = test::OpenDescriptors();
  for (int i = 0; i < 20; ++i) round();
  // The libraries' own caches move by about a kilobyte a round; one zip left
  // open keeps tens of kilobytes.
  EXPECT_LT(test::HeapInUse(), heap + 20 * 8192) << heap << " -> " << test::HeapInUse();
  EXPECT_EQ(test::OpenDescriptors(), descriptors);
}
#endif

}  // namespace
}  // namespace dovorez

namespace dovorez {
namespace {

// The settings window converts a deck on a thread of its own: the largest
// learners' decks (50,000 notes, more than the saver counts) too.
TEST(KxdPackage, ALargeDeckConvertsOnAThreadOfItsOwn) {
  test::ScratchDir dir;
  kxd::DeckImport r;
  std::thread worker(
      [&] { r = kxd::ImportDeck(kDir + "/large.apkg", dir.Name("data"), DefaultEnv()); });
  worker.join();
  EXPECT_EQ(r.failure, "");
  EXPECT_EQ(r.questions, 32767u);
  EXPECT_EQ(r.leftOut, 50000u - 32767u);
}

}  // namespace
}  // namespace dovorez
