// Frame cost of the packed winter scene: its own animations and behaviours running, the
// effects off or on, and a snowfall: like the app's (a flake every 19 ticks on average) or
// a steady count of falling flakes (0 / 50 / 100 / 200), drawn by damage or in full.
//   scene_bench [FRAMES] [--png-dir DIR]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "asset/loader.h"
#include "clips/behaviours.h"
#include "platform/random.h"
#include "render/compositor.h"
#include "scene/clip.h"
#include "scene/stage.h"

namespace {

// A falling flake and the distance it drops per tick. The pointer shares ownership, so the element
// has to leave both this list and the tree before it is freed.
struct Flake {
    std::shared_ptr<scene::Element> e;
    double speed;
};

// The scene as the controllers leave it after start-up, in snow mode.
struct Night {
    // Instantiates the asset, hangs it under the stage so that stage.tick() reaches it, then sets
    // the state by hand. The paths must exist in the asset, since the results of find are used
    // directly. Set asset_ before the first tick that adds a flake.
    explicit Night(const asset::Asset& a, bool effectsOn) {
        root = a.createRoot();
        stage.root().addChild(root);
        root->setProp("starTailRate", 10.0);
        for (const char* l : {"star_set_mc/star_mc_ori", "star_set_mc/star_mc_rerede"}) {
            root->find(l)->setProp("starRanRate", 33.0);
            root->find(l)->setProp("starRanStartRate", 40.0);
        }
        root->find("star_set_mc/star_mc_ori")->setVisible(false);
        root->find("size_mc")->setVisible(false);
        root->find("ground_mc/ground_mc/tree_mc/cut_line_mc")->setVisible(false);
        root->find("snow_star_con_btn")->asClip()->gotoAndStop(2);
        // Frame 2 of these three clips is the effects-on state; otherwise they stay on the frame
        // they start with.
        if (effectsOn)
            for (const char* e : {"ground_mc/fire_mc", "ground_mc/footPrint_mc", "ground_mc/river_mc"})
                root->find(e)->asClip()->gotoAndStop(2);
        // New flakes are added under this element. It is a plain pointer into the tree that root
        // keeps alive.
        layer = root->find("snow_stage_mc");
    }
    // Where the layout pass puts things on an iPad and on a 9:22 phone (banner shown).
    void layout(const std::string& shape) {
        // Moves one element by path. NaN is the one value not equal to itself, so x == x fails for
        // it and the current x is kept. Builds that assume no NaN, such as fast-math ones, would
        // break this test.
        auto at = [&](const char* path, double x, double y) {
            scene::Element* e = root->find(path);
            if (x == x) e->setX(x);
            e->setY(y);
        };
        const double keep = std::nan("");
        // A shape other than the two named here, including the empty string, leaves the asset's
        // own positions.
        if (shape == "ipad") {
            at("help_btn", -50, 92.3);
            at("vol_con_btn", -1, 92.3);
            at("snow_star_con_btn", 48, 92.3);
            at("reward_video_btn", 97, 92.3);
            at("moon_mc", 484.15, 66);
            at("timer_mc", 75.3, 85.25);
            at("ground_mc", keep, 1152.6);
            at("roop_mc", keep, 414.2);
            at("title_mc", keep, 510);
            at("santa_mc", keep, 240);
        } else if (shape == "9:22") {
            for (const char* b : {"help_btn", "vol_con_btn", "snow_star_con_btn", "reward_video_btn"}) at(b, keep, -45.7);
            at("moon_mc", keep, -71.5);
            at("timer_mc", keep, -52.75);
            at("ground_mc", keep, 1269.1);
            at("title_mc", keep, 627);
            at("roop_mc", keep, 530.7);
            at("snow_stage_mc", keep, 1269.1 - 1122.6);
        }
    }
    // Keeps `steady` flakes falling (-1: the app's random snowfall).
    int steady = -1;
    // Set by the first steady tick, so that only the first fill scatters flakes over the height.
    bool filled = false;
    // One factor s drives scale, opacity and speed, so small flakes are also fainter and slower.
    // With each draw at 0.5, s is 0.7, the clip stops on frame 2, x is 243 and the speed is (0.45
    // + 0.6) * 0.7 = 0.735 per tick.
    void addFlake(double y) {
        auto f = asset_->createExported("snow_ball_mc");
        const double s = platform::rand01() * 0.6 + 0.4;
        f->asClip()->gotoAndStop(static_cast<int>(platform::rand01() * 3) + 1);
        f->setScale(s);
        f->setAlpha(s);
        f->setPosition(platform::rand01() * 640 - 77, y);
        layer->addChild(f);
        flakes.push_back({f, (platform::rand01() * 0.9 + 0.6) * s});
    }
    // Adds flakes, moves them, drops those past the bottom, then ticks the stage. Removal comes
    // after the refill, so the count can sit below steady until the next tick.
    void tick() {
        if (steady >= 0) {
            // The first fill spreads them over the height; later ones enter at the top.
            while (static_cast<int>(flakes.size()) < steady) addFlake(filled ? -40 : platform::rand01() * 920 - 40);
            filled = true;
        } else if (static_cast<int>(platform::rand01() * 19) == 1) {
            // Reached when the draw falls in one of 19 equal parts, about 0.053 to 0.105. The
            // flake is set up with the same formulas as in addFlake and starts at the top.
            auto f = asset_->createExported("snow_ball_mc");
            const double s = platform::rand01() * 0.6 + 0.4;
            f->asClip()->gotoAndStop(static_cast<int>(platform::rand01() * 3) + 1);
            f->setScale(s);
            f->setAlpha(s);
            f->setPosition(platform::rand01() * 640 - 77, -40);
            layer->addChild(f);
            flakes.push_back({f, (platform::rand01() * 0.9 + 0.6) * s});
        }
        for (auto& f : flakes) f.e->setY(f.e->y() + f.speed);
        // The test also detaches the flake from the tree; erasing just the list entry would leave
        // the element in the layer, still drawn. From -40 to 880 is 920 units, so a flake at speed
        // 1.5 leaves after 614 ticks and one at 0.24 after 3834.
        flakes.erase(std::remove_if(flakes.begin(), flakes.end(),
                                    [](const Flake& f) {
                                        if (f.e->y() < 880) return false;
                                        f.e->removeFromParent();
                                        return true;
                                    }),
                     flakes.end());
        stage.tick();
    }
    // Not owned: the loaded asset in main must outlive the scene. It stays null until the caller
    // sets it.
    const asset::Asset* asset_ = nullptr;
    scene::Stage stage;
    std::shared_ptr<scene::Clip> root;
    scene::Element* layer = nullptr;
    std::vector<Flake> flakes;
};

double ms(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
    std::string pngDir;
    int frames = 300;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--png-dir" && i + 1 < argc) pngDir = argv[++i];
        else frames = std::max(30, std::atoi(argv[i]));
    }
    const auto l0 = std::chrono::steady_clock::now();
    asset::LoadResult r = asset::load(LULLORA_SCENE_FILE);
    if (!r.ok()) {
        std::fprintf(stderr, "%s\n", r.error.c_str());
        return 1;
    }
    // Read before the behaviours are registered, so the figure covers loading alone.
    const double loadMs = ms(l0);
    // Done once, before any Night is built from the asset.
    clips::registerClipBehaviours();
    std::printf("scene asset load: %.1f ms\n", loadMs);

    if (!pngDir.empty()) {
        std::filesystem::create_directories(pngDir);
        struct Shot {
            int w, h;
            const char* layout;
        };
        // 1536x2048 appears twice, with the asset's own layout and with the tablet one, so the two
        // pictures can be compared.
        const Shot shots[] = {{720, 1280, ""}, {1536, 2048, ""}, {1536, 2048, "ipad"}, {1080, 2640, "9:22"}};
        for (bool on : {false, true})
            for (const Shot& sh : shots) {
                const int sz[2] = {sh.w, sh.h};
                // A fresh generator with the same seed starts each shot from the same random
                // sequence, so differences between pictures do not come from the seed.
                platform::Random rng(7);
                platform::setRandom(&rng);
                Night n(*r.asset, on);
                n.asset_ = r.asset.get();
                n.layout(sh.layout);
                render::Compositor c;
                c.setTarget(sz[0], sz[1]);
                int done = 0;
                // Total ticks, not steps: done carries over, so the second picture needs 299 more
                // ticks and the fourth 1200 more.
                for (int at : {1, 300, 600, 1800}) {
                    while (done < at) n.tick(), ++done;
                    c.renderFull(*n.root);
                    // Gives names such as 1536x2048_ipad_on_300.png. The phone layout is written
                    // 9x22 because a colon is not allowed in file names on some systems.
                    const std::string f = pngDir + "/" + std::to_string(sz[0]) + "x" + std::to_string(sz[1]) +
                                          (*sh.layout ? std::string("_") + (sh.layout[0] == 'i' ? "ipad" : "9x22") : "") +
                                          (on ? "_on_" : "_off_") + std::to_string(at) + ".png";
                    c.writePng(f);
                }
                // The generator is local to this pass, so the global pointer to it is cleared
                // before it goes out of scope.
                platform::setRandom(nullptr);
            }
    }

    std::printf("%-26s %11s %8s %8s %8s %7s\n", "case", "size", "median", "mean", "p95", "flakes");
    const int sizes[][2] = {{480, 853}, {1080, 1920}, {1536, 2048}};
    for (bool on : {false, true})
        for (auto& sz : sizes) {
            platform::Random rng(11);
            platform::setRandom(&rng);
            Night n(*r.asset, on);
            n.asset_ = r.asset.get();
            render::Compositor c;
            c.setTarget(sz[0], sz[1]);
            // These ticks draw nothing, which brings the snowfall along cheaply; the 30 after them
            // also render, so first rasters stay out of the times.
            for (int i = 0; i < 600; ++i) n.tick();  // snow falling everywhere, layers formed
            for (int i = 0; i < 30; ++i) n.tick(), c.render(*n.root);
            std::vector<double> t;
            for (int i = 0; i < frames; ++i) {
                const auto t0 = std::chrono::steady_clock::now();
                // Both the tick and the drawing are timed, so the figures are for the whole frame.
                n.tick();
                c.render(*n.root);
                t.push_back(ms(t0));
            }
            std::sort(t.begin(), t.end());
            double sum = 0;
            for (double v : t) sum += v;
            // The median and p95 are read from sorted times by index, 150 and 285 for 300 frames.
            // The flake count is the one left after the last frame.
            std::printf("%-26s %5dx%-5d %6.2fms %6.2fms %6.2fms %7zu %6.1f MiB rasters (%ld made)\n",
                        on ? "effects on, snowing" : "effects off, snowing", sz[0], sz[1], t[t.size() / 2], sum / t.size(),
                        t[t.size() * 95 / 100], n.flakes.size(), c.stats().rasterBytes / 1048576.0, c.stats().rasterised);
            platform::setRandom(nullptr);
        }

    // Steady snow, effects on (the whole night): as the compositor chooses per frame, by
    // damaged rectangles only, and every frame in full.
    std::printf("\n%-10s %11s %6s %15s %15s %15s %8s %6s\n", "effects on", "size", "flakes", "chosen p50/p95",
                "partial p50/p95", "full p50/p95", "damaged", "full");
    const int sweep[][2] = {{480, 853}, {1080, 1920}};
    for (auto& sz : sweep)
        for (int count : {0, 50, 100, 200}) {
            // Rows are the modes (chosen, partial, full), columns the median and p95 in
            // milliseconds.
            double fig[3][2] = {};
            double damaged = 0, byCost = 0;
            for (int mode = 0; mode < 3; ++mode) {
                // Reseeded for each mode, so the three start from the same random sequence and
                // differ by compositor options.
                platform::Random rng(23);
                platform::setRandom(&rng);
                Night n(*r.asset, true);
                n.asset_ = r.asset.get();
                n.steady = count;
                render::CompositorOptions o;
                // Mode 0 has damage and the cost choice on, mode 1 damage alone, mode 2 neither.
                o.chooseByCost = mode == 0;
                o.damage = mode < 2;
                render::Compositor c(o);
                c.setTarget(sz[0], sz[1]);
                for (int i = 0; i < 300; ++i) n.tick();
                for (int i = 0; i < 30; ++i) n.tick(), c.render(*n.root);
                // The counter already includes warm-up frames, so its value here is subtracted
                // later.
                const long full0 = c.stats().fullByCost;
                std::vector<double> t;
                double px = 0;
                for (int i = 0; i < frames; ++i) {
                    const auto t0 = std::chrono::steady_clock::now();
                    n.tick();
                    c.render(*n.root);
                    t.push_back(ms(t0));
                    px += static_cast<double>(c.stats().damagedPixels) / (double(sz[0]) * sz[1]);
                }
                std::sort(t.begin(), t.end());
                fig[mode][0] = t[t.size() / 2];
                fig[mode][1] = t[t.size() * 95 / 100];
                // Taken from the partial mode, where the compositor is not choosing full frames by
                // cost.
                if (mode == 1) damaged = px / frames;
                // Share of timed frames drawn in full by choice: 30 more on the counter over 300
                // frames gives 0.1, printed as 10%.
                if (mode == 0) byCost = double(c.stats().fullByCost - full0) / frames;
                platform::setRandom(nullptr);
            }
            std::printf("%-10s %5dx%-5d %6d %6.2f / %6.2f %6.2f / %6.2f %6.2f / %6.2f %7.1f%% %5.0f%%\n", "", sz[0], sz[1],
                        count, fig[0][0], fig[0][1], fig[1][0], fig[1][1], fig[2][0], fig[2][1], 100 * damaged,
                        100 * byCost);
        }
    return 0;
}
