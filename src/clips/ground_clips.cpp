// Snowflake burst and ripple ends, the river at rest and the rider of the floating ice.
#include "clips/behaviours.h"
#include "clips/detail.h"

namespace clips::detail {

void registerGround() {
    on(cls::flakeBurst, 1, [](scene::Clip& c) { c.stop(); });
    on(cls::flakeBurst, 53, [](scene::Clip& c) {
        c.stop();
        c.dispatch("remove_snow_event");
    });
    on(cls::snowRipple, 1, [](scene::Clip& c) { c.stop(); });
    on(cls::snowRipple, 48, [](scene::Clip& c) {
        c.stop();
        c.dispatch("remove_snow_event_padong");
    });

    on(cls::river, 1, [](scene::Clip& c) {
        c.stop();
        if (scene::Clip* idle = clipAt(c, "no_river_mc")) idle->gotoAndStop(1);
    });

    on(cls::floatingIce, 1, [](scene::Clip& c) {
        scene::Clip* poses = clipAt(c, "ice_mc_");
        if (!poses) return;
        const int len = drawInt(poses->totalFrames()) + 1;
        c.setProp("len", static_cast<double>(len));
        poses->gotoAndStop(len);
    });
}

}  // namespace clips::detail
