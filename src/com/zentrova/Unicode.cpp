#include "com/zentrova/Unicode.h"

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

void Unicode::farsiCorrection(std::u32string_view text, std::u32string& out) const {
    out.resize(text.size());
    std::size_t w = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        switch (c) {
            case 0x0627:
                if (i + 1 < text.size() && text[i + 1] == 0x0653) {
                    c = 0x0622;
                    ++i;
                }
                break;
            case 0x06CC: c = 0x064A; break;
            case 0x200C: case 0x200F: case 0x00AC: c = ' '; break;
            default: break;
        }
        out[w++] = c;
    }
    out.resize(w);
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
void Unicode::shape(std::u32string_view s, std::u32string& out) {
    const std::size_t n = s.size();
    out.resize(n);
    char32_t* const o = out.data();
    std::size_t w = n;
    std::size_t runStart = 0, runLen = 0;
    JoinClass prev = JoinClass::none;

    auto flush = [&] {
        if (runLen == 0) return;
        if (runLen == 1) {
            char32_t c = s[runStart];
            o[--w] = (c < kTableEnd && flat_[c].single) ? flat_[c].forms[0] : c;
        } else {
            w -= runLen;
            s.copy(o + w, runLen, runStart);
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
                bool forward = f.joining == JoinClass::dual && (next == JoinClass::dual || next == JoinClass::right);
                bool backward = prev == JoinClass::dual;
                form = static_cast<unsigned>(backward) | static_cast<unsigned>(forward) << 1;
            }
            o[--w] = f.forms[form];
        }
        if (f.joining != JoinClass::transparent) prev = f.joining;
    }
    flush();
}

std::u32string Unicode::toUnicode(std::u32string_view text) {
    if (text.empty()) return {};
    farsiCorrection(text, pre_);
    std::u32string out;
    shape(pre_, out);
    UnicodeLaCorrector::laCorrection(out);
    return out;
}

std::string Unicode::toUnicode(std::string_view text) {
    if (text.empty()) return {};
    utf8::decode(text, in_);
    farsiCorrection(in_, pre_);
    shape(pre_, out_);
    UnicodeLaCorrector::laCorrection(out_);
    std::string result;
    utf8::encode(out_, result);
    return result;
}

}  // namespace com::zentrova
