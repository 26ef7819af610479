#pragma once
// The UI language of the texts (language frames, Arabic conversion) and the layout pass.
#include <memory>

#include "scene/clip.h"
#include "scene/text_field.h"

namespace quorvel::container::content {

class stageUiControl : public scene::Element {
public:
    // Records the ground's vertical position for the layout pass.
    explicit stageUiControl(std::shared_ptr<scene::Clip> content);
    // The language pass, then the layout pass.
    void FstageUiControl();
    // Letters at frame 1; help pages at the UI language; Arabic help texts converted once.
    void FsetUILanguage();
    // Places the scene elements for the aspect class and the banner state.
    void FsetDeviceForLayout();
    // Replaces a text field's whole text by its display form (for Arabic).
    static void FchangeArabTxt(scene::TextField* field);

    std::shared_ptr<scene::Clip> content;
    double ground_ori_y = 0;
};

}  // namespace quorvel::container::content
