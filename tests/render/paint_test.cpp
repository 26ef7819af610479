// Painting damaged rectangles straight into the target gives the pixels of the items painted
// one by one with cairo over the night colour (resampled ones within a rounding step), the
// same pixels a whole repaint gives, and leaves the rest of the target alone.
#include <gtest/gtest.h>

#include <cmath>

#include "render/paint.h"
#include "render/raster.h"
#include "support/golden.h"

namespace {

using render::DrawItem;
using render::PixelRect;
using render::Raster;

constexpr std::uint32_t kNight = 0xff0b1030;

// A raster of w x h: a gradient box, with a transparent border of `hole` pixels.
std::shared_ptr<Raster> box(int w, int h, double r, double g, double b, double a, int hole = 0) {
    auto img = std::make_shared<Raster>(w, h);
    cairo_t* cr = cairo_create(img->surface);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, w, h);
    cairo_pattern_add_color_stop_rgba(p, 0, r, g, b, a);
    cairo_pattern_add_color_stop_rgba(p, 1, b, r, g, a);
    cairo_set_source(cr, p);
    cairo_rectangle(cr, hole, hole, w - 2 * hole, h - 2 * hole);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    cairo_destroy(cr);
    cairo_surface_flush(img->surface);
    img->findOpaque();
    return img;
}

DrawItem blit(std::shared_ptr<Raster> r, int x, int y, double alpha = 1) {
    DrawItem it;
    it.image = r;
    it.blit = true;
    it.imageMatrix = {1, 0, 0, 1, double(x), double(y)};
    it.alpha = alpha;
    it.bounds = PixelRect{x, y, r->width, r->height}.intersected({0, 0, 200, 150});
    return it;
}

// Turned by `deg` and scaled by `s` about its top left corner, placed at (x, y).
DrawItem turned(std::shared_ptr<Raster> r, double x, double y, double deg, double s, double alpha = 1) {
    DrawItem it;
    it.image = r;
    const double t = deg * M_PI / 180;
    it.imageMatrix = {s * std::cos(t), s * std::sin(t), -s * std::sin(t), s * std::cos(t), x, y};
    it.alpha = alpha;
    const double d = s * std::hypot(r->width, r->height);
    it.bounds = PixelRect{int(x - d) - 1, int(y - d) - 1, int(2 * d) + 3, int(2 * d) + 3}.intersected({0, 0, 200, 150});
    return it;
}

// The reference: a cleared target, every item painted by cairo.
void paintAll(Raster& t, const std::vector<DrawItem>& items) {
    cairo_t* cr = cairo_create(t.surface);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr, 0x0b / 255.0, 0x10 / 255.0, 0x30 / 255.0, 1);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    for (const DrawItem& it : items) render::paintItem(cr, it);
    cairo_destroy(cr);
    cairo_surface_flush(t.surface);
}

void fill(Raster& t, double r, double g, double b) {
    cairo_t* cr = cairo_create(t.surface);
    cairo_set_source_rgb(cr, r, g, b);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(t.surface);
}

TEST(PaintRects, MatchTheItemsPaintedOneByOneInsideTheRectanglesAndLeaveTheRestAlone) {
    auto sky = box(200, 150, 0.1, 0.2, 0.5, 1);
    auto glass = box(200, 150, 0.3, 0.6, 0.9, 0.5);  // translucent: the night shows through
    auto sprite = box(30, 20, 1, 0.8, 0.1, 1, 3);
    auto soft = box(24, 24, 0.9, 0.9, 1, 0.7);
    DrawItem clipped = blit(sprite, 150, 100);
    clipped.clipped = true;
    clipped.clip = {155, 105, 12, 6};
    clipped.bounds = clipped.bounds.intersected(clipped.clip);
    const std::vector<DrawItem> tail = {blit(sprite, 20, 30),        blit(sprite, 60, 35, 0.45),
                                        blit(soft, 90, 60, 0.002),   turned(soft, 120, 40, 33, 1.3),
                                        turned(sprite, 40, 90, 200, 0.7, 0.6), clipped,
                                        blit(soft, -10, -8, 0.999)};
    struct Case {
        const char* name;
        std::vector<DrawItem> items;
    };
    std::vector<Case> cases = {{"opaque backdrop", {blit(sky, 0, 0)}},
                               {"translucent backdrop", {blit(glass, 0, 0)}},
                               {"backdrop with a hole", {blit(box(200, 150, 0.2, 0.4, 0.1, 1, 10), 0, 0)}},
                               {"no backdrop", {}}};
    const render::DamageList damage = {{0, 0, 50, 40}, {100, 30, 60, 90}, {145, 98, 30, 20}, {5, 100, 200, 10}};
    for (Case& c : cases) {
        c.items.insert(c.items.end(), tail.begin(), tail.end());
        Raster want(200, 150), got(200, 150), whole(200, 150);
        paintAll(want, c.items);
        fill(got, 1, 0, 1);
        render::paintRects(got, c.items, damage, kNight);
        render::paintRects(whole, c.items, {{0, 0, 200, 150}}, kNight);
        const render::Image w = whole.image(), g = got.image();
        long inside = 0, outside = 0;
        for (int y = 0; y < 150; ++y)
            for (int x = 0; x < 200; ++x) {
                bool in = false;
                for (const auto& r : damage) in = in || r.contains({x, y, 1, 1});
                if (in) inside += w.at(x, y) != g.at(x, y);
                else outside += g.at(x, y) != 0xffff00ffu;
            }
        EXPECT_EQ(inside, 0) << c.name;
        EXPECT_EQ(outside, 0) << c.name;
        // Against cairo: plain copies exactly, turned and scaled art within a rounding step.
        EXPECT_EQ(render::golden::countDiffering(whole.image(), want.image(), 2), 0) << c.name;
        std::vector<DrawItem> plain;
        for (const DrawItem& it : c.items)
            if (it.blit) plain.push_back(it);
        Raster plainWant(200, 150), plainGot(200, 150);
        paintAll(plainWant, plain);
        render::paintRects(plainGot, plain, {{0, 0, 200, 150}}, kNight);
        EXPECT_EQ(render::golden::countDiffering(plainGot.image(), plainWant.image(), 0), 0) << c.name;
    }
}

TEST(PaintRects, OpacityIsFoundFromThePixels) {
    EXPECT_TRUE(box(10, 10, 0.5, 0.5, 0.5, 1)->opaque);
    EXPECT_FALSE(box(10, 10, 0.5, 0.5, 0.5, 0.99)->opaque);
    EXPECT_FALSE(box(10, 10, 0.5, 0.5, 0.5, 1, 1)->opaque);
}

}  // namespace
