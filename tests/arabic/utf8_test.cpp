// UTF-8 in and out of the converter.
#include <gtest/gtest.h>

#include "com/zentrova/utf8.h"
#include "hex.h"

using arabic_test::hex;
namespace utf8 = com::zentrova::utf8;

namespace {

TEST(Utf8, RoundTripAtEveryLengthBoundary) {
    // The first and last code points of each encoded length, with D7FF and E000 on either side of
    // the surrogates, which UTF-8 cannot carry.
    const std::u32string t{0x0000, 0x007F, 0x0080, 0x07FF, 0x0800, 0xD7FF, 0xE000, 0xFFFF, 0x10000, 0x10FFFF};
    std::string bytes = utf8::encode(t);
    EXPECT_EQ(bytes.size(), 1u + 1 + 2 + 2 + 3 + 3 + 3 + 3 + 4 + 4);
    EXPECT_EQ(hex(utf8::decode(bytes)), hex(t));
}

TEST(Utf8, IllFormedSequencesOneReplacementPerMaximalPart) {
    constexpr char32_t R = utf8::kReplacement;
    // A lead byte and the valid bytes after it count as one part: E0 A0 gives one R, but E0 80
    // gives two because A0 is the lowest second byte after E0. The literal before the letter a is
    // split, since a hex escape would swallow the a as another digit.
    const std::pair<std::string, std::u32string> cases[] = {
        {"\x80", {R}},
        {"\xBF\x80", {R, R}},
        {"\xC0\x80", {R, R}},              // overlong NUL
        {"\xC1\xBF", {R, R}},
        {"\xE0\x80\x80", {R, R, R}},       // overlong three-byte
        {"\xE0\xA0", {R}},                 // truncated at the end
        {"\xE0\xA0" "a", {R, 'a'}},        // truncated before a letter
        {"\xED\xA0\x80", {R, R, R}},       // encoded surrogate
        {"\xF0\x80\x80\x80", {R, R, R, R}},
        {"\xF0\x9F\x8C", {R}},
        {"\xF4\x90\x80\x80", {R, R, R, R}},
        {"\xF5\x80", {R, R}},
        {"\xFE\xFF", {R, R}},
        {"\xD8\xA8\xD8", {0x0628, R}},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(hex(utf8::decode(in)), hex(out)) << hex(utf8::decode(in));
}

TEST(Utf8, CodePointsOutsideUnicodeAreWrittenAsReplacement) {
    // Two surrogates and two values above 10FFFF: each becomes one replacement, so four go in and
    // four come out.
    EXPECT_EQ(utf8::encode(std::u32string{0xD800, 0xDFFF, 0x110000, 0xFFFFFFFF}),
              utf8::encode(std::u32string(4, utf8::kReplacement)));
}

}  // namespace
