#pragma once
// The night the scene benches draw: the app started headless as on a desktop (snow, English)
// and its controls pressed where a user would press them.
#include <cstdio>
#include <functional>
#include <initializer_list>

#include "SolutionMain.h"
#include "bench_press.h"
#include "quorvel/container/content/mainContent.h"
#include "quorvel/control/stageContentControl.h"

namespace bench {

// The fire, the footsteps and the river; the snow's swap to the star sky.
inline constexpr std::initializer_list<const char*> kLoopControls = {
    "ground_mc/fire_mc", "ground_mc/footPrint_mc", "ground_mc/river_mc/river_btn"};
inline constexpr std::initializer_list<const char*> kStarSkyControl = {"snow_star_con_btn"};

// The app started on `host`'s stage at w x h, its first two ticks run; its content clip.
inline scene::Clip& startNight(platform::headless::Host& host, int w, int h) {
    SolutionMain::FsetSettings("rerede");
    SolutionMain::FsolutionMain({"Linux", w, h, "en"}, host.stage());
    host.runTicks(2);
    return *SolutionMain::stageContentObj->mainContentObj->content;
}

// Presses each control in turn, `between` run after each; one not found is told on stderr.
inline void pressEach(platform::headless::Host& host, scene::Clip& content, std::initializer_list<const char*> paths,
                      const std::function<void()>& between) {
    for (const char* p : paths) {
        if (scene::Element* e = content.find(p); !e || !pressOn(host, *e)) std::fprintf(stderr, "cannot press %s\n", p);
        between();
    }
}

}  // namespace bench
