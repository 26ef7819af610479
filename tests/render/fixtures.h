#pragma once
// Small scenes for draw tests: art from tiny SVG strings, sprites, text fields.
#include <memory>
#include <string>

#include "render/compositor.h"
#include "render/draw_list.h"
#include "scene/element.h"
#include "scene/text_field.h"

namespace rt {

// A w x h rectangle of one colour ("#rrggbb"), origin at its top left.
scene::ArtPtr boxArt(const std::string& id, double w, double h, const std::string& color);
// A disc of radius r around the origin with a radial gradient.
scene::ArtPtr discArt(const std::string& id, double r, const std::string& inner, const std::string& outer);

scene::ElementPtr sprite(const std::string& name, scene::ArtPtr art, double x = 0, double y = 0);
std::shared_ptr<scene::TextField> label(const std::string& name, const std::string& text, double size = 24,
                                        double boxWidth = 300);

// Options with layers (and the backdrop) and damage as asked, everything else default.
render::CompositorOptions options(bool layers, bool damage);

std::string goldenPath(const std::string& name);

}  // namespace rt
