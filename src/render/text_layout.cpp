/*
 * Turns UTF-8 text into glyphs with pen positions. Code points are decoded, matched to a face and
 * gathered into paragraphs, which are then wrapped into lines; a last pass aligns each line and
 * walks the pen along its baseline. Line metrics come from the first face of the chain, whichever
 * faces the glyphs use.
 */
#include "render/text_layout.h"

#include <algorithm>

#include "render/fonts.h"

namespace render {

std::u32string decodeUtf8(const std::string& s) {
    std::u32string out;
    out.reserve(s.size());
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const size_t n = s.size();
    for (size_t i = 0; i < n;) {
        const unsigned char c = p[i];
        // The lead byte gives the length, 0 for a stray continuation byte. E2 82 AC has length 3
        // and builds 0x2, 0x82, then 0x20AC.
        int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1f) : len == 3 ? (c & 0x0f) : (c & 0x07);
        bool ok = len > 0 && i + len <= n;
        for (int k = 1; ok && k < len; ++k) {
            if ((p[i + k] & 0xc0) != 0x80) ok = false;
            else cp = (cp << 6) | (p[i + k] & 0x3f);
        }
        // Overlong forms, surrogates and values past U+10FFFF are errors too.
        static const char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
        // `ok` implies a length of 1 to 4, so kMin is indexed within its range. C0 80 decodes to
        // 0, below 0x80, and is rejected.
        if (ok && (cp < kMin[len] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff))) ok = false;
        if (!ok) {
            out.push_back(0xfffd);
            // Stepping one byte, not the claimed length, lets decoding resume at once: E2 82 41
            // gives two U+FFFD and then 'A'.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += len;
    }
    return out;
}

namespace {

struct Glyph {
    PlacedGlyph g;
    double advance = 0;
    bool space = false;
};

// Greedy wrap at spaces; a word longer than the width stays on its own line.
std::vector<std::vector<Glyph>> wrap(std::vector<Glyph> para, double width) {
    std::vector<std::vector<Glyph>> lines;
    while (true) {
        double x = 0;
        long breakAt = -1;  // index of the last space seen
        size_t i = 0;
        for (; i < para.size(); ++i) {
            if (para[i].space) breakAt = static_cast<long>(i);
            x += para[i].advance;
            // Spaces may hang past the width; only a visible glyph forces a break. With advances
            // of 1 and width 5, "aaa bbb" overflows at the second b and breaks at index 3.
            if (x > width && !para[i].space && breakAt >= 0) break;
        }
        // An empty paragraph ends here too and yields one empty line, so blank lines keep their
        // height.
        if (i == para.size()) {
            lines.push_back(std::move(para));
            return lines;
        }
        // The space at the break belongs to neither line. The rest is at least one glyph shorter,
        // so the loop ends.
        std::vector<Glyph> rest(para.begin() + breakAt + 1, para.end());
        para.resize(static_cast<size_t>(breakAt));
        lines.push_back(std::move(para));
        para = std::move(rest);
    }
}

}  // namespace

TextLayout layoutText(const std::string& utf8, const scene::TextStyle& style) {
    TextLayout out;
    out.size = style.size;
    out.extent = style.box;
    const auto& chain = Fonts::get().chain(style.font == "cjk", style.bold);
    if (chain.empty() || style.size <= 0) return out;
    const double size = style.size;

    std::vector<std::vector<Glyph>> paras(1);
    for (char32_t cp : decodeUtf8(utf8)) {
        if (cp == '\n') { paras.emplace_back(); continue; }
        if (cp == '\t') cp = ' ';
        // Dropping controls also removes '\r', so "\r\n" counts as one line break.
        if (cp < 0x20 || cp == 0x7f) continue;
        // When no face has the code point, index 0 of the first face is used.
        const FontFace* face = chain.front();
        unsigned idx = 0;
        for (const FontFace* f : chain)
            if ((idx = f->glyphIndex(cp)) != 0) { face = f; break; }
        Glyph g;
        g.g.face = face;
        g.g.index = idx;
        g.advance = face->advance(idx) * size;
        g.space = cp == ' ' || cp == 0x3000;
        paras.back().push_back(g);
    }

    std::vector<std::vector<Glyph>> lines;
    for (auto& p : paras) {
        if (style.multiline && style.box.w > 0) {
            for (auto& l : wrap(std::move(p), style.box.w)) lines.push_back(std::move(l));
        } else {
            lines.push_back(std::move(p));
        }
    }

    const FontFace* primary = chain.front();
    const double ascent = primary->ascender * size, descent = primary->descender * size;
    const double step = size * (style.leading > 0 ? style.leading : 1.25);
    const double pad = size * 0.25;  // overhangs of accents and italic-like shapes
    const scene::Rect& box = style.box;
    double baseline = box.y + ascent;
    for (auto& line : lines) {
        double width = 0;
        for (auto& g : line) width += g.advance;
        double trimmed = width;
        // Trailing spaces don't count for alignment: a 40-wide line ending in a 5-wide space,
        // centred in a box 100 wide, starts 32.5 from its left edge.
        for (auto it = line.rbegin(); it != line.rend() && it->space; ++it) trimmed -= it->advance;
        double x = box.x;
        if (style.align == scene::Align::Center) x = box.x + (box.w - trimmed) / 2;
        else if (style.align == scene::Align::Right) x = box.right() - trimmed;
        // Needs x still at the line's start, so it comes before the loop that advances it.
        if (!line.empty())
            out.extent = out.extent.united(scene::Rect::fromEdges(x - pad, baseline - ascent - pad, x + width + pad,
                                                                  baseline + descent + pad));
        for (auto& g : line) {
            g.g.x = x;
            g.g.y = baseline;
            x += g.advance;
            // Spaces move the pen but emit no glyph.
            if (!g.space) out.glyphs.push_back(g.g);
        }
        baseline += step;
    }
    return out;
}

}  // namespace render
