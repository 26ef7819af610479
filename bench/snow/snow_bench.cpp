// Frame cost (one tick of the app and its drawing) on the shipped winter scene:
// snow falling for 600 ticks, the same sky with the snow switched off, and a finger
// dragged across the touchable stars. Phone 9:16 at 480x853 and 1080x1920.
// Usage: snow_bench [PACKAGE_DIR]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "SolutionMain.h"
#include "platform/headless/host.h"
#include "quorvel/container/content/mainContent.h"
#include "quorvel/container/content/mainTotalEvent.h"
#include "quorvel/container/content/snow.h"
#include "quorvel/control/stageContentControl.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Figures {
    double median, p95, mean;
};

Figures figures(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    double sum = 0;
    for (double x : v) sum += x;
    return {v[v.size() / 2], v[std::min(v.size() - 1, v.size() * 95 / 100)], sum / static_cast<double>(v.size())};
}

enum class Mode { snow, noSnow, starDrag };

struct Run {
    Figures f;
    long flakes;
    long damaged;
    double drawn;    // art drawn from its vectors per frame
    double turned;   // turned copies resampled from a cached raster per frame
};

Run run(const std::string& package, int w, int h, Mode mode) {
    platform::MemoryStoreProvider stores;
    platform::headless::Host host({package, w, h, 5, &stores});
    SolutionMain::FsetSettings("rerede");
    SolutionMain::FsolutionMain({"Linux", 1080, 1920, "en"}, host.stage());
    host.runTicks(2);
    auto& holder = *SolutionMain::stageContentObj->mainContentObj;
    auto& root = *holder.content;
    host.runTicks(900);  // the snowfall at its usual density
    if (mode != Mode::snow) holder.mainTotalEventObj->FsnowStarChangeDown();
    auto& comp = host.compositor();
    comp.render(host.stage().root());

    // Forty stars' centres for the drag, in the order of a path across the sky.
    std::vector<scene::Point> path;
    if (mode == Mode::starDrag) {
        scene::Element* layer = root.find("star_set_mc/star_mc_ori");
        for (int i = 0; i < 40; ++i) {
            scene::Element* s = layer->childAt(i % layer->numChildren());
            const scene::Rect b = s->bounds(nullptr);
            path.push_back({b.x + b.w / 2 + (i / layer->numChildren()) * 3, b.y + b.h / 2});
        }
        host.press(path[0].x, path[0].y);
    }
    std::vector<double> ms;
    long damaged = 0;
    const long rastersBefore = comp.stats().rasterised, turnedBefore = comp.stats().turnedCopies;
    for (int i = 0; i < 600; ++i) {
        const auto t0 = Clock::now();
        if (mode == Mode::starDrag) {
            // 15 ticks from one star to the next.
            const scene::Point a = path[static_cast<size_t>(i / 15) % path.size()];
            const scene::Point b = path[static_cast<size_t>(i / 15 + 1) % path.size()];
            const double t = (i % 15) / 15.0;
            host.move(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t);
        }
        host.tick();
        comp.render(host.stage().root());
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        damaged += comp.stats().damagedPixels;
    }
    if (mode == Mode::starDrag) host.release(path.back().x, path.back().y);
    const long turned = comp.stats().turnedCopies - turnedBefore;
    Run r{figures(ms), quorvel::container::content::snow::liveCount(), damaged / 600,
          static_cast<double>(comp.stats().rasterised - rastersBefore - turned) / 600, static_cast<double>(turned) / 600};
    SolutionMain::Fshutdown();
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string package = argc > 1 ? argv[1] : LULLORA_BENCH_PACKAGE;
    std::printf("%-26s %-10s %9s %9s %9s %7s %14s %10s %10s\n", "", "pixels", "median ms", "p95 ms", "mean ms", "flakes",
                "damaged px/frm", "drawn/frm", "turned/frm");
    for (auto [w, h] : {std::pair{480, 853}, std::pair{1080, 1920}}) {
        for (auto [mode, name] : {std::pair{Mode::snow, "snow falling"}, std::pair{Mode::noSnow, "snow off (star sky)"},
                                  std::pair{Mode::starDrag, "drag across 40 stars"}}) {
            const Run r = run(package, w, h, mode);
            char size[24];
            std::snprintf(size, sizeof size, "%dx%d", w, h);
            std::printf("%-26s %-10s %9.2f %9.2f %9.2f %7ld %14ld %10.2f %10.2f\n", name, size, r.f.median, r.f.p95,
                        r.f.mean, r.flakes, r.damaged, r.drawn, r.turned);
        }
    }
    return 0;
}
