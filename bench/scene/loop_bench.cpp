// The night's drawing with looping clips from their flattened frames and item by item, in
// one process, alternately: draw time per frame, pixels redrawn, loops drawn from a frame,
// frames flattened, rasters held (loops' frames among them) and the process's RSS, snowing
// and under the star sky.
//   loop_bench [WxH] [FRAMES] [PACKAGE_DIR]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "SolutionMain.h"
#include "bench_night.h"
#include "platform/headless/host.h"
#include "platform/store.h"
#include "quorvel/container/content/mainContent.h"
#include "quorvel/control/stageContentControl.h"
#include "render/compositor.h"

namespace {

// The second figure in statm is the resident size in pages, taken as 4096 bytes each: 25600 pages
// give 100 MiB. If the file cannot be read the result is 0.
long residentMiB() {
    long pages = 0, resident = 0;
    std::ifstream f("/proc/self/statm");
    f >> pages >> resident;
    return resident * 4096 / 1048576;
}

void run(const std::string& package, int w, int h, int frames, bool loops, bool stars) {
    platform::MemoryStoreProvider stores;
    platform::headless::Host host({package, w, h, 1, &stores});
    scene::Clip& content = bench::startNight(host, w, h);
    render::Compositor& c = host.compositor();
    // Changes the one switch in a copy of the current options, so the others stay as the host set
    // them.
    render::CompositorOptions o = c.options();
    o.loops = loops;
    c.setOptions(o);
    auto ticks = [&](int n) {
        for (int i = 0; i < n; ++i) host.tick(), c.render(host.stage().root());
    };
    ticks(90);
    bench::pressEach(host, content, bench::kLoopControls, [&] { ticks(45); });
    if (stars) bench::pressEach(host, content, bench::kStarSkyControl, [] {});
    ticks(1200);  // past the first times round
    std::vector<double> draw;
    double px = 0, shown = 0;
    // This counter runs on from the start, so its value here is subtracted later to leave the
    // frames flattened while measuring.
    const long built = c.stats().loopFramesBuilt;
    for (int i = 0; i < frames; ++i) {
        // The tick stays outside the timed span; only the render is measured.
        host.tick();
        const auto t0 = std::chrono::steady_clock::now();
        c.render(host.stage().root());
        draw.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        px += static_cast<double>(c.stats().damagedPixels);
        shown += static_cast<double>(c.stats().loopFrames);
    }
    // Sorted for the median, the element at size / 2: index 450 of 900 frames.
    std::sort(draw.begin(), draw.end());
    double sum = 0;
    for (double d : draw) sum += d;
    std::printf("%-9s %5s %5dx%-5d %6.3f / %6.3f %9.0f %6.2f %6ld %6.1f (%4.1f) %5ld\n", stars ? "star sky" : "snow",
                loops ? "on" : "off", w, h, draw[draw.size() / 2], sum / frames, px / frames, shown / frames,
                c.stats().loopFramesBuilt - built, c.stats().rasterBytes / 1048576.0, c.stats().loopBytes / 1048576.0,
                residentMiB());
    // The app lives in static state, so it is shut down while its host still exists and before the
    // next run starts it again.
    SolutionMain::Fshutdown();
}

}  // namespace

int main(int argc, char** argv) {
    int w = 540, h = 960, frames = 900;
    std::string package = LULLORA_BENCH_PACKAGE;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        int x = 0, y = 0;
        if (std::sscanf(a.c_str(), "%dx%d", &x, &y) == 2) w = x, h = y;
        else if (std::atoi(a.c_str()) > 0) frames = std::atoi(a.c_str());
        else package = a;
    }
    // The first "loops" is the setting, the second the loops drawn from a frame, averaged per
    // frame. "made" is a total over the measured frames.
    std::printf("%-9s %5s %11s %15s %9s %6s %6s %13s %5s\n", "sky", "loops", "size", "draw p50/mean", "px/frame",
                "loops", "made", "rasters MiB", "RSS");
    // Off and on alternate twice under each sky, eight runs in all, so a drift over the process's
    // life does not fall on one setting alone. RSS covers the whole process, so a later row can
    // include memory kept from earlier runs.
    for (bool stars : {false, true})
        for (bool loops : {false, true, false, true}) run(package, w, h, frames, loops, stars);
    return 0;
}
