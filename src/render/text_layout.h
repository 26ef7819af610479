#pragma once
// Text layout without shaping or bidi: each code point becomes one glyph of the first
// face that has it, placed left to right by its advance. Lines break on '\n'; multiline
// fields also wrap at spaces to the box width. Lines are aligned within the box.
#include <string>
#include <vector>

#include "scene/symbol.h"

namespace render {

struct FontFace;

struct PlacedGlyph {
    const FontFace* face = nullptr;
    unsigned index = 0;
    double x = 0, y = 0;  // pen position on the baseline, local units
};

struct TextLayout {
    std::vector<PlacedGlyph> glyphs;
    scene::Rect extent;  // box plus everything the glyphs may cover, local units
    double size = 0;
};

// Invalid UTF-8 becomes U+FFFD, one per bad byte.
std::u32string decodeUtf8(const std::string& s);
TextLayout layoutText(const std::string& utf8, const scene::TextStyle& style);

}  // namespace render
