// Part of a drawing's raster: each pixel is the whole raster's pixel there (drawn alone, a
// part would round the scene's gradients and curved edges a little differently).
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <regex>
#include <sstream>

#include "render/svg_raster.h"

namespace {

// Takes the bounds from the four viewBox numbers: left, top, width and height. A file that can't
// be read, or one without a viewBox, leaves the bounds as constructed, and the caller checks for
// empty ones before it draws.
scene::ArtPtr fromFile(const std::string& name) {
    std::ifstream in(std::string(LULLORA_ART_DIR) + "/" + name);
    std::stringstream ss;
    ss << in.rdbuf();
    auto a = std::make_shared<scene::Art>();
    a->id = name;
    a->svg = ss.str();
    std::smatch m;
    if (std::regex_search(a->svg, m, std::regex("viewBox=\"([-0-9.]+) ([-0-9.]+) ([-0-9.]+) ([-0-9.]+)\"")))
        a->bounds = {std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4])};
    return a;
}

TEST(ArtPart, APartIsThePixelsOfTheWholeRasterThere) {
    // The fixed seed gives the same parts on every run, so a failure can be repeated.
    std::mt19937 rng(3);
    for (const char* name : {"sky.svg", "hills.svg"}) {
        const scene::ArtPtr art = fromFile(name);
        ASSERT_FALSE(art->bounds.empty()) << name;
        // The second scale comes to about 1.892, so drawing units don't line up with whole pixels.
        for (double scale : {1.125, 2.25 * 0.840896}) {
            SCOPED_TRACE(std::string(name) + " at " + std::to_string(scale));
            const render::RasterPtr whole = render::rasteriseArt(*art, scale);
            const render::PixelRect all = render::artPixels(*art, scale);
            ASSERT_EQ(whole->originX, all.x);
            const render::Image w = whole->image();
            for (int k = 0; k < 3; ++k) {
                // The size is drawn first, from 1 to the full extent, and the corner then from
                // what room is left. With a width of 100 and a part 30 wide, the offset runs from
                // 0 to 70, so the part stays inside the whole.
                const int pw = 1 + static_cast<int>(rng() % static_cast<unsigned>(all.w)),
                          ph = 1 + static_cast<int>(rng() % static_cast<unsigned>(all.h));
                const render::PixelRect part{all.x + static_cast<int>(rng() % static_cast<unsigned>(all.w - pw + 1)),
                                             all.y + static_cast<int>(rng() % static_cast<unsigned>(all.h - ph + 1)), pw, ph};
                const render::RasterPtr r = render::rasteriseArt(*art, scale, part);
                ASSERT_EQ(r->originX, part.x);
                ASSERT_EQ(r->originY, part.y);
                ASSERT_EQ(r->width, part.w);
                ASSERT_EQ(r->height, part.h);
                const render::Image p = r->image();
                long differing = 0;
                // Each image counts from its own corner, so the offset between the corners is
                // added. With all.x at -3 and part.x at 12, column 0 of the part is column 15 of
                // the whole.
                for (int y = 0; y < p.height; ++y)
                    for (int x = 0; x < p.width; ++x) differing += p.at(x, y) != w.at(x + part.x - all.x, y + part.y - all.y);
                EXPECT_EQ(differing, 0) << "part " << part.x << "," << part.y << " " << part.w << "x" << part.h;
            }
        }
    }
}

}  // namespace
