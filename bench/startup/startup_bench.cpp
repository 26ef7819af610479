// Prints the cost of loading the shipped scene asset and of the headless start-up
// (settings, profile, load, controllers) up to the first drawn frame.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "SolutionMain.h"
#include "asset/loader.h"
#include "platform/headless/host.h"

namespace {
double ms(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}
// Takes the vector by value, so sorting leaves the caller's order alone. It needs at least one
// figure. For an even count the median is the upper of the two middle values: 50 runs give v[25],
// the 26th smallest.
void report(const char* what, std::vector<double> v) {
    std::sort(v.begin(), v.end());
    std::printf("%-44s median %8.3f ms   min %8.3f ms   (%zu runs)\n", what, v[v.size() / 2], v.front(), v.size());
}
}  // namespace

int main(int argc, char** argv) {
    const std::string package = argc > 1 ? argv[1] : LULLORA_BENCH_PACKAGE;
    const std::string file = package + "/main";
    std::vector<double> load, instance, startup;
    for (int i = 0; i < 50; ++i) {
        // t1 ends the load and starts the instancing, so the two figures share no time. The check
        // of the result falls into the second span, while freeing the asset and its root comes
        // after t2 and is not counted.
        auto t0 = std::chrono::steady_clock::now();
        auto r = asset::load(file);
        auto t1 = std::chrono::steady_clock::now();
        if (!r.ok()) {
            std::fprintf(stderr, "cannot load %s: %s\n", file.c_str(), r.error.c_str());
            return 1;
        }
        auto root = r.asset->createRoot();
        auto t2 = std::chrono::steady_clock::now();
        load.push_back(ms(t0, t1));
        instance.push_back(ms(t1, t2));
    }
    for (int i = 0; i < 20; ++i) {
        auto t0 = std::chrono::steady_clock::now();
        SolutionMain::FsetSettings("rerede");
        platform::headless::Host host({package, 540, 960, 1, nullptr});
        SolutionMain::FsolutionMain({"Linux", 540, 960, "en"}, host.stage());
        host.tick();
        host.compositor().render(host.stage().root());
        // The clock is read while the host is still alive, so the figure covers settings, host,
        // start, one tick and one drawing, but not the host's destruction.
        startup.push_back(ms(t0, std::chrono::steady_clock::now()));
    }
    std::printf("scene asset %s\n", file.c_str());
    report("asset load (read, check, decode)", load);
    report("root instance (frame 1 of every clip)", instance);
    report("headless start-up to first drawn frame", startup);
    return 0;
}
