// The shooting star and its burst, Santa's long flight and the reindeer's gallop.
#include <algorithm>
#include <memory>

#include "clips/behaviours.h"
#include "clips/detail.h"

namespace clips::detail {
namespace {

const int kPressKey = 0;  // identity of the shooting star's press listener

// Frame 47: the star flies from a random place; a press on it now counts as a catch.
void launch(scene::Clip& c) {
    scene::Element* star = c.child("long_star_mc");
    if (!star) return;
    star->setY(platform::rand01() * 500);
    star->setX(platform::rand01() * 360);
    if (drawInt(2) == 0) star->setRotation(-225);
    star->setScale(std::clamp(platform::rand01(), 0.2, 0.28));
    std::weak_ptr<scene::Element> self = c.weak_from_this();
    star->addListener(scene::ev::press, scene::ListenerKey::of(&kPressKey, 1), [self](scene::Event&) {
        if (auto tail = self.lock()) tail->dispatch("clickStarTail");
    });
}

}  // namespace

void registerSky() {
    on(cls::shootingStar, 46, [](scene::Clip& c) {
        const double r = platform::rand01();
        c.setProp("ran", r);
        const auto rate = parentNumber(c, "starTailRate");
        if (!rate || !(static_cast<int>(r * 100) < *rate)) c.gotoAndPlay(1);
    });
    on(cls::shootingStar, 47, launch);

    on(cls::starBurst, 68, [](scene::Clip& c) {
        c.stop();
        c.dispatch("starTailEnd");
    });

    on(cls::santa, 1755, [](scene::Clip& c) { if (drawInt(25) > 1) c.gotoAndPlay(std::string("re")); });

    on(cls::reindeer, 7, [](scene::Clip& c) { c.dispatch("bell_snd_start_event"); });
    on(cls::reindeer, 24, [](scene::Clip& c) { c.dispatch("horse_run_snd_event"); });
}

}  // namespace clips::detail
