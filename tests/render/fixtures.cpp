/*
 * Builds the pieces that the draw tests assemble into scenes: art from SVG strings put together on
 * the spot, elements that carry it, text fields and compositor options. Both art builders take the
 * bounds and the viewBox from the same numbers, so the drawing fills its bounds exactly. The id is
 * the caller's choice and is not derived from the drawing. Nothing is kept between calls.
 */
#include "fixtures.h"

namespace rt {

scene::ArtPtr boxArt(const std::string& id, double w, double h, const std::string& color) {
    auto a = std::make_shared<scene::Art>();
    a->id = id;
    a->bounds = {0, 0, w, h};
    a->svg = "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 " + std::to_string(w) + " " + std::to_string(h) +
             "'><rect width='" + std::to_string(w) + "' height='" + std::to_string(h) + "' fill='" + color +
             "'/></svg>";
    return a;
}

scene::ArtPtr discArt(const std::string& id, double r, const std::string& inner, const std::string& outer) {
    auto a = std::make_shared<scene::Art>();
    a->id = id;
    // The circle has no cx or cy and so sits at 0,0, which is why the bounds start at -r: radius 8
    // gives -8, -8, 16, 16.
    a->bounds = {-r, -r, 2 * r, 2 * r};
    const std::string rs = std::to_string(r), d = std::to_string(2 * r), m = std::to_string(-r);
    a->svg = "<svg xmlns='http://www.w3.org/2000/svg' viewBox='" + m + " " + m + " " + d + " " + d +
             "'><defs><radialGradient id='g'><stop offset='0' stop-color='" + inner + "'/><stop offset='1' stop-color='" +
             outer + "' stop-opacity='0.6'/></radialGradient></defs><circle r='" + rs + "' fill='url(#g)'/></svg>";
    return a;
}

scene::ElementPtr sprite(const std::string& name, scene::ArtPtr art, double x, double y) {
    auto e = scene::Element::create();
    e->setName(name);
    e->setArt(std::move(art));
    e->setPosition(x, y);
    return e;
}

std::shared_ptr<scene::TextField> label(const std::string& name, const std::string& text, double size,
                                        double boxWidth) {
    scene::TextStyle st;
    st.size = size;
    // The box is 1.4 times the text size high: size 20 gives 28.
    st.box = {0, 0, boxWidth, size * 1.4};
    st.color = 0xfff4e8c0;
    auto t = std::make_shared<scene::TextField>(st, text);
    t->setName(name);
    return t;
}

render::CompositorOptions options(bool layers, bool damage) {
    render::CompositorOptions o;
    o.layers = layers;
    o.backdrop = layers;
    o.damage = damage;
    o.layerAfterFrames = 2;
    o.layerMinItems = 3;
    return o;
}

std::string goldenPath(const std::string& name) { return std::string(LULLORA_RENDER_GOLDEN_DIR) + "/" + name; }

}  // namespace rt
