// Frame cost of the whole app on the headless host (controllers, clip behaviours, the
// package's scene and music) as the window runs it: each frame one tick of the scene and
// one draw of what changed. The idle night (music playing, nothing pressed), then the same
// with the fire, the footprints and the river switched on by presses, lit and dimmed to 25 %.
// With --cold the caches are run through before each frame, as the other work of a machine
// does while the window sleeps between frames (the scene's memory is then read afresh).
//   night_bench [--cold] [FRAMES] [PACKAGE_DIR]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "SolutionMain.h"
#include "platform/headless/host.h"
#include "platform/store.h"
#include "quorvel/container/content/mainContent.h"
#include "quorvel/control/stageContentControl.h"
#include "render/compositor.h"
#include "bench_night.h"
#include "scene/clip.h"

namespace {

using Clock = std::chrono::steady_clock;
double ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }


bool g_cold = false;

// Writes through more memory than the last-level cache holds.
void chill() {
    static std::vector<unsigned char> junk(64u << 20);
    static unsigned char k = 0;
    ++k;
    for (size_t i = 0; i < junk.size(); i += 64) junk[i] = k;
}

struct Figures {
    double tick50, tick95, draw50, draw95, all50, all95, damaged, mib;
    double turned = 0, placed = 0, loops = 0, peak = 0;  // MiB: turned and placed copies and loops' frames at the end, the most held
    double change = 0;  // ms of the frame that follows a change of brightness
};

double at(std::vector<double> v, double q) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(q * v.size()))];
}

Figures run(const std::string& package, int w, int h, bool loops, int frames, double brightness = 1) {
    platform::MemoryStoreProvider stores;
    Figures f{};
    {
        platform::headless::Host host({package, w, h, 1, &stores});
        scene::Clip& content = bench::startNight(host, w, h);
        render::Compositor& c = host.compositor();
        for (int i = 0; i < 90; ++i) host.tick(), c.render(host.stage().root());
        if (loops)
            bench::pressEach(host, content, bench::kLoopControls, [&] {
                for (int i = 0; i < 45; ++i) host.tick(), c.render(host.stage().root());
            });
        // Past the notices and the first rasters, with the snow at its full density.
        for (int i = 0; i < 1500; ++i) host.tick(), c.render(host.stage().root());
        if (brightness != 1) {
            // The level changes as key B or the wind-down changes it: every raster made anew.
            const auto t0 = Clock::now();
            host.app().setBrightness(brightness);
            host.tick();
            c.render(host.stage().root());
            f.change = ms(t0, Clock::now());
        }
        // Every row measured after as many frames, so at the same density of snow.
        for (int i = 0; i < 600; ++i) host.tick(), c.render(host.stage().root());
        std::vector<double> tick, draw, all;
        double px = 0;
        long peak = 0;
        for (int i = 0; i < frames; ++i) {
            if (g_cold) chill();
            const auto t0 = Clock::now();
            host.tick();
            const auto t1 = Clock::now();
            c.render(host.stage().root());
            const auto t2 = Clock::now();
            tick.push_back(ms(t0, t1));
            draw.push_back(ms(t1, t2));
            all.push_back(ms(t0, t2));
            px += static_cast<double>(c.stats().damagedPixels) / (double(w) * h);
            peak = std::max(peak, c.stats().rasterBytes);
        }
        const double change = f.change;
        f = {at(tick, 0.5), at(tick, 0.95), at(draw, 0.5), at(draw, 0.95), at(all, 0.5), at(all, 0.95), 100 * px / frames,
             c.stats().rasterBytes / 1048576.0};
        f.change = change;
        f.turned = c.stats().turnedBytes / 1048576.0;
        f.placed = c.stats().placedBytes / 1048576.0;
        f.loops = c.stats().loopBytes / 1048576.0;
        f.peak = peak / 1048576.0;
        SolutionMain::Fshutdown();
    }
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "--cold") {
        g_cold = true;
        --argc;
        ++argv;
    }
    const int frames = argc > 1 ? std::max(30, std::atoi(argv[1])) : 600;
    const std::string package = argc > 2 ? argv[2] : LULLORA_BENCH_PACKAGE;
    std::printf("%-22s %11s %15s %15s %15s %8s %8s %s\n", "night", "size", "tick p50/p95", "draw p50/p95", "frame p50/p95",
                "damaged", "rasters", "(turned, placed, loops; the most)");
    struct Row {
        const char* name;
        bool loops;
        double brightness;
    };
    for (const Row& r : {Row{"music", false, 1}, Row{"music, three loops", true, 1}, Row{"three loops, 25 %", true, 0.25}})
        for (auto [w, h] : {std::pair{540, 960}, std::pair{1080, 1920}}) {
            const Figures f = run(package, w, h, r.loops, frames, r.brightness);
            std::printf("%-22s %5dx%-5d %6.3f / %6.3f %6.3f / %6.3f %6.3f / %6.3f %7.1f%% %4.1f MiB", r.name, w, h,
                        f.tick50, f.tick95, f.draw50, f.draw95, f.all50, f.all95, f.damaged, f.mib);
            std::printf(" (%.1f, %.1f, %.1f; %.1f)", f.turned, f.placed, f.loops, f.peak);
            if (r.brightness != 1) std::printf("  (the change: %.1f ms)", f.change);
            std::printf("\n");
        }
    return 0;
}
