/*
 * Opens up to four font files once per process and answers glyph and advance queries on them. On
 * the first Fonts::get() the constructor looks for each file at its fixed path, then through
 * fontconfig, and opens it with FreeType. The faces that opened are then arranged into four
 * fallback chains, which hold the same pointers as faces_. A font that cannot be found or opened
 * leaves a gap in its chains and does not stop the others.
 */
#include "render/fonts.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <cstdio>
#include <unistd.h>

namespace render {
namespace {

struct Wanted {
    const char* path;     // Debian's location
    const char* pattern;  // fontconfig pattern when it is elsewhere
    // Negative marks a collection: the constructor then starts from face 2, unless fontconfig
    // supplies its own index.
    int index;
};

const Wanted kWanted[4] = {
    {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "DejaVu Sans:style=Book", 0},
    {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", "DejaVu Sans:style=Bold", 0},
    {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", "Noto Sans CJK SC:style=Regular", -1},
    {"/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc", "Noto Sans CJK SC:style=Bold", -1},
};

// Finds the closest installed font, which need not be the one named. On failure file and index
// keep their values.
bool findByFontconfig(const char* pattern, std::string& file, int& index) {
    FcPattern* p = FcNameParse(reinterpret_cast<const FcChar8*>(pattern));
    if (!p) return false;
    FcConfigSubstitute(nullptr, p, FcMatchPattern);
    FcDefaultSubstitute(p);
    FcResult res;
    FcPattern* m = FcFontMatch(nullptr, p, &res);
    bool ok = false;
    FcChar8* f = nullptr;
    if (m && FcPatternGetString(m, FC_FILE, 0, &f) == FcResultMatch) {
        // Copied here because f points into m, which is destroyed below.
        file = reinterpret_cast<const char*>(f);
        if (FcPatternGetInteger(m, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
        ok = true;
    }
    if (m) FcPatternDestroy(m);
    FcPatternDestroy(p);
    return ok;
}

FT_Library library() {
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l)) std::fprintf(stderr, "render: FreeType does not start\n");
        return l;
    }();
    return lib;
}

}  // namespace

unsigned FontFace::glyphIndex(char32_t cp) const { return ft ? FT_Get_Char_Index(static_cast<FT_Face>(ft), cp) : 0; }

// Unscaled advances come in font units, so the division gives ems: 1229 units in a 2048-unit face
// is about 0.6. A failed lookup gives 0.
double FontFace::advance(unsigned glyph) const {
    FT_Fixed adv = 0;
    if (!ft || FT_Get_Advance(static_cast<FT_Face>(ft), glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING, &adv)) return 0;
    return adv / unitsPerEm;
}

Fonts& Fonts::get() {
    static Fonts* fonts = new Fonts();  // lives as long as the process: cairo keeps the faces
    return *fonts;
}

Fonts::Fonts() {
    FontFace* loaded[4] = {};
    for (int i = 0; i < 4; ++i) {
        std::string file = kWanted[i].path;
        int index = kWanted[i].index < 0 ? 2 : 0;  // the collection's Simplified Chinese face
        if (access(file.c_str(), R_OK) != 0 && !findByFontconfig(kWanted[i].pattern, file, index)) continue;
        FT_Face face = nullptr;
        if (!library() || FT_New_Face(library(), file.c_str(), index, &face)) {
            std::fprintf(stderr, "render: cannot open font %s\n", file.c_str());
            continue;
        }
        auto* f = new FontFace;
        f->file = file;
        f->ft = face;
        f->unitsPerEm = face->units_per_EM ? face->units_per_EM : 1000;
        f->ascender = face->ascender / f->unitsPerEm;
        f->descender = -face->descender / f->unitsPerEm;
        f->cairo = cairo_ft_font_face_create_for_ft_face(face, FT_LOAD_NO_HINTING);
        faces_.push_back(f);
        loaded[i] = f;
    }
    // Chain numbers must match Fonts::chain(), which adds 2 for cjk and 1 for bold: bold CJK reads
    // chain 3, Noto bold and then DejaVu bold.
    auto add = [&](int chain, int first, int second) {
        if (loaded[first]) chains_[chain].push_back(loaded[first]);
        if (loaded[second]) chains_[chain].push_back(loaded[second]);
    };
    add(0, 0, 2);  // sans
    add(1, 1, 3);  // sans bold
    add(2, 2, 0);  // cjk
    add(3, 3, 1);  // cjk bold
    for (auto& c : chains_)
        if (c.empty()) std::fprintf(stderr, "render: no font for text (install fonts-dejavu-core, fonts-noto-cjk)\n");
}

}  // namespace render
