#pragma once
// The alpha tween: steps an element's alpha once a tick toward 0 (hidden at the end) or
// 1 (visible at the end) and announces "fadeComplete" when it gets there. One tween per
// element at a time: starting another stops the running one, which then never completes.
#include <memory>

#include "scene/element.h"

namespace quorvel::com::effect {

class fade : public scene::Element {
public:
    fade();
    ~fade() override;

    // Starts on `target`: a start alpha of 0 shows it; an alpha strictly between 0 and 1
    // (caught mid-fade) is kept, any other is replaced by `startAlpha`.
    void Ffade(scene::Element* target, double speed, double startAlpha, double targetAlpha);
    // Stops without completion.
    void FremoveEvent();
    bool running() const { return running_; }

    scene::Element* content = nullptr;
    double nowSpeed = 0;
    double nowTFadeNum = 0;

    // Tweens running now (leak checks).
    static long runningCount();

private:
    void FfadeEnter();
    std::weak_ptr<scene::Element> target_;
    bool running_ = false;
};

}  // namespace quorvel::com::effect
