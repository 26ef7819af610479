// Prints the frame cost of the compositor: a backdrop of gradient paths and 500 animated
// gradient sprites, at two target sizes, drawing everything or only the damage.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_scene.h"
#include "render/compositor.h"

namespace {

// One row of the table: two compositor switches and the amount of movement per frame.
struct Mode {
    const char* name;
    bool layers, damage;
    int moving;  // sprites that move each frame (-1: all); 0 with no edits is an idle frame
};

struct Figures {
    double median, mean, p95;
    // Mean share of the target's pixels damaged per timed frame, 0.25 for a quarter; main turns it
    // into a percentage.
    double damagedShare;
    long composited;
};

// Overwritten by each run, so it must be read before the next one starts.
double g_first = 0;  // ms of the last run's first frame
const char* g_png = nullptr;  // --png FILE: the last 1080x1920 frame, for a look

Figures run(int w, int h, const Mode& m, int backdrop, int sprites, int frames) {
    // The default seed is used, so each mode starts from the same scene.
    bench::BusyScene s(backdrop, sprites);
    render::CompositorOptions o;
    o.layers = m.layers;
    o.damage = m.damage;
    render::Compositor c(o);
    c.setTarget(w, h);
    const int moving = m.moving < 0 ? sprites : m.moving;
    const auto f0 = std::chrono::steady_clock::now();
    // Timed on its own, because building the rasters would distort the figures of the later
    // frames.
    c.render(*s.root);  // every raster made
    g_first = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - f0).count();
    // Warm-up, left out of the times.
    for (int i = 0; i < 20; ++i) {  // layers formed, turned copies made
        s.animate(moving);
        c.render(*s.root);
    }
    std::vector<double> ms;
    double damaged = 0;
    for (int i = 0; i < frames; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        // Moving the sprites is part of the measured time, not just the drawing.
        s.animate(moving);
        c.render(*s.root);
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        damaged += static_cast<double>(c.stats().damagedPixels) / (static_cast<double>(w) * h);
    }
    // Each matching run writes the same file, so the last 1080-wide mode without layers is the one
    // that remains.
    if (g_png && w == 1080 && !m.layers) c.writePng(g_png);
    std::sort(ms.begin(), ms.end());
    double sum = 0;
    for (double v : ms) sum += v;
    // Taken from the sorted times by index: 60 frames give median index 30 and p95 index 57. The
    // frame count must not be zero.
    return {ms[ms.size() / 2], sum / static_cast<double>(ms.size()), ms[ms.size() * 95 / 100], damaged / frames,
            c.stats().composited};
}

}  // namespace

int main(int argc, char** argv) {
    int frames = 60;
    for (int i = 1; i < argc; ++i) {
        // Any other argument is read as the frame count, raised to at least 5; text that is not a
        // number reads as 0 and so gives 5.
        if (std::string(argv[i]) == "--png" && i + 1 < argc) g_png = argv[++i];
        else frames = std::max(5, std::atoi(argv[i]));
    }
    const int backdrop = 300, sprites = 500;
    // The first-frame pass at the end picks index 2 from this list, so keep that entry in place.
    const Mode modes[] = {
        {"full redraw, no layers", false, false, -1},
        {"full redraw, layers", true, false, -1},
        {"damage + layers, 500 moving", true, true, -1},
        {"damage + layers, 50 moving", true, true, 50},
        {"damage, no layers, 50 moving", false, true, 50},
        {"damage + layers, 1 moving", true, true, 1},
        {"idle frame (nothing changed)", true, true, 0},
    };
    const int sizes[][2] = {{480, 853}, {1080, 1920}};
    std::printf("render_bench: %d backdrop gradient paths + %d gradient sprites, %d frames a row\n", backdrop, sprites,
                frames);
    std::printf("%-11s %-30s %9s %9s %9s %9s %7s\n", "target", "mode", "median ms", "mean ms", "p95 ms", "damaged",
                "images");
    for (auto& sz : sizes)
        for (auto& m : modes) {
            const Figures f = run(sz[0], sz[1], m, backdrop, sprites, frames);
            std::printf("%4dx%-6d %-30s %9.3f %9.3f %9.3f %8.1f%% %7ld\n", sz[0], sz[1], m.name, f.median, f.mean, f.p95,
                        f.damagedShare * 100, f.composited);
        }
    for (auto& sz : sizes) {
        // A new scene and compositor start without rasters. The returned figures are ignored and
        // just g_first is used, so five frames are enough.
        run(sz[0], sz[1], modes[2], backdrop, sprites, 5);
        std::printf("%4dx%-6d first frame (rasterises every drawing): %.1f ms\n", sz[0], sz[1], g_first);
    }
    return 0;
}
