// The code-page-932 codec and the three text helpers. The same cases run on
// the iconv codec natively and on the Windows codec under Wine.
#include <gtest/gtest.h>

#include "base/trim.h"
#include "questions/cp932.h"
#include "questions/text.h"
#include "startup/startup.h"

namespace dovorez {
namespace {

struct CodecCase {
  const char* name;
  std::string bytes;
  std::string text;
};

class Cp932RoundTrip : public ::testing::TestWithParam<CodecCase> {};

// Each case must decode to its text and encode back to the same bytes, so these mappings hold both
// ways.
TEST_P(Cp932RoundTrip, DecodesAndEncodesBothWays) {
  const CodecCase& c = GetParam();
  EXPECT_EQ(cp932::Decode(c.bytes), c.text);
  EXPECT_EQ(cp932::Encode(c.text), c.bytes);
}

// The final lambda makes each case's name part of the test name.
INSTANTIATE_TEST_SUITE_P(
    Table, Cp932RoundTrip,
    ::testing::Values(CodecCase{"ascii", "Tokyo 2024", "Tokyo 2024"},
                      CodecCase{"backslash_and_tilde_stay_ascii", "C:\\a~b", "C:\\a~b"},
                      CodecCase{"hiragana", "\x82\xa0\x82\xa2", "あい"},
                      CodecCase{"kanji", "\x8d\x72\x90\xec", "荒川"},
                      CodecCase{"halfwidth_katakana", "\xb6\xc5", "ｶﾅ"},
                      CodecCase{"fullwidth_space", "\x81\x40", "\u3000"},
                      CodecCase{"wave_dash_is_fullwidth_tilde", "\x81\x60", "\uff5e"},
                      CodecCase{"nec_row13_circled_one", "\x87\x40", "\u2460"},
                      CodecCase{"ibm_extension", "\xfa\x5c", "\u7e8a"},  // 纊
                      CodecCase{"user_defined_area", "\xf0\x40", "\ue000"},
                      // The ends of the one-byte and lead-byte ranges.
                      CodecCase{"halfwidth_ends", "\xa1\xdf", "\uff61\uff9f"},
                      CodecCase{"last_lead_of_the_first_range", "\x9f\xfc", "\u6ecc"},    // 滌
                      CodecCase{"first_lead_of_the_second_range", "\xe0\x40", "\u6f3e"},  // 漾
                      CodecCase{"last_lead", "\xfc\x4b", "\u9ed1"}),                      // 黑
    [](const auto& info) { return std::string(info.param.name); });

struct DecodeCase {
  const char* name;
  std::string bytes;
  std::string text;
};

class Cp932Damaged : public ::testing::TestWithParam<DecodeCase> {};

// A byte that cannot start a character, or a lead byte followed by a byte that cannot be its
// trail, gives one replacement character, and the next byte is decoded on its own. A well-formed
// pair that maps to nothing gives a single replacement for both bytes.
TEST_P(Cp932Damaged, DecodesToReplacementWithoutSwallowingNeighbours) {
  EXPECT_EQ(cp932::Decode(GetParam().bytes), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Cp932Damaged,
    ::testing::Values(DecodeCase{"lone_lead_at_end", "A\x82", "A\uFFFD"},
                      DecodeCase{"lead_before_space",
                                 "\x82"
                                 " 1",
                                 "\uFFFD 1"},
                      DecodeCase{"lead_before_newline", "\x82\r\n", "\uFFFD\r\n"},
                      DecodeCase{"trail_read_alone",
                                 "\xa0"
                                 "B",
                                 "\uFFFD"
                                 "B"},
                      DecodeCase{"unused_single_bytes", "\x80\xfd\xff", "\uFFFD\uFFFD\uFFFD"},
                      DecodeCase{"lead_before_a_byte_that_is_no_trail",
                                 "\x81\xfd"
                                 "\x81\x7f",
                                 "\uFFFD\uFFFD\uFFFD\x7f"},
                      DecodeCase{"fd_is_no_lead_byte",
                                 "\xfd\x40"
                                 "\xfe\x9f",
                                 "\uFFFD@\uFFFD\uFFFD"},
                      DecodeCase{"unmapped_pair_is_one_replacement",
                                 "\x85\x40"
                                 "x",
                                 "\uFFFD"
                                 "x"}),
    [](const auto& info) { return std::string(info.param.name); });

// Each character that cannot be encoded becomes exactly one '?', even one that takes four bytes in
// UTF-8. CanEncode is false for any such character.
TEST(Cp932, UnencodableCharactersBecomeQuestionMarks) {
  EXPECT_EQ(cp932::Encode("a\u00e9b"), "a?b");  // é has no code-page-932 form
  EXPECT_EQ(cp932::Encode("\U0001F600"), "?");
  EXPECT_EQ(cp932::Encode("\u301c"), "?");  // WAVE DASH: no best-fit substitute
  EXPECT_EQ(cp932::Encode("\u0080"), "?");  // byte 0x80 is no character of its own
  EXPECT_FALSE(cp932::CanEncode("caf\u00e9"));
  EXPECT_FALSE(cp932::CanEncode("\u0080"));
  EXPECT_TRUE(cp932::CanEncode("東京ﾀﾜｰ 333m"));
}

// The result is the encoded bytes: "日本語ab" is 3 * 2 + 2 = 8 bytes. Only trailing ASCII spaces are
// removed; leading ones are kept.
TEST(ToAnsiBytes, DropsTrailingSpacesOnlyAndCountsBytes) {
  EXPECT_EQ(ToAnsiBytes("ab  ").size(), 2u);
  EXPECT_EQ(ToAnsiBytes("  ab").size(), 4u);
  EXPECT_EQ(ToAnsiBytes("日本語ab").size(), 8u);
  EXPECT_EQ(ToAnsiBytes("    "), "");
  EXPECT_EQ(ToAnsiBytes("あ\u3000"), "\x82\xa0\x81\x40");  // a full-width space is not trimmed
}

struct CutCase {
  const char* name;
  std::string bytes;
  int16_t position, count;
  std::string text;
};

class CutBytesTable : public ::testing::TestWithParam<CutCase> {};

// Position counts from 1, and a count of 0 takes the first position bytes. For example, position 2
// with count 3 on the four bytes of "あい" takes bytes 2 to 4. That range starts on a trail byte, so
// it decodes to a replacement followed by い.
TEST_P(CutBytesTable, CutsInBytesThenDecodesAndTrims) {
  const CutCase& c = GetParam();
  EXPECT_EQ(CutBytes(c.bytes, c.position, c.count), c.text);
}

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

INSTANTIATE_TEST_SUITE_P(
    Table, CutBytesTable,
    ::testing::Values(CutCase{"left_of_short_string_is_all", std::string(100, 'a'), 288, 0,
                              std::string(100, 'a')},
                      CutCase{"left_288_of_400", std::string(288, 'q') + std::string(112, 'x'), 288,
                              0, std::string(288, 'q')},
                      CutCase{"middle_at_289_of_300", std::string(288, 'q') + "answer  xyz ", 289,
                              60, "answer  xyz"},
                      CutCase{"middle_beyond_end_is_empty", std::string(288, 'q'), 289, 60, ""},
                      CutCase{"spaces_only_is_empty", std::string(60, ' '), 1, 60, ""},
                      CutCase{"double_byte_counts_two", Repeat("\x82\xa0", 3), 2, 0, "あ"},
                      CutCase{"cut_lead_byte_at_end", "\x82\xa0\x82", 3, 0, "あ\uFFFD"},
                      CutCase{"range_starting_on_trail_byte", "\x82\xa0\x82\xa2", 2, 3, "\uFFFDい"},
                      CutCase{"trims_both_sides", "  Q  ", 5, 0, "Q"},
                      // Values the program never passes: nothing is read before the
                      // string, and a count below zero takes nothing.
                      CutCase{"left_of_a_negative_length_is_empty", "abc", -5, 0, ""},
                      CutCase{"position_below_one_starts_at_the_first_byte", "abc", 0, 2, "ab"},
                      CutCase{"negative_position_starts_at_the_first_byte", "abc", -4, 1, "a"},
                      CutCase{"negative_count_takes_nothing", "abc", 1, -3, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The string is cut at its first NUL, then ASCII spaces are trimmed from both ends; full-width
// spaces stay.
TEST(TrimNull, CutsAtFirstNulAndTrimsSpaces) {
  EXPECT_EQ(TrimNull(std::string("abc\0def", 7)), "abc");
  EXPECT_EQ(TrimNull(std::string("\0def", 4)), "");
  EXPECT_EQ(TrimNull("  abc  "), "abc");
  EXPECT_EQ(TrimNull(std::string(" MS Gothic \0\0\0", 14)), "MS Gothic");
  EXPECT_EQ(TrimNull("\u3000x\u3000"), "\u3000x\u3000");
}

}  // namespace
}  // namespace dovorez

namespace dovorez {
namespace {

// Control characters become \n, \t, \r or \xNN escapes. The limit of 80 counts characters, not
// bytes: 79 x's plus 日本 is 81 characters, so 日 is kept and the ellipsis follows.
TEST(QuoteForMessage, EscapesControlsAndCutsLongTexts) {
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"plain", "plain"},
      {"a b~", "a b~"},  // a space and the last printable character stay
      {"a\nb\tc\rd", "a\\nb\\tc\\rd"},
      {std::string("nul\0bell\x07", 9), "nul\\x00bell\\x07"},
      {"日本語", "日本語"},
      {std::string(81, 'x'), std::string(80, 'x') + "…"},
      {std::string(80, 'x'), std::string(80, 'x')},
      // Cut between characters, never inside one.
      {std::string(79, 'x') + "日本", std::string(79, 'x') + "日…"},
  };
  for (const Case& c : cases) EXPECT_EQ(QuoteForMessage(c.in), c.out) << c.in;
}

// With default platform facts, a preview line of 30000 digits ending in a newline overflows the
// handle. The error must stay under 400 bytes and must contain no raw newline.
TEST(QuoteForMessage, AHugeCommandLineMakesAShortStartupMessage) {
  PlatformFacts f;
  const std::string line = "/p " + std::string(30000, '9') + "\n";
  StartupDecision d = DecideStartup(line, f, [] { return Result<Settings>(Settings{}); });
  ASSERT_EQ(d.mode, Mode::kError);
  EXPECT_LT(d.error.size(), 400u);
  EXPECT_EQ(d.error.find('\n'), std::string::npos);
}

}  // namespace
}  // namespace dovorez
