#pragma once
// New instances of the clips the loaded scene asset exports by name.
#include <string>

#include "scene/element.h"

namespace quorvel::container::content::sceneExports {

// nullptr while no scene is loaded or when the name is not exported.
scene::ElementPtr make(const std::string& name);

}  // namespace quorvel::container::content::sceneExports
