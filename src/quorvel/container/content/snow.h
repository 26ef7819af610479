#pragma once
// One snowflake: falls and drifts, may come to rest near the ground (with a ripple on the
// running river), bursts when pressed. It tells the generator "touchEvent" (pressed),
// "touchEvent_up" (the press ended on it or off it) and "removeSnow" (done).
#include <memory>
#include <string>

#include "quorvel/com/effect/fade.h"
#include "scene/clip.h"

namespace quorvel::container::content {

class snow : public scene::Element {
public:
    snow();
    ~snow() override;

    // Sets the flake up; `state` "start" places it anywhere in the start area.
    void Fsnow(std::shared_ptr<scene::Clip> content, const std::string& state = "");
    // Detaches every listener of the flake (landing, fall, ripple end, squash, press).
    void FremovePadongEvent();
    // Detaches press and fall and announces "removeSnow".
    void FremoveSnow();

    std::shared_ptr<scene::Clip> snowMc;
    std::shared_ptr<scene::Clip> content;
    double snowStartY = 0;
    double snowYSpeedArng_s = 0.6, snowYSpeedArng_e = 1.5;
    double startStageWidth = 480, startStageHeight = 600;
    double startStageLeft = 0;
    // Where new flakes enter across (a wide screen widens it to the sides it shows).
    double fallLeft = -77, fallWidth = 640;
    double snowRemoveBottomYNumber = 800;
    int snowRemoveRate = 40;
    double snowRemoveLimitYNumber = 915;
    double snowPadontXNumber_1 = 31.1, snowPadontXNumber_2 = 153.65;
    double snowPadontYNumber_1 = 822.45, snowPadontYNumber_2 = 837.25, snowPadontYNumber_3 = 850;
    double snowMoveSpeedArag = 2;
    double snowMoveSpeed = 0;
    std::shared_ptr<com::effect::fade> fadeObject;

    // Flakes alive (leak checks).
    static long liveCount();

private:
    // The flake's "ySpeed" (the fall a tick), found once: a map's value stays where it is.
    const scene::PropValue* ySpeed_ = nullptr;
    void FsnowMotionEnter();   // one tick of falling
    void FsnowDown();          // the press
    void FsnowUp();            // the press ended, over the flake or off it
    void FremoveSnowEvent();   // the burst has ended
    void Fland(bool vanish);   // the landing motion
    void FlandComplete();
    void FvanishComplete();
    void FsquashEnter();
    void FpadongEnd();
    double groundLine() const;
    scene::Clip* burstClip() const;
    scene::Clip* rippleClip() const;
    scene::Element* flakeArt() const;
    bool removed_ = false;
};

}  // namespace quorvel::container::content
