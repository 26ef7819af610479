#include "scene/text_field.h"

namespace scene {

TextField::TextField(TextStyle style, std::string text) : style_(std::move(style)), text_(std::move(text)) {
    setInteractive(false);  // part of the clip that holds it, like a drawing
}

void TextField::setText(std::string t) {
    if (t == text_) return;
    text_ = std::move(t);
    markChanged();
}

void TextField::setStyle(TextStyle s) {
    style_ = std::move(s);
    markChanged();
}

}  // namespace scene
