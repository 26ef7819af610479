/*
 * Builds small art, symbols and placements in memory for tests to put in a library. Fields a
 * builder does not set keep their type's defaults, so a clip starts with no art or placements
 * until the caller adds them.
 */
#include "fixtures.h"

namespace fx {

scene::ArtPtr box(double x, double y, double w, double h, const std::string& id) {
    auto a = std::make_shared<scene::Art>();
    a->id = id;
    a->bounds = {x, y, w, h};
    return a;
}

scene::SymbolDef graphic(const std::string& name, double w, double h) {
    scene::SymbolDef d;
    d.name = name;
    d.kind = scene::SymbolKind::Graphic;
    d.art = box(0, 0, w, h, name);
    return d;
}

scene::SymbolDef clip(const std::string& name, int frames, const std::string& className) {
    scene::SymbolDef d;
    d.name = name;
    d.frames = frames;
    d.className = className;
    return d;
}

scene::Placement place(int id, const std::string& name, const std::string& symbol, int first, int last, double x,
                       double y, int depth) {
    scene::Placement p;
    p.id = id;
    p.name = name;
    p.symbol = symbol;
    p.first = first;
    p.last = last;
    p.depth = depth;
    // The single key lies on the span's first frame, so no later key moves the child before its
    // last frame.
    scene::Keyframe k;
    k.frame = first;
    k.t.x = x;
    k.t.y = y;
    p.keys.push_back(k);
    return p;
}

}  // namespace fx
