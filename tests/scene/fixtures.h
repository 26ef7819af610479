#pragma once
// Small libraries built in code for the runtime tests.
#include <memory>
#include <string>

#include "scene/clip.h"
#include "scene/frame_actions.h"
#include "scene/library.h"
#include "scene/stage.h"
#include "scene/text_field.h"

namespace fx {

// Art covering a rectangle of local space.
scene::ArtPtr box(double x, double y, double w, double h, const std::string& id = "box");

// A graphic symbol with box art.
scene::SymbolDef graphic(const std::string& name, double w, double h);

// A clip symbol with `frames` frames.
scene::SymbolDef clip(const std::string& name, int frames, const std::string& className = "");

// A placement of `symbol` named `name` over [first, last] at a fixed position.
scene::Placement place(int id, const std::string& name, const std::string& symbol, int first, int last,
                       double x = 0, double y = 0, int depth = 0);

template <class T>
std::shared_ptr<T> as(const scene::ElementPtr& e) { return std::dynamic_pointer_cast<T>(e); }

// Clears the frame action registry around each test that uses it.
struct ActionScope {
    ActionScope() { scene::frameActions().clear(); }
    ~ActionScope() { scene::frameActions().clear(); }
};

}  // namespace fx
