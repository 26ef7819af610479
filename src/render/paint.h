#pragma once
// Painting draw items onto a cairo context in target pixels.
#include <cairo.h>

#include "render/draw_list.h"

namespace render {

void paintItem(cairo_t* cr, const DrawItem& item);

}  // namespace render
