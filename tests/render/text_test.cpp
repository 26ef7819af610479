// Text: one glyph per code point, left to right, no joining; fallback, alignment, lines.
#include <gtest/gtest.h>

#include "fixtures.h"
#include "render/fonts.h"
#include "render/text_layout.h"

namespace {

// The box starts at x 10, so with the default width its right edge is 310. The tests below use
// these numbers directly, so moving the box here changes what they must expect.
scene::TextStyle style(double size = 20, scene::Align align = scene::Align::Left, double width = 300) {
    scene::TextStyle s;
    s.size = size;
    s.align = align;
    s.box = {10, 5, width, 40};
    return s;
}

TEST(TextLayout, ArabicPresentationFormsDrawAsTheGlyphsOfEachAloneLeftToRight) {
    // Alef isolated, seen initial, lam-alef ligature form, beh final: the app shapes
    // Arabic itself, so each must stay exactly the glyph it names, placed left to right.
    const std::string alef = "\xef\xba\x8d", seen = "\xef\xba\xb3", lamAlef = "\xef\xbb\xbb", beh = "\xef\xba\x90";
    // The four forms are laid out once as a single string and once each alone; any joining or
    // reordering would change the glyph count, an index or a position.
    const std::string all = alef + seen + lamAlef + beh;
    const auto together = render::layoutText(all, style());
    ASSERT_EQ(together.glyphs.size(), 4u);
    // The pen starts at the box's left edge and moves by each glyph's advance. The advance is for
    // size 1, hence the factor 20, the default size of style().
    double x = 10;
    int i = 0;
    for (const auto* one : {&alef, &seen, &lamAlef, &beh}) {
        const auto alone = render::layoutText(*one, style());
        ASSERT_EQ(alone.glyphs.size(), 1u);
        const auto& g = together.glyphs[static_cast<size_t>(i++)];
        EXPECT_EQ(g.index, alone.glyphs[0].index);
        EXPECT_NE(g.index, 0u);  // DejaVu has every form
        // A glyph index has meaning only within its own face, so equal indices prove nothing
        // unless the faces match too.
        EXPECT_EQ(g.face, alone.glyphs[0].face);
        EXPECT_NEAR(g.x, x, 1e-9);
        x += g.face->advance(g.index) * 20;
    }
    // Latin pairs a shaper would ligate stay separate glyphs too.
    const auto fi = render::layoutText("fi", style());
    ASSERT_EQ(fi.glyphs.size(), 2u);
    EXPECT_EQ(fi.glyphs[0].index, fi.glyphs[0].face->glyphIndex('f'));
    EXPECT_EQ(fi.glyphs[1].index, fi.glyphs[1].face->glyphIndex('i'));
}

// The first two rows ask for the same font and differ only in the character, so the second shows
// the fallback. The last two show that "cjk" goes to Noto directly, even for a Latin letter that
// DejaVu has.
TEST(TextLayout, CodePointsDejaVuLacksComeFromNotoSansCjk) {
    struct Case {
        const char* text;
        const char* font;
        const char* file;  // part of the face's file name
    } cases[] = {
        {"A", "sans", "DejaVuSans"},
        {"\xeb\x8b\xac", "sans", "NotoSansCJK"},  // Korean
        {"\xe6\x9c\x88", "cjk", "NotoSansCJK"},
        {"A", "cjk", "NotoSansCJK"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto s = style();
        s.font = c.font;
        const auto l = render::layoutText(c.text, s);
        ASSERT_EQ(l.glyphs.size(), 1u);
        // Index 0 is the missing-glyph box, so a face that was picked but lacks the character
        // fails here.
        EXPECT_NE(l.glyphs[0].index, 0u);
        EXPECT_NE(l.glyphs[0].face->file.find(c.file), std::string::npos) << l.glyphs[0].face->file;
    }
}

TEST(TextLayout, LinesAlignWithinTheBox) {
    const std::string text = "Sleep";
    for (auto align : {scene::Align::Left, scene::Align::Center, scene::Align::Right}) {
        const auto l = render::layoutText(text, style(20, align, 300));
        const auto& last = l.glyphs.back();
        // The right edge is the last glyph's pen position plus its advance, not the edge of its
        // ink. Centred text must leave equal gaps to 10 and 310, and right-aligned text must end
        // at 310.
        const double left = l.glyphs.front().x, right = last.x + last.face->advance(last.index) * 20;
        switch (align) {
            case scene::Align::Left: EXPECT_NEAR(left, 10, 1e-9); break;
            case scene::Align::Center: EXPECT_NEAR(left - 10, 310 - right, 1e-9); break;
            case scene::Align::Right: EXPECT_NEAR(right, 310, 1e-9); break;
        }
    }
}

// The box is 120 wide from x 10, so its right limit is 130. The newline yields no glyph: "ab\ncd"
// gives four, and glyph 2 is the "c" that starts the second line.
TEST(TextLayout, NewlinesBreakAndMultilineFieldsWrapAtSpaces) {
    auto s = style(20, scene::Align::Left, 120);
    const auto broken = render::layoutText("ab\ncd", s);
    ASSERT_EQ(broken.glyphs.size(), 4u);
    EXPECT_NEAR(broken.glyphs[2].x, 10, 1e-9);
    EXPECT_NEAR(broken.glyphs[2].y - broken.glyphs[0].y, 20 * s.leading, 1e-9);

    const std::string words = "snow falls on the river ice";
    // The same words and style are laid out twice with only the multiline flag changed, so any
    // difference comes from wrapping.
    const auto single = render::layoutText(words, s);
    s.multiline = true;
    const auto wrapped = render::layoutText(words, s);
    ASSERT_EQ(single.glyphs.size(), wrapped.glyphs.size());  // spaces are not drawn
    // The count begins at 1 for the first line and grows whenever a glyph sits lower than the one
    // before it, which is why the loop starts at index 1.
    double lines = 1;
    for (size_t i = 1; i < wrapped.glyphs.size(); ++i) {
        const auto& g = wrapped.glyphs[i];
        EXPECT_LE(g.x + g.face->advance(g.index) * 20, 130 + 1e-9);  // every word fits the box
        if (g.y > wrapped.glyphs[i - 1].y) ++lines;
    }
    EXPECT_GE(lines, 2);
    EXPECT_EQ(single.glyphs.back().y, single.glyphs.front().y);
    EXPECT_GT(single.extent.right(), 130);  // the single line overflows, and its extent says so
}

// In the malformed rows each byte becomes one U+FFFD, rather than one for the whole sequence: the
// four bytes f4 90 80 80 give four. The well-formed two-byte and four-byte rows each decode to a
// single code point.
TEST(TextLayout, InvalidUtf8BecomesReplacementCharacters) {
    struct Case {
        std::string in;
        std::u32string out;
    } cases[] = {
        {"a\xc3\xa9", U"a\u00e9"},
        {"\xc3", U"\ufffd"},                      // cut short
        {"\xc0\xaf", U"\ufffd\ufffd"},            // overlong
        {"\xed\xa0\x80", U"\ufffd\ufffd\ufffd"},  // surrogate
        {"\xf4\x90\x80\x80", U"\ufffd\ufffd\ufffd\ufffd"},  // past U+10FFFF
        {"\xf0\x9f\x8c\x99", U"\U0001f319"},
    };
    for (const auto& c : cases) EXPECT_EQ(render::decodeUtf8(c.in), c.out);
}

TEST(TextRaster, ChangedTextRedrawsAndEqualTextsShareOneRaster) {
    auto root = scene::Element::create();
    auto a = rt::label("a", "0:45");
    auto b = rt::label("b", "0:45");
    // Moving b down keeps the two labels' bounds apart; if they overlapped, a repaint of a would
    // have to touch b and the damage check at the end could not hold.
    b->setY(100);
    root->addChild(a);
    root->addChild(b);
    render::Compositor c;
    c.setTarget(480, 854);
    c.render(*root);
    const auto& items = c.drawList().items;
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].image, items[1].image);
    // Something was drawn: the glyphs' pixels differ from the night.
    const auto img = c.image();
    const auto& r = items[0].bounds;
    // The corner pixel (0, 0) stands in for the background, and each pixel in the first label's
    // bounds that differs from it adds one.
    int lit = 0;
    for (int y = r.y; y < r.bottom(); ++y)
        for (int x = r.x; x < r.right(); ++x) lit += img.at(x, y) != img.at(0, 0);
    EXPECT_GT(lit, 50);

    a->setText("0:44");
    const auto d = c.render(*root);
    ASSERT_FALSE(d.empty());
    // Only a changed, so the first damaged rectangle must miss b. The shared raster must also be
    // parted: a needs one for its new text while b still shows "0:45".
    EXPECT_FALSE(d[0].intersects(c.drawList().items[1].bounds));
    EXPECT_NE(c.drawList().items[0].image, c.drawList().items[1].image);
}

}  // namespace
