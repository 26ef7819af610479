#include "com/zentrova/UnicodeLaCorrector.h"

#include "com/zentrova/utf8.h"

namespace com::zentrova {

namespace {

constexpr char32_t kNoBreakSpace = 0x00A0;
constexpr char32_t kLamInitial = 0xFEDF, kLamMedial = 0xFEE0;

// The ligature for alef (final form) then lam, in display order; 0 for none.
// The plain alef with an initial lam is merged before no-break spaces are removed,
// so only when the two stood side by side; every other pair also merges across a
// removed no-break space.
char32_t ligature(char32_t alef, char32_t lam, bool acrossNoBreakSpace) {
    if (lam == kLamInitial) {
        switch (alef) {
            case 0xFE8E: return acrossNoBreakSpace ? 0 : 0xFEFB;
            case 0xFE84: return 0xFEF7;
            case 0xFE82: return 0xFEF5;
            case 0xFE88: return 0xFEF9;
            default: return 0;
        }
    }
    switch (alef) {
        case 0xFE84: return 0xFEF8;
        case 0xFE88: return 0xFEFA;
        case 0xFE82: return 0xFEF6;
        case 0xFE8E: return 0xFEFC;
        default: return 0;
    }
}

}  // namespace

std::size_t UnicodeLaCorrector::laCorrection(char32_t* const t, const std::size_t n) {
    std::size_t w = 0;
    bool acrossNoBreakSpace = false;
    for (std::size_t i = 0; i < n; ++i) {
        char32_t c = t[i];
        if (c == kNoBreakSpace) {
            acrossNoBreakSpace = true;
            continue;
        }
        if ((c == kLamInitial || c == kLamMedial) && w > 0) {
            if (char32_t lig = ligature(t[w - 1], c, acrossNoBreakSpace)) {
                t[w - 1] = lig;
                acrossNoBreakSpace = false;
                continue;
            }
        }
        t[w++] = c;
        acrossNoBreakSpace = false;
    }
    return w;
}

void UnicodeLaCorrector::laCorrection(std::u32string& text) { text.resize(laCorrection(text.data(), text.size())); }

std::string UnicodeLaCorrector::laCorrection(std::string_view text) {
    std::u32string t = utf8::decode(text);
    laCorrection(t);
    return utf8::encode(t);
}

}  // namespace com::zentrova
