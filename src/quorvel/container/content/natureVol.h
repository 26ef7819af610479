#pragma once
// The effect-volume popup: one bar (a knob from 0 to 200, volume 0 to 2) and one on/off
// button per nature sound of the theme. Every move of a bar is stored at once.
#include <memory>
#include <string>
#include <vector>

#include "scene/clip.h"

namespace quorvel::container::content {

class natureVol : public scene::Element {
public:
    ~natureVol() override;
    void FnatureVol(std::shared_ptr<scene::Clip> content);
    void FvolConPop();
    void FcloseVolConPop();
    void FbarDown(scene::Element* knob);
    void FbarMove();
    void FbarUp();
    // Applies and stores `v` for the dragged effect, switching it on when it is off.
    void FsetEffectVol(double v);
    void FeffectBtnDown(scene::Element* button);
    // Switches every effect whose on-flag is set, keeping the flags (around a rewarded video).
    void FallEffectMute();

    std::string clickEffectName;
    std::vector<std::string> effectAry;
    std::shared_ptr<scene::Clip> content;

private:
    std::weak_ptr<scene::Element> stageRoot_;  // where the drag's handlers are
    scene::Element* pop(const std::string& path) const;
    void mirrorButton(const std::string& e);
};

}  // namespace quorvel::container::content
