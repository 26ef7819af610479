// What the whole night redraws: per frame, the pixels of items that changed look (old and new
// bounds), summed by the scene part they belong to, and the frame's damaged share.
//   damage_census [WxH] [FRAMES] [--stars] [PACKAGE_DIR]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <unordered_map>

#include "SolutionMain.h"
#include "platform/headless/host.h"
#include "platform/store.h"
#include "quorvel/container/content/mainContent.h"
#include "quorvel/control/stageContentControl.h"
#include "render/compositor.h"
#include "bench_night.h"
#include "render/draw_list.h"

namespace {


// The first parts of an element's path below the scene's root: what it belongs to.
std::string partOf(const scene::Element& e, const scene::Element& root, int depth) {
    // Paths under snow_stage_mc are cut there whatever the depth, so the falling flakes share one
    // row instead of spreading over many.
    std::string p = render::elementPath(e, root);
    if (const size_t f = p.find("/snow_stage_mc/"); f != std::string::npos) return p.substr(0, f) + "/snow_stage_mc (flakes)";
    // Each pass moves to the next slash after the last one, so the cut falls before slash number
    // `depth`: with depth 2, "a/b/c/d" gives "a/b". A path with fewer slashes is kept whole.
    size_t at = 0;
    for (int i = 0; i < depth && at != std::string::npos; ++i) at = p.find('/', at + 1);
    return at == std::string::npos ? p : p.substr(0, at);
}

}  // namespace

int main(int argc, char** argv) {
    int w = 540, h = 960, frames = 300;
    bool stars = false;
    std::string package = LULLORA_BENCH_PACKAGE;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // The size is tried before the frame count because atoi would read "540x960" as 540
        // frames. A count must be above zero, which the divisions by `frames` rely on.
        int x = 0, y = 0;
        if (a == "--stars") stars = true;
        else if (std::sscanf(a.c_str(), "%dx%d", &x, &y) == 2) w = x, h = y;
        else if (std::atoi(a.c_str()) > 0) frames = std::atoi(a.c_str());
        else package = a;
    }
    // Declared before the host, which holds a pointer to it, so it is destroyed after the host.
    platform::MemoryStoreProvider stores;
    platform::headless::Host host({package, w, h, 1, &stores});
    scene::Clip& content = bench::startNight(host, w, h);
    render::Compositor& c = host.compositor();
    auto run = [&](int n) {
        for (int i = 0; i < n; ++i) host.tick(), c.render(host.stage().root());
    };
    // With the 45 ticks after each of the three presses, 1125 ticks are drawn here before counting
    // starts.
    run(90);
    bench::pressEach(host, content, bench::kLoopControls, [&] { run(45); });
    if (stars) bench::pressEach(host, content, bench::kStarSkyControl, [] {});
    run(900);
    const scene::Element& root = host.stage().root();
    std::map<std::string, double> px, count;
    std::map<std::string, double> resampled;
    std::map<std::string, std::string> kinds;  // n: new, i: image, m: place, a: alpha, c: clip
    double damaged = 0;
    // A copy, because the next render replaces the compositor's list while the old items are still
    // needed for comparison.
    render::DrawList last = c.drawList();
    for (int f = 0; f < frames; ++f) {
        host.tick();
        c.render(root);
        damaged += c.stats().damagedPixels;
        const render::DrawList& now = c.drawList();
        std::unordered_map<const scene::Element*, const render::DrawItem*> before;
        for (const auto& it : last.items) before[it.element] = &it;
        // Only items of the new list are walked, so one that has vanished adds to no part.
        for (const auto& it : now.items) {
            auto b = before.find(it.element);
            if (b != before.end() && b->second->sameLook(it)) continue;
            // Old and new areas are added without taking off their overlap: an item of 200 pixels
            // that shifts slightly counts 400. The parts can therefore add up to more than the
            // damaged total.
            const long a = it.bounds.area() + (b != before.end() ? b->second->bounds.area() : 0);
            const std::string part = partOf(*it.element, root, 6);
            px[part] += a;
            count[part] += 1;
            std::string& k = kinds[part];
            // The first difference found names the change, so a new image with a new alpha is just
            // 'i'. 'c' is what remains when image, matrix and alpha all match.
            const char kind = b == before.end() ? 'n' : b->second->image != it.image ? 'i'
                              : !(b->second->imageMatrix == it.imageMatrix)      ? 'm'
                              : b->second->alpha != it.alpha                     ? 'a'
                                                                                 : 'c';
            if (k.find(kind) == std::string::npos) k += kind;
            if (!it.blit) resampled[part] += 1;
        }
        // Must come last, since `before` points into the old list.
        last = now;
    }
    std::vector<std::pair<double, std::string>> rows;
    for (auto& [k, v] : px) rows.push_back({v, k});
    // Reverse iterators put the largest pixel sum first.
    std::sort(rows.rbegin(), rows.rend());
    std::printf("%dx%d %s: %.0f damaged pixels a frame (%.1f%%)\n", w, h, stars ? "star sky" : "snow", damaged / frames,
                100 * damaged / frames / (double(w) * h));
    std::printf("%10s %8s %9s %6s  %s\n", "px/frame", "items", "resampled", "what", "part (what changed: n new, i image, m place, a alpha, c clip)");
    for (size_t i = 0; i < rows.size() && i < 25; ++i)
        std::printf("%10.0f %8.1f %9.1f %6s  %s\n", rows[i].first / frames, count[rows[i].second] / frames,
                    resampled[rows[i].second] / frames,
                    kinds[rows[i].second].c_str(), rows[i].second.c_str());
    SolutionMain::Fshutdown();
    return 0;
}
