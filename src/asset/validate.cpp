// Reference and limit checks shared by the loader and the packer.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>

#include "asset/asset_data.h"
#include "asset/format.h"
#include "asset/svg_check.h"

namespace asset {

namespace {

std::string where(const scene::SymbolDef& s) { return "symbol " + s.name; }

// "" when |v| <= limit, else what is wrong with it.
std::string outOfRange(const std::string& what, double v, double limit) {
    // A NaN compares false here, so it is reported like a value that is too large.
    if (std::fabs(v) <= limit) return "";
    char b[96];
    std::snprintf(b, sizeof b, " %g is outside the usable range (+-%g)", v, limit);
    return what + b;
}

std::string checkRect(const std::string& what, const scene::Rect& r) {
    using format::kMaxCoordinate;
    for (auto& [name, v] : {std::pair{"x", r.x}, {"y", r.y}, {"width", r.w}, {"height", r.h}})
        if (auto e = outOfRange(what + " " + name, v, kMaxCoordinate); !e.empty()) return e;
    return "";
}

// The result names the frame and the property, as in "keyframe 12 x 200000 is outside the usable
// range (+-100000)"; checkPlacement puts the symbol and child in front.
std::string checkKey(const scene::Keyframe& k) {
    const std::string at = "keyframe " + std::to_string(k.frame) + " ";
    const std::pair<const char*, double> coords[] = {{"x", k.t.x}, {"y", k.t.y}};
    for (auto& [name, v] : coords)
        if (auto e = outOfRange(at + name, v, format::kMaxCoordinate); !e.empty()) return e;
    const std::pair<const char*, double> scales[] = {{"scaleX", k.t.scaleX}, {"scaleY", k.t.scaleY}};
    for (auto& [name, v] : scales)
        if (auto e = outOfRange(at + name, v, format::kMaxScale); !e.empty()) return e;
    if (auto e = outOfRange(at + "rotation", k.t.rotation, format::kMaxRotation); !e.empty()) return e;
    if (auto e = outOfRange(at + "alpha", k.t.alpha, format::kMaxAlpha); !e.empty()) return e;
    return outOfRange(at + "ease", k.ease, format::kMaxEase);
}

std::string checkPlacement(const scene::SymbolDef& s, const scene::Placement& p,
                           const std::map<std::string, const scene::SymbolDef*>& byName) {
    std::string inst = where(s) + ", child " + (p.name.empty() ? "#" + std::to_string(p.id) : p.name);
    // Nesting::visit looks symbols up with at(), which throws on a missing name, so unknown
    // symbols have to be caught here first.
    if (!byName.count(p.symbol)) return inst + ": unknown symbol " + p.symbol;
    // Frames count from 1 and both ends of a span are included. In a symbol of 20 frames 1..20 is
    // accepted and 15..21 is not.
    if (p.first < 1 || p.last < p.first || p.last > s.frames)
        return inst + ": bad span " + std::to_string(p.first) + ".." + std::to_string(p.last) + " (symbol has " +
               std::to_string(s.frames) + " frames)";
    // With a key required on the first frame and strictly rising frames after it, no key can lie
    // before the span, so the loop tests just the far end. Keys at 5, 8, 8 fail on the second 8.
    if (p.keys.empty() || p.keys.front().frame != p.first) return inst + ": no keyframe at the first frame of its span";
    for (std::size_t i = 0; i < p.keys.size(); ++i) {
        const auto& k = p.keys[i];
        if (k.frame > p.last) return inst + ": keyframe " + std::to_string(k.frame) + " outside its span";
        if (i && k.frame <= p.keys[i - 1].frame) return inst + ": keyframes out of order";
        if (auto e = checkKey(k); !e.empty()) return inst + ": " + e;
    }
    return "";
}

// Returns the first problem found. The span and mask checks at the end rely on the placements
// having passed checkPlacement.
std::string checkSymbol(const scene::SymbolDef& s, const AssetData& d,
                        const std::map<std::string, const scene::SymbolDef*>& byName) {
    if (s.name.empty()) return "a symbol without a name";
    if (s.frames < 1 || s.frames > static_cast<int>(format::kMaxFrames)) return where(s) + ": bad frame count";
    if (s.kind != scene::SymbolKind::Clip && s.frames != 1) return where(s) + ": only clips have frames";
    for (auto& [label, f] : s.labels) {
        if (label.empty()) return where(s) + ": empty label";
        if (f < 1 || f > s.frames) return where(s) + ": label " + label + " on missing frame " + std::to_string(f);
    }
    for (auto& [f, ids] : s.sounds) {
        if (f < 1 || f > s.frames) return where(s) + ": sound on missing frame " + std::to_string(f);
        for (auto& id : ids)
            if (!d.sounds.count(id)) return where(s) + ": unknown sound " + id;
    }
    if (s.art) {
        if (auto e = checkRect("bounds", s.art->bounds); !e.empty()) return where(s) + ", drawing " + s.art->id + ": " + e;
        if (auto e = checkSvg(s.art->svg); !e.empty()) return where(s) + ", drawing " + s.art->id + ": " + e;
        if (auto e = checkRect("hit area", s.art->mask.area); !e.empty())
            return where(s) + ", drawing " + s.art->id + ": " + e;
        const scene::HitMask& m = s.art->mask;
        // The sign tests are needed beside the product: -2 columns by -3 rows wrap to 6 as
        // unsigned values and would match six cells. An empty mask, 0 by 0 without cells, passes.
        if (std::size_t(m.cols) * std::size_t(m.rows) != m.cells.size() || m.cols < 0 || m.rows < 0)
            return where(s) + ": hit mask size does not match its cells";
        if (m.cols > 0 && (m.area.w <= 0 || m.area.h <= 0)) return where(s) + ": hit mask without an area";
    }
    if (s.kind == scene::SymbolKind::Text && !s.placements.empty()) return where(s) + ": a text has no children";
    // Written as a negation so that a NaN size fails. The style is checked for symbols of any
    // kind, not just texts.
    if (!(s.style.size > 0) || s.style.size > 1000) return where(s) + ": bad text size";
    if (auto e = checkRect("text box", s.style.box); !e.empty()) return where(s) + ": " + e;
    if (auto e = outOfRange("leading", s.style.leading, format::kMaxCoordinate); !e.empty()) return where(s) + ": " + e;
    std::set<int> ids;
    for (auto& p : s.placements) {
        // Ids need to be unique within this symbol only, since the set is made afresh for each
        // call.
        if (!ids.insert(p.id).second) return where(s) + ": duplicate placement id " + std::to_string(p.id);
        if (auto e = checkPlacement(s, p, byName); !e.empty()) return e;
    }
    // One name per frame: two placements with one instance name must not overlap.
    std::map<std::string, std::vector<std::pair<int, int>>> spans;
    // Unnamed placements are left out, so they may overlap freely and cannot serve as a mask.
    for (auto& p : s.placements)
        if (!p.name.empty()) spans[p.name].push_back({p.first, p.last});
    for (auto& [name, v] : spans) {
        // Sorting by first frame means a span can be compared with the furthest end so far instead
        // of with all the others. As last frames are included, 1..10 and 10..20 clash on frame 10,
        // while 1..9 and 10..20 do not.
        std::sort(v.begin(), v.end());
        int end = v[0].second;
        for (std::size_t i = 1; i < v.size(); ++i) {
            if (v[i].first <= end)
                return where(s) + ": two children named " + name + " on frame " + std::to_string(v[i].first);
            end = std::max(end, v[i].second);
        }
    }
    // Runs after all names are collected, so a mask may be listed before or after the child it
    // covers. A child cannot mask itself.
    for (auto& p : s.placements) {
        if (p.maskedBy.empty()) continue;
        if (p.maskedBy == p.name || !spans.count(p.maskedBy))
            return where(s) + ", child " + p.name + ": mask " + p.maskedBy + " is not a sibling";
    }
    return "";
}

// Nesting: no symbol may contain itself, chains stay shallow, and the number of
// instances one symbol can bring into being stays bounded.
struct Nesting {
    // Held by reference, so the map must outlive this object.
    const std::map<std::string, const scene::SymbolDef*>& byName;
    std::map<std::string, std::uint64_t> done;  // symbol -> instances of its subtree
    // Names on the path from the starting symbol down to the current one; meeting one of them
    // again means a symbol contains itself.
    std::set<std::string> open;
    std::string error;

    // Returns the symbol itself plus the subtree of each placement. If B holds three leaf symbols
    // it counts 4, and an A that places B twice counts 1 + 4 + 4 = 9. Once an error is set the
    // visits return 0 and the number has no meaning.
    std::uint64_t visit(const scene::SymbolDef& s, int depth) {
        if (!error.empty()) return 0;
        if (auto it = done.find(s.name); it != done.end()) return it->second;
        if (depth > format::kMaxNesting) {
            error = where(s) + ": symbols nested deeper than " + std::to_string(format::kMaxNesting);
            return 0;
        }
        if (!open.insert(s.name).second) {
            error = where(s) + ": contains itself";
            return 0;
        }
        std::uint64_t n = 1;
        for (auto& p : s.placements) {
            n += visit(*byName.at(p.symbol), depth + 1);
            // Tested after each addition, so the sum stops soon after passing the limit and cannot
            // overflow. An error set deeper down is kept, since it names the symbol where the
            // trouble lies.
            if (n > format::kMaxInstancesPerSymbol && error.empty())
                error = where(s) + ": too many nested instances";
            if (!error.empty()) return 0;
        }
        // Taken off the path but kept in done, so a symbol placed in several branches is neither
        // mistaken for a cycle nor counted again.
        open.erase(s.name);
        done[s.name] = n;
        return n;
    }
};

}  // namespace

// Returns "" for a sound asset, else the first problem found. The order matters: the name map
// comes first, then the checks of single symbols, and nesting last, because it relies on both.
std::string validate(const AssetData& d) {
    // The pointers lead into d.symbols, so they hold for this call while d stays unchanged.
    std::map<std::string, const scene::SymbolDef*> byName;
    for (auto& s : d.symbols)
        if (!byName.emplace(s.name, &s).second) return "duplicate symbol " + s.name;
    auto root = byName.find(d.root);
    if (root == byName.end()) return "root symbol " + d.root + " is missing";
    if (root->second->kind != scene::SymbolKind::Clip) return "root symbol " + d.root + " is not a clip";
    for (auto& [id, snd] : d.sounds) {
        if (id.empty()) return "a sound without an id";
        if (snd.format != "wav" && snd.format != "ogg" && snd.format != "mp3")
            return "sound " + id + ": unknown format " + snd.format;
    }
    for (auto& s : d.symbols)
        if (auto e = checkSymbol(s, d, byName); !e.empty()) return e;
    Nesting nest{byName, {}, {}, {}};
    // Starts from each symbol and not just the root, because exported symbols can be instantiated
    // on their own. One Nesting serves them all, so subtrees already counted are reused.
    for (auto& s : d.symbols) {
        nest.visit(s, 0);
        if (!nest.error.empty()) return nest.error;
    }
    return "";
}

}  // namespace asset
