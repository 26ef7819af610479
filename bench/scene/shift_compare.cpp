// The whole app's frames drawn two ways: small moving and turned art from shifted and turned
// copies (as the app draws), and resampled exactly; with --loops, looping clips from their
// flattened frames (as the app draws) and item by item. Prints the largest difference of a
// colour channel and the PSNR at ticks 300 and 1800, snowing and under the star sky;
// --png-dir DIR writes both pictures of each for a look.
//   shift_compare [WxH] [--loops] [--png-dir DIR] [PACKAGE_DIR]
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "SolutionMain.h"
#include "platform/headless/host.h"
#include "platform/store.h"
#include "quorvel/container/content/mainContent.h"
#include "quorvel/control/stageContentControl.h"
#include "render/compositor.h"
#include "bench_night.h"

namespace {


struct Difference {
    int largest = 0;
    double psnr = INFINITY;
    long pixels = 0;  // pixels that differ at all
};

Difference compare(const render::Image& a, const render::Image& b) {
    Difference d;
    double sq = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const std::uint32_t p = a.at(x, y), q = b.at(x, y);
            bool differs = false;
            for (int s = 0; s < 24; s += 8) {
                const int v = std::abs(int((p >> s) & 0xff) - int((q >> s) & 0xff));
                d.largest = std::max(d.largest, v);
                sq += double(v) * v;
                differs = differs || v;
            }
            d.pixels += differs;
        }
    const double mse = sq / (3.0 * a.width * a.height);
    if (mse > 0) d.psnr = 10 * std::log10(255.0 * 255.0 / mse);
    return d;
}

// The differences eight times as strong, as a picture.
void writeDifference(const render::Image& a, const render::Image& b, const std::string& path) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, a.width, a.height);
    auto* px = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(s));
    const int stride = cairo_image_surface_get_stride(s) / 4;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            std::uint32_t v = 0;
            for (int k = 0; k < 24; k += 8)
                v |= std::uint32_t(std::min(255, 8 * std::abs(int((a.at(x, y) >> k) & 0xff) - int((b.at(x, y) >> k) & 0xff))))
                     << k;
            px[y * stride + x] = v;
        }
    cairo_surface_mark_dirty(s);
    cairo_surface_write_to_png(s, path.c_str());
    cairo_surface_destroy(s);
}

}  // namespace

int main(int argc, char** argv) {
    int w = 1080, h = 1920;
    std::string pngDir, package = LULLORA_BENCH_PACKAGE;
    bool loops = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--png-dir" && i + 1 < argc) pngDir = argv[++i];
        else if (a == "--loops") loops = true;
        else if (std::sscanf(a.c_str(), "%dx%d", &w, &h) == 2) continue;
        else package = a;
    }
    if (!pngDir.empty()) std::filesystem::create_directories(pngDir);
    std::printf("%s\n", loops ? "loops from flattened frames against item by item" : "shifted and turned copies against exact");
    std::printf("%-9s %11s %5s %9s %8s %14s\n", "sky", "size", "tick", "largest", "PSNR", "pixels differ");
    for (bool snow : {true, false}) {
        platform::MemoryStoreProvider stores;
        platform::headless::Host host({package, w, h, 1, &stores});
        SolutionMain::FsetSettings("rerede");
        SolutionMain::FsolutionMain({"Linux", w, h, "en"}, host.stage());
        render::Compositor& shifted = host.compositor();
        render::CompositorOptions o;
        if (loops) o.loops = false;
        else o.shifted = false;
        render::Compositor exact(o);
        exact.setTarget(w, h);
        host.runTicks(2);
        auto& content = *SolutionMain::stageContentObj->mainContentObj->content;
        int done = 0;
        // Against item by item, both draw every frame: only the loops' frames tell them apart.
        auto step = [&] {
            host.tick();
            shifted.render(host.stage().root());
            if (loops) exact.render(host.stage().root());
            ++done;
        };
        auto settle = [&] {
            for (int i = 0; i < 30; ++i) step();
        };
        for (int i = 0; i < 90; ++i) step();
        bench::pressEach(host, content, bench::kLoopControls, settle);
        if (!snow) bench::pressEach(host, content, bench::kStarSkyControl, settle);
        for (int at : {300, 1800}) {
            while (done < at) step();
            if (!loops) exact.renderFull(host.stage().root());
            const Difference d = compare(shifted.image(), exact.image());
            std::printf("%-9s %5dx%-5d %5d %9d %6.1fdB %7ld (%.2f%%)\n", snow ? "snow" : "star sky", w, h, at, d.largest,
                        d.psnr, d.pixels, 100.0 * d.pixels / (double(w) * h));
            if (!pngDir.empty()) {
                const std::string base = pngDir + "/" + (snow ? "snow_" : "stars_") + std::to_string(at);
                shifted.writePng(base + (loops ? "_loops.png" : "_shifted.png"));
                exact.writePng(base + (loops ? "_items.png" : "_exact.png"));
                writeDifference(shifted.image(), exact.image(), base + "_difference.png");
            }
        }
        SolutionMain::Fshutdown();
    }
    return 0;
}
