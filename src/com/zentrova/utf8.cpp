/*
 * Converts between UTF-8 bytes and code points, with the std::string and std::u32string forms
 * built on raw loops that write into memory the caller has sized. decode() resizes for the worst
 * case and trims to the count decodeTo() returns, while encode() measures exactly with
 * encodedLength() and then lets encodeTo() fill the buffer. The two encoding functions must
 * therefore agree on the size of each code point, or the write would overrun or leave stray bytes.
 */
#include "com/zentrova/utf8.h"

#include <cstdint>

namespace com::zentrova::utf8 {

std::size_t decodeTo(std::string_view in, char32_t* const out) {
    char32_t* o = out;
    const auto* p = reinterpret_cast<const unsigned char*>(in.data());
    const auto* end = p + in.size();
    while (p < end) {
        unsigned b = *p;
        if (b < 0x80) {
            *o++ = b;
            ++p;
            continue;
        }
        // Checking end - p first keeps p[1] inside the input. A truncated or malformed pair drops
        // to the general path below, which writes one U+FFFD for it.
        if (b >= 0xC2 && b <= 0xDF && end - p >= 2 && (p[1] & 0xC0) == 0x80) {  // the common case
            *o++ = (char32_t{b & 0x1Fu} << 6) | (p[1] & 0x3Fu);
            p += 2;
            continue;
        }
        int need;
        char32_t cp;
        unsigned lo = 0x80, hi = 0xBF;  // allowed range of the first continuation byte
        if (b >= 0xC2 && b <= 0xDF) {
            need = 1;
            cp = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            need = 2;
            cp = b & 0x0F;
            if (b == 0xE0) lo = 0xA0;       // no overlong forms
            else if (b == 0xED) hi = 0x9F;  // no surrogates
        } else if (b >= 0xF0 && b <= 0xF4) {
            need = 3;
            cp = b & 0x07;
            if (b == 0xF0) lo = 0x90;
            else if (b == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
        } else {
            *o++ = kReplacement;
            ++p;
            continue;
        }
        ++p;
        bool ok = true;
        for (int k = 0; k < need; ++k, lo = 0x80, hi = 0xBF) {
            // On a bad byte p stays where it is, so that byte is decoded afresh: E2 82 41 gives
            // U+FFFD and then 'A'. The narrowed lo and hi apply to the first continuation byte
            // only.
            if (p == end || *p < lo || *p > hi) {
                ok = false;
                break;
            }
            // Each byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
            cp = (cp << 6) | (*p & 0x3F);
            ++p;
        }
        *o++ = ok ? cp : kReplacement;
    }
    return static_cast<std::size_t>(o - out);
}

void decode(std::string_view in, std::u32string& out) {
    out.resize(in.size());  // never more code points than bytes
    out.resize(decodeTo(in, out.data()));
}

std::u32string decode(std::string_view in) {
    std::u32string out;
    decode(in, out);
    return out;
}

std::size_t encodedLength(std::u32string_view in) {
    std::size_t n = 0;
    // Branch-free so that it vectorises; surrogates and values above U+10FFFF take the
    // three bytes of U+FFFD.
    for (char32_t c : in)
        n += 1u + (c >= 0x80) + (c >= 0x800) + (c >= 0x10000 && c <= 0x10FFFF);
    return n;
}

char* encodeTo(std::u32string_view in, char* o) {
    for (char32_t c : in) {
        if (c < 0x80) {
            *o++ = static_cast<char>(c);
            continue;
        }
        if (c < 0x800) {
            *o++ = static_cast<char>(0xC0 | (c >> 6));
        } else {
            // Replaced before the size is chosen, so the three-byte branch is taken, matching the
            // three bytes encodedLength() counted.
            if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = kReplacement;
            if (c < 0x10000) {
                *o++ = static_cast<char>(0xE0 | (c >> 12));
            } else {
                *o++ = static_cast<char>(0xF0 | (c >> 18));
                *o++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            }
            *o++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        }
        *o++ = static_cast<char>(0x80 | (c & 0x3F));
    }
    return o;
}

void encode(std::u32string_view in, std::string& out) {
    out.resize(encodedLength(in));
    encodeTo(in, out.data());
}

std::string encode(std::u32string_view in) {
    std::string out;
    encode(in, out);
    return out;
}

}  // namespace com::zentrova::utf8
