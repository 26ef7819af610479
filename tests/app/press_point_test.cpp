// Where the app says a control takes a press (--stats, the contact sheet, the tests' finger):
// on the control's own face, and a press there reaches it.
#include <gtest/gtest.h>

#include <cmath>

#include "device_app.h"
#include "scene/press_point.h"

namespace {

using device_app::Device;
using device_app::DeviceApp;

struct PressPoint : DeviceApp {};

// The top row's buttons share a tray drawn inside the help button (it lets the pointer
// through) and the help button carries its notice light at its corner: neither may pull the
// point off the button's face.
TEST_F(PressPoint, TheTopRowIsPressedOnItsFacesOnEveryShape) {
    for (const Device d : {Device{"Linux 6.1", 1080, 1920}, Device{"iPad OS 17", 1536, 2048}, Device{"Linux 6.1", 1920, 1080}}) {
        SCOPED_TRACE(std::to_string(d.w) + "x" + std::to_string(d.h));
        start(d);
        host->runTicks(30);  // the first track loads: every control is wired
        for (const char* path : {"help_btn", "vol_con_btn", "snow_star_con_btn", "reward_video_btn"}) {
            scene::Element* b = el(path);
            ASSERT_NE(b, nullptr) << path;
            bool found = false;
            const scene::Point p = scene::pressPoint(host->stage(), *b, {}, &found);
            ASSERT_TRUE(found) << path;
            // Each face is drawn around the button's hit disc, its last child.
            const scene::Rect disc = b->children().back()->bounds();
            const double off = std::hypot(p.x - (disc.x + disc.w / 2), p.y - (disc.y + disc.h / 2));
            EXPECT_LT(off, disc.w / 4) << path << " at " << p.x << "," << p.y;
        }
        // And the point of the help button opens the help.
        const scene::Point p = scene::pressPoint(host->stage(), *el("help_btn"));
        host->press(p.x, p.y);
        host->release(p.x, p.y);
        host->runTicks(3);
        EXPECT_TRUE(el("help_pop_mc")->visible());
    }
}

// Only points the picture shows count: a control partly outside the window is pressed inside.
TEST_F(PressPoint, OnlyUsablePointsAreGiven) {
    start(Device{"Linux 6.1", 1080, 1920});
    host->runTicks(30);
    scene::Element* home = el("ground_mc/ground_mc/home_btn");
    const scene::Rect b = home->bounds();
    const double cut = b.x + b.w * 0.3;  // the picture ends a third into the button
    bool found = false;
    const scene::Point p = scene::pressPoint(host->stage(), *home, [&](scene::Point q) { return q.x < cut; }, &found);
    EXPECT_TRUE(found);
    EXPECT_LT(p.x, cut);
    EXPECT_TRUE(home->contains(host->stage().hitTarget(p)));
    scene::pressPoint(host->stage(), *home, [](scene::Point) { return false; }, &found);
    EXPECT_FALSE(found);
}

}  // namespace
