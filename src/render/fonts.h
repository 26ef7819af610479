#pragma once
// The fonts text fields draw with: DejaVu Sans (regular, bold) and Noto Sans CJK
// (regular, bold), loaded once through FreeType and kept for the process's life.
#include <string>
#include <vector>

struct _cairo_font_face;  // cairo_font_face_t

namespace render {

struct FontFace {
    std::string file;
    void* ft = nullptr;  // FT_Face
    _cairo_font_face* cairo = nullptr;
    double unitsPerEm = 1000, ascender = 0.9, descender = 0.25;  // descender positive, in em

    unsigned glyphIndex(char32_t cp) const;  // 0 when the face lacks it
    double advance(unsigned glyph) const;    // in em, unhinted
};

class Fonts {
public:
    static Fonts& get();
    // Faces to try for a code point, best first: the style's own, then the fallback.
    const std::vector<const FontFace*>& chain(bool cjk, bool bold) const { return chains_[(cjk ? 2 : 0) + (bold ? 1 : 0)]; }

private:
    Fonts();
    std::vector<FontFace*> faces_;
    std::vector<const FontFace*> chains_[4];
};

}  // namespace render
