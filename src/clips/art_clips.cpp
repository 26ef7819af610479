// Helpers of the art: one-shot animations rest at frame 1; a sound clip stops on the frame
// after each sound, so playing from a sound's frame sounds it once; the notice strip goes
// back to its resting frame when its fade has run out.
#include "clips/behaviours.h"
#include "clips/detail.h"

namespace clips::detail {

void registerArt() {
    on(cls::playOnce, 1, [](scene::Clip& c) { c.stop(); });
    for (int f : {1, 3, 5, 7, 9}) on(cls::soundClip, f, [](scene::Clip& c) { c.stop(); });
    on(cls::noticeStrip, 67, [](scene::Clip& c) { c.gotoAndStop(1); });
}

}  // namespace clips::detail
