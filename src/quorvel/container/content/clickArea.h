#pragma once
// Star touch: stars under the finger flare while it presses or drags over the touchable
// sky; and the shooting star, which bursts when caught. Also hands the star and
// shooting-star clips the rates that drive them.
#include <memory>
#include <string>

#include "scene/clip.h"

namespace quorvel::container::content {

class clickArea : public scene::Element {
public:
    clickArea();
    ~clickArea() override;

    void FclickArea(std::shared_ptr<scene::Clip> content);
    void FstageDown();
    void FstageUp();
    void FstageMove();
    void FcheckHitStar(const std::string& suffix);
    void FclickStarTail();
    void FstarTailEnd();

    std::string clickAreaClass = "click_area_mc";
    scene::ElementPtr clickAreaMc;
    int starRanRate = 33;
    int starRanStartRate = 40;
    int starTailRate = 10;
    std::shared_ptr<scene::Clip> content;

private:
    std::weak_ptr<scene::Element> stageRoot_;  // where the stage-wide press, move and release arrive
};

}  // namespace quorvel::container::content
