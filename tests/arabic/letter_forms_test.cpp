// Every letter of the table in its four positions: alone, after a beh, before a beh
// and between two.
#include <gtest/gtest.h>

#include "com/zentrova/Unicode.h"
#include "hex.h"
#include "letters.h"

using namespace arabic_test;
using com::zentrova::Unicode;

namespace {

// Checks which form the converter picks for a letter from its neighbours. allLetters() lists the
// letters with their expected forms, and the parameterised test puts a letter alone, after, before
// and between behs; a beh joins on both sides, so its own form shows whether a join took place.
// Output is in display order, so the letter typed last stands first in the expected text. The last
// test checks isLtr() on single characters.
struct Forms {
    char32_t letter;
    bool dual;
    char32_t isolated, final, medial, initial;  // medial and initial unused for right-joining
};

// Letters with the standard forms: in the presentation blocks they follow one another
// as isolated, final, initial, medial from the letter's first form.
Forms standard(char32_t letter, bool dual, char32_t first) {
    // The fields run medial then initial, the blocks initial then medial, hence + 3 before + 2.
    // For beh, 0xFE8F gives final 0xFE90, medial 0xFE92 and initial 0xFE91.
    return {letter, dual, first, first + 1, first + 3, first + 2};
}

std::vector<Forms> allLetters() {
    std::vector<Forms> v;
    const std::pair<char32_t, char32_t> duals[] = {
        {0x0628, 0xFE8F}, {0x062A, 0xFE95}, {0x062B, 0xFE99}, {0x062C, 0xFE9D}, {0x062D, 0xFEA1}, {0x062E, 0xFEA5},
        {0x0633, 0xFEB1}, {0x0634, 0xFEB5}, {0x0635, 0xFEB9}, {0x0636, 0xFEBD}, {0x0637, 0xFEC1}, {0x0638, 0xFEC5},
        {0x0639, 0xFEC9}, {0x063A, 0xFECD}, {0x0641, 0xFED1}, {0x0642, 0xFED5}, {0x0644, 0xFEDD}, {0x0645, 0xFEE1},
        {0x0646, 0xFEE5}, {0x067E, 0xFB56}, {0x0686, 0xFB7A}, {0x06A9, 0xFB8E}, {0x06AF, 0xFB92}};
    for (auto [l, f] : duals) v.push_back(standard(l, true, f));
    // These letters have two forms, so the medial and initial that standard() fills in belong to
    // other letters; with dual false the test does not read them.
    const std::pair<char32_t, char32_t> rights[] = {
        {0x0622, 0xFE81}, {0x0623, 0xFE83}, {0x0624, 0xFE85}, {0x0625, 0xFE87}, {0x0627, 0xFE8D}, {0x062F, 0xFEA9},
        {0x0630, 0xFEAB}, {0x0631, 0xFEAD}, {0x0632, 0xFEAF}, {0x0648, 0xFEED}, {0x0698, 0xFB8A}, {0x06C0, 0xFBA4}};
    for (auto [l, f] : rights) v.push_back(standard(l, false, f));
    // Letters with forms of their own.
    v.push_back({HEH, true, 0x0647, 0xFEEA, 0xFEEC, 0xFEEB});
    // Joins forward like a heh and borrows its medial and initial forms.
    v.push_back({TEH_MARBUTA, true, 0xFE93, 0xFE94, 0xFEEC, 0xFEEB});
    v.push_back({YEH, true, 0xFBFC, 0xFBFD, 0xFEF4, 0xFBFE});
    v.push_back({ALEF_MAKSURA, true, 0xFBFC, 0xFBFD, 0xFEF4, 0xFBFE});
    v.push_back({FARSI_YEH, true, 0xFBFC, 0xFBFD, 0xFEF4, 0xFBFE});
    v.push_back({0x06CE, true, 0x06CE, 0xFBFD, 0xFEF4, 0xFBFE});
    v.push_back({KAF, true, 0xFB8E, 0xFB8F, 0xFB91, 0xFB90});
    v.push_back({0x06B5, true, 0x06B5, 0xFEDE, 0xFEE0, 0xFEDF});
    // Standing alone it is expected as a plain hamza, 0x0621.
    v.push_back({YEH_HAMZA, true, 0x0621, 0xFE8A, 0xFE8C, 0xFE8B});
    v.push_back({TATWEEL, true, 0x0640, 0x0640, 0x0640, 0x0640});
    v.push_back({0x0695, false, 0x0695, 0xFEAE, 0, 0});
    v.push_back({0x06C6, false, 0x06C6, 0xFEEE, 0, 0});
    return v;
}

void PrintTo(const Forms& f, std::ostream* os) { *os << hex({f.letter}); }

struct LetterForms : ::testing::TestWithParam<Forms> {};

// Where the letter does not join forward, the beh after it has to come out isolated instead of
// final.
TEST_P(LetterForms, FormByPosition) {
    Unicode conv;
    const Forms& f = GetParam();
    const char32_t L = f.letter;
    EXPECT_EQ(hex(conv.toUnicode(Text{L})), hex({f.isolated}));
    EXPECT_EQ(hex(conv.toUnicode(Text{BEH, L})), hex({f.final, BEH_INI}));
    if (f.dual) {
        EXPECT_EQ(hex(conv.toUnicode(Text{L, BEH})), hex({BEH_FIN, f.initial}));
        EXPECT_EQ(hex(conv.toUnicode(Text{BEH, L, BEH})), hex({BEH_FIN, f.medial, BEH_INI}));
    } else {
        // Right-joining: never joins the letter after it.
        EXPECT_EQ(hex(conv.toUnicode(Text{L, BEH})), hex({BEH_ISO, f.isolated}));
        EXPECT_EQ(hex(conv.toUnicode(Text{BEH, L, BEH})), hex({BEH_ISO, f.final, BEH_INI}));
    }
}

INSTANTIATE_TEST_SUITE_P(Arabic, LetterForms, ::testing::ValuesIn(allLetters()), [](const auto& info) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "U%04X", static_cast<unsigned>(info.param.letter));
    return std::string(buf);
});

TEST(Direction, ByCharacter) {
    Unicode conv;
    // Spaces, full stops and both sets of Arabic digits count as left-to-right, so they keep their
    // order inside a run.
    for (char32_t c : {U'a', U'Z', U'0', U'9', U' ', U'\n', U'.', U'!', U'?', U';', char32_t{0xA0}, char32_t{0x0588},
                       char32_t{0x0660}, char32_t{0x0669}, char32_t{0x06F0}, char32_t{0x06F9}, char32_t{0x066A}})
        EXPECT_TRUE(conv.isLtr(c)) << std::hex << static_cast<unsigned>(c);
    // Hyphen, colon, comma and slashes are right-to-left and split a Latin run. 0x0589 is the
    // first code past the left-to-right default, 0x06FA the first past the extended digits.
    for (char32_t c : {U'-', U'[', U']', char32_t{0xAB}, char32_t{0xBB}, U'(', U')', U'"', U'/', U'\\', U':', U',',
                       char32_t{0x0589}, char32_t{0x0621}, char32_t{0x0628}, char32_t{0x064E}, char32_t{0x066B},
                       char32_t{0x06FA}, char32_t{0xFEFB}, char32_t{0x2026}, char32_t{0x1F319}})
        EXPECT_FALSE(conv.isLtr(c)) << std::hex << static_cast<unsigned>(c);
}

}  // namespace
