#pragma once
// A text field: the whole text can be read and replaced; font, size, colour, box and
// alignment come from the art. Drawn code point by code point, left to right.
#include <string>

#include "scene/element.h"
#include "scene/symbol.h"

namespace scene {

class TextField : public Element {
public:
    explicit TextField(TextStyle style = {}, std::string text = "");
    TextField* asText() override { return this; }

    const std::string& text() const { return text_; }  // UTF-8
    void setText(std::string t);
    const TextStyle& style() const { return style_; }
    void setStyle(TextStyle s);

    Rect contentBounds() const override { return style_.box; }
    bool contentHit(Point local) const override { return style_.box.contains(local); }

private:
    TextStyle style_;
    std::string text_;
};

}  // namespace scene
