/*
 * Converts logical-order text to joined presentation forms in display order. The constructor
 * flattens the character table into an array, so that shape can look up direction, joining and
 * forms by index. toUnicode runs prePass first, then shape fills a second buffer from its end, and
 * the lam-alef corrector goes last because it matches forms that shape has put there. Scratch
 * buffers are kept between calls, so one converter must not run two conversions at once.
 */
#include "com/zentrova/Unicode.h"

#include <algorithm>

#include "com/zentrova/UnicodeLaCorrector.h"
#include "com/zentrova/utf8.h"

namespace com::zentrova {

namespace {
enum Form { kIsolated = 0, kFinal = 1, kInitial = 2, kMedial = 3 };
constexpr char32_t kFirstRtl = 0x0589;
}  // namespace

bool Unicode::inEstesna(char32_t c) {
    switch (c) {
        case '-': case '[': case ']': case 0x00AB: case 0x00BB: case '(': case ')':
        case '"': case '/': case '\\': case ':':
            return true;
        default:
            return false;
    }
}

bool Unicode::inAdad(char32_t c) {
    return (c >= 0x0660 && c <= 0x0669) || (c >= 0x06F0 && c <= 0x06F9) || c == 0x066A;
}

Unicode::Unicode(bool numCorrection) : table_(buildCharacterTable(numCorrection)), flat_(kTableEnd) {
    for (char32_t c = 0; c < kTableEnd; ++c) {
        Info& f = flat_[c];
        auto it = table_.find(c);
        bool entry = it != table_.end();
        // Digits are tested apart because they lie above U+0589 and, with numCorrection, have
        // entries; either would otherwise make them right to left.
        f.ltr = (!entry && c < kFirstRtl && !inEstesna(c)) || inAdad(c);
        if (!entry) {
            f.joining = JoinClass::none;
            f.single = false;
            for (auto& x : f.forms) x = static_cast<char16_t>(c);
            continue;
        }
        const TableEntry& e = it->second;
        f.joining = e.joining;
        f.single = e.joining == JoinClass::none;
        f.forms[kIsolated] = static_cast<char16_t>(e.isolated);
        f.forms[kFinal] = static_cast<char16_t>(e.final);
        f.forms[kInitial] = static_cast<char16_t>(e.initial);
        f.forms[kMedial] = static_cast<char16_t>(e.medial);
    }
}

// Growing drops the old contents and invalidates pointers from earlier calls; new cells are
// uninitialised, so callers must write before they read.
char32_t* Unicode::Scratch::get(std::size_t n) {
    if (n > size_) {
        data_.reset(new char32_t[n]);
        size_ = n;
    }
    return data_.get();
}

std::size_t Unicode::prePass(char32_t* t, std::size_t n) {
    // In place: only alef + madda shortens the text.
    std::size_t w = 0;
    // The write index never passes the read index, so the look-ahead sees original text: 0627 0653
    // 062F becomes 0622 062F, length 2.
    for (std::size_t i = 0; i < n; ++i) {
        char32_t c = t[i];
        if (c == 0x06CC) {
            c = 0x064A;
        } else if (c == 0x200C || c == 0x200F || c == 0x00AC) {
            c = ' ';
        } else if (c == 0x0627 && i + 1 < n && t[i + 1] == 0x0653) {
            c = 0x0622;
            ++i;
        }
        t[w++] = c;
    }
    return w;
}

void Unicode::farsiCorrection(std::u32string_view text, std::u32string& out) const {
    out.assign(text);
    out.resize(prePass(out.data(), out.size()));
}

std::u32string Unicode::farsiCorrection(std::u32string_view text) const {
    std::u32string out;
    farsiCorrection(text, out);
    return out;
}

std::string Unicode::farsiCorrection(std::string_view text) const {
    return utf8::encode(farsiCorrection(utf8::decode(text)));
}

// Walks the pre-passed text in logical order and fills `out` from its end: every
// right-to-left character goes in front, every left-to-right run goes in front as a
// block in its own order.
void Unicode::shape(const char32_t* const s, const std::size_t n, char32_t* const o) const {
    std::size_t w = n;
    std::size_t runStart = 0, runLen = 0;
    JoinClass prev = JoinClass::none;

    auto flush = [&] {
        if (runLen == 0) return;
        if (runLen == 1) {
            char32_t c = s[runStart];
            // A lone U+0665 becomes '5' when the table has the digit entries; in a longer run it
            // is copied as it is.
            o[--w] = (c < kTableEnd && flat_[c].single) ? flat_[c].forms[0] : c;
        } else {
            w -= runLen;
            std::copy(s + runStart, s + runStart + runLen, o + w);
        }
        runLen = 0;
    };

    for (std::size_t i = 0; i < n; ++i) {
        const char32_t c = s[i];
        if (c >= kTableEnd) {
            flush();
            o[--w] = c;
            prev = JoinClass::none;
            continue;
        }
        const Info& f = flat_[c];
        if (f.ltr) {
            if (runLen == 0) runStart = i;
            ++runLen;
        } else {
            flush();
            unsigned form = kIsolated;
            if (f.joining == JoinClass::dual || f.joining == JoinClass::right) {
                std::size_t j = i + 1;
                while (j < n && joinClass(s[j]) == JoinClass::transparent) ++j;
                JoinClass next = j < n ? joinClass(s[j]) : JoinClass::none;
                // Beh then alef: beh joins forward only, index 2 (initial), and alef backward
                // only, index 1 (final). Right-joining letters never join forward, so a letter
                // after alef starts afresh.
                bool forward = f.joining == JoinClass::dual && (next == JoinClass::dual || next == JoinClass::right);
                bool backward = prev == JoinClass::dual;
                form = static_cast<unsigned>(backward) | static_cast<unsigned>(forward) << 1;
            }
            o[--w] = f.forms[form];
        }
        // Marks leave prev alone, so beh, fatha, alef still join across the mark.
        if (f.joining != JoinClass::transparent) prev = f.joining;
    }
    // Text that ends in a left-to-right run leaves it pending; without this flush the first cells
    // of the output would stay unfilled.
    flush();
}

std::u32string Unicode::toUnicode(std::u32string_view text) {
    if (text.empty()) return {};
    char32_t* in = in_.get(text.size());
    std::copy(text.begin(), text.end(), in);
    std::size_t n = prePass(in, text.size());
    std::u32string out(n, 0);
    shape(in, n, out.data());
    out.resize(UnicodeLaCorrector::laCorrection(out.data(), n));
    return out;
}

std::string Unicode::toUnicode(std::string_view text) {
    if (text.empty()) return {};
    // A code point takes at least one UTF-8 byte, so the byte count is room enough.
    char32_t* in = in_.get(text.size());
    std::size_t n = prePass(in, utf8::decodeTo(text, in));
    char32_t* out = out_.get(n);
    shape(in, n, out);
    std::u32string_view shown(out, UnicodeLaCorrector::laCorrection(out, n));
    std::string result(utf8::encodedLength(shown), '\0');
    utf8::encodeTo(shown, result.data());
    return result;
}

}  // namespace com::zentrova
