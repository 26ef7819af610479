// Screenshots of the winter scene to look at: the snowfall at ticks 300 and 1800, a flake
// bursting under a tap, ripples on the running river, and the star sky during a drag.
// Phone 9:16 (1080x1920) and tablet (1536x2048).
// Usage: snow_shots OUTDIR [PACKAGE_DIR]
#include <cstdio>
#include <string>
#include <vector>

#include "SolutionMain.h"
#include "platform/headless/host.h"
#include "quorvel/container/content/mainContent.h"
#include "quorvel/container/content/mainTotalEvent.h"
#include "quorvel/container/content/playMusicEffectSnd.h"
#include "quorvel/container/content/snow.h"
#include "quorvel/control/stageContentControl.h"

namespace {

using quorvel::container::content::snow;

// Runs one start of the app on a host of its own. stores is declared before host because the host
// keeps working with its address, and members are destroyed in reverse order. The destructor body
// runs before either goes, so Fshutdown detaches the content while the stage still exists.
// SolutionMain holds its state in statics, so one Scene has to end before the next begins; the
// blocks in main see to that.
struct Scene {
    platform::MemoryStoreProvider stores;
    platform::headless::Host host;
    Scene(const std::string& package, int w, int h) : host({package, w, h, 3, &stores}) {
        SolutionMain::FsetSettings("rerede");
        SolutionMain::FsolutionMain({"Linux", w, h, "en"}, host.stage());
        host.runTicks(1);
    }
    ~Scene() { SolutionMain::Fshutdown(); }
    quorvel::container::content::mainContent& holder() { return *SolutionMain::stageContentObj->mainContentObj; }
    scene::Clip& root() { return *holder().content; }
    // Gathers the direct children of the snow layer that really are flakes, skipping other clips.
    // The pointers own nothing, so callers ask again after ticking instead of keeping the list.
    std::vector<snow*> flakes() {
        std::vector<snow*> v;
        for (auto& c : root().child("snow_stage_mc")->children())
            if (auto* f = dynamic_cast<snow*>(c.get())) v.push_back(f);
        return v;
    }
    static scene::Point centre(const scene::Element& e) {
        const scene::Rect b = e.bounds(nullptr);
        return {b.x + b.w / 2, b.y + b.h / 2};
    }
};

// Passes the result back so that main can and it into ok: one failed picture turns the exit status
// to 1 but does not stop the rest.
bool shoot(Scene& s, const std::string& path) {
    const bool ok = s.host.screenshot(path);
    std::printf("%s %s\n", ok ? "wrote" : "could not write", path.c_str());
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: snow_shots OUTDIR [PACKAGE_DIR]\n");
        return 2;
    }
    const std::string out = argv[1];
    const std::string package = argc > 2 ? argv[2] : LULLORA_BENCH_PACKAGE;
    bool ok = true;
    for (auto [w, h] : {std::pair{1080, 1920}, std::pair{1536, 2048}}) {
        const std::string tag = out + "/" + std::to_string(w) + "x" + std::to_string(h) + "_";
        {
            Scene s(package, w, h);
            // The constructor has already run one tick, so 299 more make tick 300, and the 1500
            // after that make 1800.
            s.host.runTicks(299);
            ok &= shoot(s, tag + "snow_300.png");
            s.host.runTicks(1500);
            ok &= shoot(s, tag + "snow_1800.png");
            // A tap on the biggest flake in the open sky; the burst a few ticks on.
            snow* best = nullptr;
            // Keeps the flake with the largest scaleX among those whose y lies between 150 and 550
            // and whose snow_mc still shows. On equal scales the first one found stays. With no
            // match best remains null, and the burst picture is left out without counting as a
            // failure.
            for (snow* f : s.flakes())
                if (f->y() > 150 && f->y() < 550 && f->snowMc->child("snow_mc")->visible() &&
                    (!best || f->scaleX() > best->scaleX()))
                    best = f;
            if (best) {
                // The point is taken before any tick, so press and release share one spot even if
                // the flake moves on. The view matrix then turns it from stage units into pixels
                // for the printed line.
                const scene::Point p = best->localToGlobal({0, 0});
                s.host.press(p.x, p.y);
                s.host.runTicks(8);
                s.host.release(p.x, p.y);
                const scene::Point px = s.host.compositor().view().matrix().apply(p);
                std::printf("burst at %.0f %.0f px\n", px.x, px.y);
                ok &= shoot(s, tag + "burst.png");
            }
        }
        {
            Scene s(package, w, h);
            s.holder().playMusicEffectSndObj->Friver();
            s.host.runTicks(1800);
            // A moment with ripples spreading on the water in sight (lower flakes land off the screen).
            const scene::Matrix toPixels = s.host.compositor().view().matrix();
            // Judges in pixels, with a margin of 20 at the left, right and bottom; the top is not
            // tested. At 1080x1920 that means x between 20 and 1060 and y below 1900.
            auto inSight = [&](snow* f) {
                const scene::Point px = toPixels.apply(f->localToGlobal({0, 0}));
                return px.x > 20 && px.x < w - 20 && px.y < h - 20;
            };
            auto rippling = [&] {
                int n = 0;
                for (snow* f : s.flakes())
                    if (auto* r = f->snowMc->child("snow_padong_mc");
                        r && r->asClip()->currentFrame() > 8 && inSight(f))
                        ++n;
                return n;
            };
            // Ticks until one ripple in sight is past frame 8, but for 3000 ticks at most. If none
            // turns up by then, the picture is taken all the same.
            for (int i = 0; i < 3000 && rippling() < 1; ++i) s.host.tick();
            // Unlike the wait above, this list does not ask inSight, so it can also name ripples
            // outside the picture.
            for (snow* f : s.flakes())
                if (auto* r = f->snowMc->child("snow_padong_mc"); r && r->asClip()->currentFrame() > 8) {
                    const scene::Point p = f->localToGlobal({0, 0});
                    const scene::Point px = toPixels.apply(p);
                    std::printf("ripple at %.0f %.0f px (flake y %.0f)\n", px.x, px.y, f->y());
                }
            ok &= shoot(s, tag + "ripple.png");
        }
        {
            Scene s(package, w, h);
            s.host.runTicks(900);
            s.holder().mainTotalEventObj->FsnowStarChangeDown();
            s.host.runTicks(30);
            // A finger across the touchable stars, from one to the next; shot while it moves.
            scene::Element* layer = s.root().find("star_set_mc/star_mc_ori");
            std::vector<scene::Point> path;
            for (auto& c : layer->children()) path.push_back(Scene::centre(*c));
            // Six stars at most give five legs of six steps, so the drag lasts no more than 30
            // ticks.
            if (path.size() > 6) path.resize(6);
            if (!path.empty()) {
                s.host.press(path[0].x, path[0].y);
                for (size_t k = 1; k < path.size(); ++k)
                    for (int i = 1; i <= 6; ++i) {
                        // Step i goes i sixths of the way: i = 3 is halfway and i = 6 lands on the
                        // star itself. The next leg starts at i = 1, so no star is visited twice
                        // in a row.
                        s.host.move(path[k - 1].x + (path[k].x - path[k - 1].x) * i / 6,
                                    path[k - 1].y + (path[k].y - path[k - 1].y) * i / 6);
                        s.host.tick();
                    }
                // Shot before the release, while the finger is still down.
                ok &= shoot(s, tag + "stars_drag.png");
                s.host.release(path.back().x, path.back().y);
            }
        }
    }
    return ok ? 0 : 1;
}
