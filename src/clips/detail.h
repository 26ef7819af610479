#pragma once
// Helpers shared by the clip behaviour files.
#include <cmath>
#include <optional>
#include <string>

#include "platform/random.h"
#include "scene/clip.h"
#include "scene/frame_actions.h"

namespace clips::detail {

// Whole part of a fresh draw times n (a draw is in [0, 1), so 0 .. n-1 for n > 0).
inline int drawInt(double n) { return static_cast<int>(std::floor(platform::rand01() * n)); }

inline scene::Clip* clipAt(scene::Element& from, const std::string& path) {
    scene::Element* e = from.find(path);
    return e ? e->asClip() : nullptr;
}

// A number property of the clip's parent (nullopt when there is no parent or no value).
inline std::optional<double> parentNumber(scene::Clip& c, const std::string& key) {
    scene::Element* p = c.parent();
    return p ? p->number(key) : std::nullopt;
}

inline void on(const std::string& cls, int frame, scene::FrameAction a) { scene::frameActions().add(cls, frame, std::move(a)); }

void registerStars();
void registerSky();
void registerGround();
void registerLetters();
void registerArt();

}  // namespace clips::detail
