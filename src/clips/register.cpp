/*
 * Registers the five groups of clip behaviours, each binding actions to its own class names.
 */
#include "clips/behaviours.h"
#include "clips/detail.h"

namespace clips {

void registerClipBehaviours() {
    detail::registerStars();
    detail::registerSky();
    detail::registerGround();
    detail::registerLetters();
    detail::registerArt();
}

}  // namespace clips
