// Two helpers of the art: one-shot animations rest at frame 1; a sound clip stops on the
// frame after each sound, so playing from a sound's frame sounds it once.
#include "clips/behaviours.h"
#include "clips/detail.h"

namespace clips::detail {

void registerArt() {
    on(cls::playOnce, 1, [](scene::Clip& c) { c.stop(); });
    for (int f : {1, 3, 5, 7, 9}) on(cls::soundClip, f, [](scene::Clip& c) { c.stop(); });
}

}  // namespace clips::detail
