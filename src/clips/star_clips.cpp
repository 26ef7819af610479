// Stars that wait, light up, dim and repeat at random moments; their flare ring; the
// white stars of the star map.
#include <algorithm>

#include "clips/behaviours.h"
#include "clips/detail.h"

namespace clips::detail {
namespace {

// Frame 1 of both star kinds: a random start frame below the layer's starRanRate.
void startCycle(scene::Clip& c, bool wanders) {
    if (!wanders) {
        c.setProp("oriStarX", c.x());
        c.setProp("oriStarY", c.y());
    }
    const int ranNum = drawInt(parentNumber(c, "starRanRate").value_or(0));
    c.setProp("ranNum", static_cast<double>(ranNum));
    if (wanders && drawInt(5) != 0) {
        c.setX(c.x() + platform::rand01() * 4);
        c.setY(c.y() + platform::rand01() * 4);
    }
    c.gotoAndPlay(std::max(1, ranNum));
}

// Frame 31: light up with a new look, or wait another pass.
void tryLightUp(scene::Clip& c) {
    const auto rate = parentNumber(c, "starRanStartRate");
    if (rate && !(drawInt(*rate) < 5)) {
        c.gotoAndPlay(2);
        return;
    }
    if (scene::Clip* art = clipAt(c, "star_mc/star_mc")) {
        art->gotoAndStop(drawInt(art->totalFrames()) + 1);
        art->setScale(std::max(platform::rand01(), 0.2));
        art->setRotation(platform::rand01() * 360);
    }
}

void registerStar(const std::string& cls, bool wanders) {
    on(cls, 1, [wanders](scene::Clip& c) { startCycle(c, wanders); });
    if (!wanders)
        on(cls, 2, [](scene::Clip& c) {
            if (auto x = c.number("oriStarX")) c.setX(*x);
            if (auto y = c.number("oriStarY")) c.setY(*y);
        });
    on(cls, 31, tryLightUp);
    on(cls, 180, [](scene::Clip& c) { if (drawInt(5) == 1) c.gotoAndPlay(std::string("DOWN")); });
    on(cls, 251, [](scene::Clip& c) { if (drawInt(4) == 1) c.gotoAndPlay(271); });
    on(cls, 309, [](scene::Clip& c) { if (drawInt(5) == 1) c.gotoAndPlay(289); });
    on(cls, 381, [](scene::Clip& c) { if (drawInt(3) == 1) c.gotoAndPlay(std::string("start")); });
}

}  // namespace

void registerStars() {
    registerStar(cls::anchoredStar, false);
    registerStar(cls::wanderingStar, true);

    on(cls::starSpinEffect, 1, [](scene::Clip& c) { c.stop(); });
    on(cls::starSpinEffect, 2, [](scene::Clip& c) {
        const int ran = drawInt(1) + 1;  // one section in use
        c.setProp("ran", static_cast<double>(ran));
        c.gotoAndPlay("F_" + std::to_string(ran));
    });
    for (int end : {49, 110, 172})
        on(cls::starSpinEffect, end, [](scene::Clip& c) {
            c.stop();
            if (scene::Clip* star = c.parent() ? c.parent()->asClip() : nullptr) star->gotoAndPlay(std::string("End"));
        });

    on(cls::whiteSpinStar, 1, [](scene::Clip& c) {
        const int n = drawInt(c.totalFrames()) + 1;
        c.setProp("ranNum", static_cast<double>(n));
        c.gotoAndStop(n);
    });
}

}  // namespace clips::detail
