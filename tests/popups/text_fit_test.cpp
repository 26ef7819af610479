// Every popup text fits the box of its field, in its language, as the app shows it:
// Arabic converted, the timer and volume notices with the numbers the app adds.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "com/zentrova/Unicode.h"
#include "com/zentrova/UnicodeStatic.h"
#include "popup_asset.h"
#include "render/fonts.h"
#include "render/text_layout.h"

using namespace popups_test;

namespace {

// The widest text the app makes of a field.
std::string asShown(const PlacedText& t) {
    static const std::map<std::string, std::string> minutes{{"ko", "분"},   {"en", "minutes"}, {"it", "minuti"},
                                                            {"zh", "分钟"}, {"ar", "دقيقة"},   {"ja", "分"},
                                                            {"es", "minutos"}, {"fr", "minute"}};
    std::string s = t.text;
    if (t.placement->name == "timer_txt") {
        auto w = minutes.find(t.lang);
        s += " ( 60 " + (w == minutes.end() ? std::string("minutes") : w->second) + " )";
    }
    if (t.placement->name == "vol_txt") s += " ( 100 )";
    if (t.lang == "ar") s = com::zentrova::UnicodeStatic::convert(s);
    return s;
}

struct Overflow {
    double left = 0, right = 0, bottom = 0;
    bool any() const { return left > 1 || right > 1 || bottom > 1; }
};

Overflow measure(const std::string& text, const scene::TextStyle& st) {
    Overflow o;
    render::TextLayout l = render::layoutText(text, st);
    for (const render::PlacedGlyph& g : l.glyphs) {
        const double right = g.x + g.face->advance(g.index) * st.size;
        o.left = std::max(o.left, st.box.x - g.x);
        o.right = std::max(o.right, right - st.box.right());
        o.bottom = std::max(o.bottom, g.y + g.face->descender * st.size - st.box.bottom());
    }
    return o;
}

}  // namespace

TEST(TextFit, EveryPopupTextFitsItsField) {
    ASSERT_TRUE(packedAsset());
    int measured = 0;
    for (const PlacedText& t : popupTexts()) {
        if (t.text.empty()) continue;
        const std::string shown = asShown(t);
        Overflow o = measure(shown, t.style->style);
        ++measured;
        EXPECT_FALSE(o.any()) << t.owner->name << "/" << t.placement->name << " [" << t.lang << "] \"" << t.text
                              << "\" runs past its box: left " << o.left << ", right " << o.right << ", bottom "
                              << o.bottom;
    }
    EXPECT_GT(measured, 400);
}

// The measure itself: a text that is too long for its box is caught, and one that fits is not.
TEST(TextFit, MeasureCatchesOverflow) {
    scene::TextStyle st;
    st.size = 16;
    st.align = scene::Align::Center;
    st.box = {-50, -10, 100, 24};
    EXPECT_FALSE(measure("Fire on", st).any());
    EXPECT_TRUE(measure("Footsteps in the snow are on", st).any());
    st.multiline = true;
    st.box = {-50, -10, 100, 24};
    EXPECT_TRUE(measure("one two three four five six seven eight", st).any());  // wraps below the box
}
