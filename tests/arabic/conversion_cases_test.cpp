// Conversion of whole texts: input code points in logical order, output in display order.
#include <gtest/gtest.h>

#include "com/zentrova/Unicode.h"
#include "com/zentrova/utf8.h"
#include "hex.h"
#include "letters.h"

using namespace arabic_test;
using com::zentrova::Unicode;
namespace utf8 = com::zentrova::utf8;

namespace {

// Feeds whole texts to the converter and compares the result code point by code point, with hex()
// making differences readable. A row of kCases goes through both the UTF-32 and the UTF-8 entry, a
// row of kByteCases through the UTF-8 entry with ill-formed bytes. Output is in display order:
// Arabic comes out last letter first, while a run of left-to-right characters keeps its inner
// order. The single tests after the tables cover a second conversion, reuse of one converter, its
// constructor flag and the pre-pass on its own.
struct Case {
    const char* name;
    Text in;
    Text out;
};

// In beh_lam_alef the lam and alef fuse into one character, in its joined form 0xFEFC because a
// beh precedes, and stand before the beh that was typed first. Brackets are mirrored as well as
// moved: reversing "(x)" alone would give ")x(", so each is swapped to open the right way again. A
// lone Arabic digit turns into its ASCII digit, but two in a row stay as they are. The names
// become test names, so they must be unique and hold just letters, digits and underscores.
const Case kCases[] = {
    // Joining and ligatures
    {"lam_alef", {LAM, ALEF}, {0xFEFB}},
    {"beh_lam_alef", {BEH, LAM, ALEF}, {0xFEFC, BEH_INI}},
    {"beh_beh", {BEH, BEH}, {BEH_FIN, BEH_INI}},
    {"alef_does_not_join_forward", {ALEF, BEH}, {BEH_ISO, ALEF_ISO}},
    {"right_joining_in_the_middle", {BEH, DAL, BEH}, {BEH_ISO, 0xFEAA, BEH_INI}},
    {"tatweel_joins_both_ways", {BEH, TATWEEL, BEH}, {BEH_FIN, TATWEEL, BEH_INI}},
    {"lone_tatweel", {TATWEEL}, {TATWEEL}},
    {"teh_marbuta_joins_forward_as_heh", {TEH_MARBUTA, BEH}, {BEH_FIN, 0xFEEB}},
    {"yeh_alone_is_dotless", {YEH}, {0xFBFC}},
    {"yeh_hamza_alone_is_hamza", {YEH_HAMZA}, {HAMZA}},
    {"hamza_breaks_joining", {BEH, HAMZA, BEH}, {BEH_ISO, HAMZA, BEH_ISO}},
    {"latin_letter_breaks_joining", {BEH, 'a', BEH}, {BEH_ISO, 'a', BEH_ISO}},
    {"two_lam_alefs", {LAM, ALEF, LAM, ALEF}, {0xFEFB, 0xFEFB}},
    {"lam_alef_hamza_medial", {BEH, LAM, ALEF_HAMZA}, {0xFEF8, BEH_INI}},
    {"lam_alef_hamza_below_medial", {BEH, LAM, ALEF_HAMZA_BELOW}, {0xFEFA, BEH_INI}},
    {"lam_alef_madda_medial", {BEH, LAM, ALEF_MADDA}, {0xFEF6, BEH_INI}},
    {"lam_alef_hamza", {LAM, ALEF_HAMZA}, {0xFEF7}},
    {"lam_alef_madda", {LAM, ALEF_MADDA}, {0xFEF5}},
    {"lam_alef_hamza_below", {LAM, ALEF_HAMZA_BELOW}, {0xFEF9}},
    // Marks
    {"mark_keeps_joining", {BEH, FATHA, BEH}, {BEH_FIN, FATHA, BEH_INI}},
    {"two_marks_keep_joining", {BEH, FATHA, SHADDA, BEH}, {BEH_FIN, SHADDA, FATHA, BEH_INI}},
    {"mark_before_any_letter", {FATHA, BEH}, {BEH_ISO, FATHA}},
    {"dammatan_private_use", {BEH, DAMMATAN}, {0xE824, BEH_ISO}},
    {"only_marks", {FATHA, DAMMATAN, SHADDA}, {SHADDA, 0xE824, FATHA}},
    {"mark_after_latin", {'a', FATHA}, {FATHA, 'a'}},
    {"mark_between_lam_and_alef_keeps_them_apart", {LAM, FATHA, ALEF}, {ALEF_FIN, FATHA, LAM_INI}},
    {"madda_without_alef_breaks_joining", {BEH, MADDA_ABOVE, BEH}, {BEH_ISO, MADDA_ABOVE, BEH_ISO}},
    // Runs of left-to-right characters
    {"empty", {}, {}},
    {"only_ltr", U"Good night 42.\n", U"Good night 42.\n"},
    {"latin_run_takes_the_space", {SEEN, LAM, ALEF, MEEM, ' ', 'a', 'b', 'c'},
     {' ', 'a', 'b', 'c', MEEM_ISO, 0xFEFC, SEEN_INI}},
    {"full_stop_first", {SEEN, LAM, ALEF, MEEM, '.'}, {'.', MEEM_ISO, 0xFEFC, SEEN_INI}},
    {"space_between_words", {SEEN, ' ', SEEN}, {SEEN_ISO, ' ', SEEN_ISO}},
    {"second_line_first", {SEEN, LF, BEH}, {BEH_ISO, LF, SEEN_ISO}},
    {"crlf_kept_in_order", {SEEN, CR, LF, BEH}, {BEH_ISO, CR, LF, SEEN_ISO}},
    {"latin_line_then_arabic_line", {'a', 'b', LF, SEEN}, {SEEN_ISO, 'a', 'b', LF}},
    {"comma_splits_latin", {'a', ',', 'b'}, {'b', AR_COMMA, 'a'}},
    {"comma_in_latin_sentence", U"Hi, you", {' ', 'y', 'o', 'u', AR_COMMA, 'H', 'i'}},
    {"hyphen_is_rtl", U"a-b", U"b-a"},
    {"colon_is_rtl", U"a:b", U"b:a"},
    {"quote_solidus_backslash_are_rtl", U"\"a/b\\", U"\\b/a\""},
    {"embedded_nul_is_ltr", {0, BEH}, {BEH_ISO, 0}},
    // Brackets and punctuation
    {"parentheses_mirrored", {'(', SEEN, LAM, ALEF, MEEM, ')'}, {'(', MEEM_ISO, 0xFEFC, SEEN_INI, ')'}},
    {"guillemets_mirrored", {LAQUO, SEEN, RAQUO}, {LAQUO, SEEN_ISO, RAQUO}},
    {"square_brackets_mirrored", {'[', SEEN, ']'}, {'[', SEEN_ISO, ']'}},
    {"latin_in_parentheses", U"a(b)", U"(b)a"},
    {"arabic_question_mark", {SEEN, AR_QUESTION}, {AR_QUESTION, SEEN_ISO}},
    {"ellipsis_is_rtl", {SEEN, 0x2026}, {0x2026, SEEN_ISO}},
    // Digits
    {"lone_arabic_indic_digit", {AR_DIGIT_0 + 5}, {'5'}},
    {"lone_extended_digit", {FA_DIGIT_0 + 5}, {'5'}},
    {"lone_percent", {AR_PERCENT}, {'%'}},
    {"lone_digit_between_letters", {SEEN, FA_DIGIT_0 + 7, SEEN}, {SEEN_ISO, '7', SEEN_ISO}},
    {"two_arabic_indic_digits_kept", {ALEF, AR_DIGIT_0 + 1, AR_DIGIT_0 + 2, BEH},
     {BEH_ISO, AR_DIGIT_0 + 1, AR_DIGIT_0 + 2, ALEF_ISO}},
    {"three_arabic_indic_digits_kept", {AR_DIGIT_0 + 1, AR_DIGIT_0 + 2, AR_DIGIT_0 + 3},
     {AR_DIGIT_0 + 1, AR_DIGIT_0 + 2, AR_DIGIT_0 + 3}},
    {"two_extended_digits_kept", {FA_DIGIT_0 + 1, FA_DIGIT_0 + 2}, {FA_DIGIT_0 + 1, FA_DIGIT_0 + 2}},
    {"digits_of_both_sets_kept", {AR_DIGIT_0 + 1, FA_DIGIT_0 + 2}, {AR_DIGIT_0 + 1, FA_DIGIT_0 + 2}},
    {"digit_and_percent_kept", {AR_DIGIT_0 + 5, AR_PERCENT}, {AR_DIGIT_0 + 5, AR_PERCENT}},
    {"digit_with_spaces_kept", {BEH, ' ', AR_DIGIT_0 + 4, ' ', BEH}, {BEH_ISO, ' ', AR_DIGIT_0 + 4, ' ', BEH_ISO}},
    {"ascii_digits_after_arabic", {BEH, '1', '2'}, {'1', '2', BEH_ISO}},
    // No-break spaces
    {"no_break_space_removed", {'x', NBSP, 'y'}, {'x', 'y'}},
    {"no_break_space_between_letters", {BEH, NBSP, BEH}, {BEH_ISO, BEH_ISO}},
    {"alef_lam_initial_across_no_break_space", {LAM_INI, NBSP, ALEF_FIN}, {ALEF_FIN, LAM_INI}},
    {"alef_lam_medial_across_no_break_space", {LAM_MED, NBSP, ALEF_FIN}, {0xFEFC}},
    {"alef_hamza_lam_initial_across_no_break_space", {LAM_INI, NBSP, 0xFE84}, {0xFEF7}},
    // Pre-pass
    {"alef_madda_joined", {ALEF, MADDA_ABOVE}, {0xFE81}},
    {"lam_alef_madda_joined", {LAM, ALEF, MADDA_ABOVE}, {0xFEF5}},
    {"beh_alef_madda_joined", {BEH, ALEF, MADDA_ABOVE}, {0xFE82, BEH_INI}},
    {"farsi_yeh_final", {BEH, FARSI_YEH}, {0xFBFD, BEH_INI}},
    {"zwnj_as_space", {BEH, ZWNJ, BEH}, {BEH_ISO, ' ', BEH_ISO}},
    {"rlm_as_space", {BEH, RLM, BEH}, {BEH_ISO, ' ', BEH_ISO}},
    {"not_sign_as_space", {BEH, NOT_SIGN, BEH}, {BEH_ISO, ' ', BEH_ISO}},
    {"persian_word_with_zwnj", {MEEM, FARSI_YEH, ZWNJ, KHAH, WAW, ALEF, BEH, MEEM},
     {0xFEE2, BEH_INI, ALEF_ISO, 0xFEEE, 0xFEA7, ' ', 0xFBFD, 0xFEE3}},
    // Characters without an entry
    {"unknown_below_0589_is_ltr", {BEH, 0x00E9, 0x0416, BEH}, {BEH_ISO, 0x00E9, 0x0416, BEH_ISO}},
    {"combining_mark_below_0589_is_ltr", {'e', 0x0300}, {'e', 0x0300}},
    {"just_below_0589_is_ltr", {'a', 0x0588, 'b'}, {'a', 0x0588, 'b'}},
    {"0589_is_rtl", {'a', 0x0589, 'b'}, {'b', 0x0589, 'a'}},
    {"hebrew_is_rtl", {'a', 0x05D0, 0x05D1, 'b'}, {'b', 0x05D1, 0x05D0, 'a'}},
    {"non_bmp_between_letters", {BEH, MOON, BEH}, {BEH_ISO, MOON, BEH_ISO}},
    {"non_bmp_between_latin", {'a', MOON, 'b'}, {'b', MOON, 'a'}},
    {"non_bmp_pair_reversed_whole", {MOON, 0x1F31F}, {0x1F31F, MOON}},
};

// GoogleTest finds this by argument type and uses it to print a parameter; without it a failing
// row would show as raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name << ' ' << hex(c.in); }

struct ConversionCases : ::testing::TestWithParam<Case> {};

TEST_P(ConversionCases, CodePointsInDisplayOrder) {
    Unicode conv;
    const Case& c = GetParam();
    Text got = conv.toUnicode(std::u32string_view(c.in));
    EXPECT_EQ(hex(got), hex(c.out));
    // The UTF-8 entry gives the same characters.
    EXPECT_EQ(hex(utf8::decode(conv.toUnicode(std::string_view(utf8::encode(c.in))))), hex(c.out));
}

INSTANTIATE_TEST_SUITE_P(Arabic, ConversionCases, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct ByteCase {
    const char* name;
    std::string in;
    Text out;
};

// The replacement character that stands for undecodable bytes. It counts as right-to-left, so it
// splits a Latin run.
constexpr char32_t R = 0xFFFD;

// A sequence that starts well but is cut short gives one replacement, so E2 82 yields one. Bytes
// that cannot belong to a valid sequence give one apiece: two for C0 AF, four for F4 90 80 80 and
// six for the encoded surrogate pair. Literals are split where a hex digit follows an escape, as
// in "a\xFF" "b", because \xFFb would be read as a single escape.
const ByteCase kByteCases[] = {
    {"invalid_byte_is_rtl", "a\xFF" "b", {'b', R, 'a'}},
    {"truncated_two_byte", "\xD8", {R}},
    {"truncated_after_letter", "\xD8\xA8\xD8", {R, BEH_ISO}},
    {"truncated_three_byte_one_replacement", "a\xE2\x82", {R, 'a'}},
    {"overlong", "\xC0\xAF", {R, R}},
    {"encoded_surrogate_pair", "\xED\xA0\xBC\xED\xBC\x99", {R, R, R, R, R, R}},
    {"above_10ffff", "\xF4\x90\x80\x80", {R, R, R, R}},
    {"lone_continuation_between_letters", "\xD8\xA8\x80\xD8\xA8", {BEH_ISO, R, BEH_ISO}},
    {"moon_kept_whole", "a\xF0\x9F\x8C\x99" "b", {'b', MOON, 'a'}},
};

void PrintTo(const ByteCase& c, std::ostream* os) { *os << c.name; }

struct ByteCases : ::testing::TestWithParam<ByteCase> {};

TEST_P(ByteCases, IllFormedUtf8ComesThroughAsReplacement) {
    Unicode conv;
    const ByteCase& c = GetParam();
    std::string got = conv.toUnicode(std::string_view(c.in));
    EXPECT_EQ(hex(utf8::decode(got)), hex(c.out));
    // Decoding would turn malformed output into replacements too and so hide it from the check
    // above; comparing the bytes does not.
    EXPECT_EQ(got, utf8::encode(c.out));  // well-formed output
}

INSTANTIATE_TEST_SUITE_P(Arabic, ByteCases, ::testing::ValuesIn(kByteCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Conversion, ConvertingTwiceReadsBackwards) {
    Unicode conv;
    Text once = conv.toUnicode(Text{SEEN, LAM, ALEF, MEEM});
    ASSERT_EQ(hex(once), hex({MEEM_ISO, 0xFEFC, SEEN_INI}));
    // The letters already have their shapes and keep them, but the order is reversed again, so a
    // text must be converted just once.
    EXPECT_EQ(hex(conv.toUnicode(once)), hex({SEEN_INI, 0xFEFC, MEEM_ISO}));
}

TEST(Conversion, LoneSurrogateValuesPassWithoutHarm) {
    Unicode conv;
    // The conversion reorders values that are not valid characters without changing them. It is
    // encode() that turns the two surrogates and 0x110000 into one replacement each.
    Text got = conv.toUnicode(Text{BEH, 0xD83C, 0xDF19, 0x110000});
    EXPECT_EQ(hex(got), hex({0x110000, 0xDF19, 0xD83C, BEH_ISO}));
    EXPECT_EQ(utf8::encode(got), utf8::encode(Text{R, R, R, BEH_ISO}));
}

TEST(Conversion, ScratchBuffersDoNotLeakBetweenCalls) {
    Unicode conv;
    std::string longText = utf8::encode(Text(200, BEH));
    conv.toUnicode(std::string_view(longText));
    // Two letters after a text of 200 must give exactly two, with nothing left over from the
    // longer call.
    EXPECT_EQ(hex(utf8::decode(conv.toUnicode(std::string_view(utf8::encode(Text{ALEF, BEH}))))),
              hex({BEH_ISO, ALEF_ISO}));
}

TEST(Conversion, WithoutDigitEntriesALoneDigitStays) {
    Unicode conv(false);
    EXPECT_EQ(hex(conv.toUnicode(Text{AR_DIGIT_0 + 5})), hex({AR_DIGIT_0 + 5}));
    EXPECT_EQ(hex(conv.toUnicode(Text{SEEN, FA_DIGIT_0 + 5, SEEN})), hex({SEEN_ISO, FA_DIGIT_0 + 5, SEEN_ISO}));
    // The constructor flag governs the digits alone: the Arabic percent sign still becomes '%'.
    EXPECT_EQ(hex(conv.toUnicode(Text{AR_PERCENT})), hex({'%'}));
}

TEST(Conversion, ManyMarksAfterOneLetter) {
    // One letter with many marks after it: every mark comes out, the letter joins on.
    Unicode conv;
    Text in{BEH};
    in.append(5000, FATHA);
    in.push_back(BEH);
    Text got = conv.toUnicode(in);
    // 5002 code points go in and 5002 come out. The front is the letter typed last, in its final
    // form, so the join reaches across the 5000 marks.
    ASSERT_EQ(got.size(), in.size());
    EXPECT_EQ(got.front(), BEH_FIN);
    EXPECT_EQ(got.back(), BEH_INI);
}

TEST(PrePass, OnlyThePrePass) {
    Unicode conv;
    // Eight code points become seven, still in logical order and unshaped. The first alef takes
    // the madda after it, the Farsi yeh becomes a yeh, and ZWNJ, RLM and the not sign become
    // spaces. The last madda follows no alef and stays.
    EXPECT_EQ(hex(conv.farsiCorrection(Text{ALEF, MADDA_ABOVE, ALEF, FARSI_YEH, ZWNJ, RLM, NOT_SIGN, MADDA_ABOVE})),
              hex({ALEF_MADDA, ALEF, YEH, ' ', ' ', ' ', MADDA_ABOVE}));
}

}  // namespace
