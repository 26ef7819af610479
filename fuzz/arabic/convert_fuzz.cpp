// Fuzzes the text converter. The first byte picks the entry:
//   0: UTF-8 text through Unicode::toUnicode
//   1: each further byte picks a character from an alphabet of the table's neighbours
//      (bytes of 0xF0 and up take the next three bytes as a raw 32-bit value), through
//      the code point entry
//   2: UTF-8 text through UnicodeStatic::convert with the cache and the digit option
// Checks: no crash; well-formed UTF-8 out; the output is as long as the input less
// joined alef + madda pairs, removed no-break spaces and merged lam-alef pairs; a text
// of left-to-right characters only (not a lone one) comes back as it was; the UTF-8
// and the code point entries agree.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "com/zentrova/Unicode.h"
#include "com/zentrova/UnicodeStatic.h"
#include "com/zentrova/utf8.h"
#include "platform/store.h"

using namespace com::zentrova;

namespace {

void fail(const char* what) {
    std::fprintf(stderr, "convert_fuzz: %s\n", what);
    std::abort();
}

bool isLigature(char32_t c) { return c >= 0xFEF5 && c <= 0xFEFC; }

std::size_t expectedLength(const std::u32string& in, const std::u32string& out) {
    std::size_t madda = 0, nbsp = 0, ligIn = 0, ligOut = 0;
    for (std::size_t i = 0; i < in.size(); ++i) {
        if (in[i] == 0x0627 && i + 1 < in.size() && in[i + 1] == 0x0653) ++madda;
        if (in[i] == 0x00A0) ++nbsp;
        if (isLigature(in[i])) ++ligIn;
    }
    for (char32_t c : out) ligOut += isLigature(c);
    if (ligOut < ligIn) fail("ligatures lost");
    return in.size() - madda - nbsp - (ligOut - ligIn);
}

void checkCodePoints(const Unicode& conv, const std::u32string& in, const std::u32string& out) {
    if (out.size() != expectedLength(in, out)) fail("length");
    bool allLtr = in.size() != 1;
    std::u32string same = in;  // the pre-pass writes NOT SIGN as a space
    for (char32_t& c : same) {
        allLtr = allLtr && conv.isLtr(c) && c != 0x00A0;
        if (c == 0x00AC) c = ' ';
    }
    if (allLtr && out != same) fail("left-to-right text changed");
}

void checkUtf8(const Unicode& conv, const std::string& in, const std::string& out) {
    std::u32string out32 = utf8::decode(out);
    if (utf8::encode(out32) != out) fail("ill-formed UTF-8 out");
    checkCodePoints(conv, utf8::decode(in), out32);
}

const char32_t kAlphabet[] = {
    0x0627, 0x0644, 0x0628, 0x0647, 0x0629, 0x064A, 0x0626, 0x0643, 0x0640, 0x0622, 0x0623, 0x0625, 0x0621,
    0x06CC, 0x06CE, 0x06B5, 0x0695, 0x06C6, 0x062F, 0x0648, 0x0633, 0x064B, 0x064C, 0x064E, 0x0651, 0x0652,
    0x0653, 0x0660, 0x0665, 0x06F0, 0x06F9, 0x066A, 0x061F, 0x060C, 0x00A0, 0x200C, 0x200F, 0x00AC, ' ',
    '\n', '\r', 'a', 'z', '0', '9', '.', ',', '(', ')', '[', ']', 0x00AB, 0x00BB, '-', ':', '"', '/', '\\',
    0x0588, 0x0589, 0x05D0, 0x06FF, 0x0700, 0xFE8E, 0xFE84, 0xFE88, 0xFE82, 0xFEDF, 0xFEE0, 0xFEFB, 0xE824,
    0xD83C, 0xDF19, 0x1F319, 0x10FFFF, 0x110000, 0xFFFD, 0};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Unicode conv;
    if (size == 0) return 0;
    const std::uint8_t mode = data[0] % 3;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

    if (mode == 0) {
        std::string out = conv.toUnicode(std::string_view(text));
        checkUtf8(conv, text, out);
        if (utf8::encode(conv.toUnicode(std::u32string_view(utf8::decode(text)))) != out)
            fail("UTF-8 and code point entries differ");
    } else if (mode == 1) {
        std::u32string in;
        for (std::size_t i = 1; i < size; ++i) {
            if (data[i] < 0xF0 || i + 3 >= size) {
                in.push_back(kAlphabet[data[i] % std::size(kAlphabet)]);
            } else {
                in.push_back(char32_t{data[i + 1]} | char32_t{data[i + 2]} << 8 | char32_t{data[i + 3]} << 24);
                i += 3;
            }
        }
        checkCodePoints(conv, in, conv.toUnicode(std::u32string_view(in)));
    } else {
        const bool digits = data[0] & 0x80;
        // Start each input on an empty cache: the cache grows without bound otherwise.
        UnicodeStatic::convert("");
        platform::stores().open(UnicodeStatic::tempID).write(UnicodeStatic::tempKey, platform::TextMap{});
        std::string plain = UnicodeStatic::convert(text, true, false);
        std::string again = UnicodeStatic::convert(text, true, digits);
        checkUtf8(conv, text, plain);
        if (plain != conv.toUnicode(std::string_view(text))) fail("cached result differs");
        if (digits) {
            for (char c : again)
                if (c >= '0' && c <= '9') fail("ASCII digit with the digit option");
        } else if (again != plain) {
            fail("cache answered differently");
        }
    }
    return 0;
}
