#pragma once
// The sleep timer: the moon (the sun in "spring") is dragged left of its rest to set up
// to 60 minutes; on release the countdown starts and the handle walks back once a
// second; at zero the effects go off, the music stops and the app exits.
//
// Optional wind-down: over the last minutes of a countdown every sound fades to silence
// in equal steps of decibels (a gain over the whole mix; the user's volumes keep their
// values and come back whole when the countdown is cancelled), and the picture darkens
// with it to off at the end.
#include <memory>
#include <string>

#include "platform/timer.h"
#include "scene/clip.h"

namespace quorvel::container::content {

class moonTimer : public scene::Element {
public:
    explicit moonTimer(std::shared_ptr<scene::Clip> content);
    ~moonTimer() override;

    // Set-up with the handle (moon_mc, or sun_mc in "spring").
    void FmoonTimer(scene::Element* handle);
    // Recomputes the derived values from timerDis and totalMin.
    void FsetTotalTimerDis();
    // The press on the handle (also called by the snowfall for a touch on the moon).
    void FmoonDown();
    void FmoonMove();
    void FmoonUp();
    // Minutes of the handle's place, into min_txt and minTimeMin.
    void FcheckTimerMin();
    void FtimerEventStart();
    void FminTimer();
    void FminTimerComplete();

    // A countdown is running.
    bool counting() const { return minTimer && minTimer->running(); }
    // Idle: no drag and no countdown (the handle is at its rest).
    bool idle() const { return !dragging_ && !counting(); }
    // The layout moved the resting moon: the rest (0 minutes) and the range follow it.
    void FrestMoved();

    // --- wind-down
    // Minutes of fade before the end (0: off). Read from the main store at set-up.
    int windDownMin = 0;
    // A value given at start (the command line), written to the store at set-up; -1: none.
    static int windDownGiven;
    // The gain the wind-down asks for now (1 outside the fade).
    double windDownGain() const;
    // The share of the fade still to go, 1 (outside the fade) down to 0 (the end): what the
    // picture's brightness is multiplied by.
    double windDownShare() const;

    std::shared_ptr<scene::Clip> content;
    scene::Element* kMc = nullptr;
    int timeLen = 0;
    int timerDis = 180;
    int timerDis_ipad = 300;
    int totalMin = 60;
    int moonLimitX = 0;
    int totalMinRate = 3;
    double timerSpeed = 0.05;
    double plus_x = 0;
    double moonDownPoX = 0;
    int minTimeMin = 0;
    int minNum = 0;
    std::unique_ptr<platform::Timer> minTimer;

    // The ramp of the sounds at the end of the night, in ms.
    static constexpr double kEndRampMs = 250;
    // The depth of the wind-down's last step before silence, in dB.
    static constexpr double kWindDownFloorDb = 60;

private:
    scene::Element* readout() const;
    scene::Clip* tip() const;
    void setMinText(int minutes);  // the read-out's number
    void placeMask();
    void endDragHandlers();
    void effectsOff();
    void armWindDown();
    void windDownTick();
    void stopWindDown();

    scene::Element* moon_ = nullptr;  // "spring": the moon that follows the sun
    std::weak_ptr<scene::Element> stageRoot_;  // where the move handler is
    bool dragging_ = false;
    bool cancelled_ = false;     // the press stopped a running countdown
    int shownMin_ = 0;           // the minutes the read-out shows
    int shownAtPress_ = 0;       // ...when the press stopped a countdown
    double pressX_ = 0;          // the handle's x before the drag took it
    double lastTickMs_ = 0;      // when the countdown last ticked (or started)
    bool windingDown_ = false;
};

}  // namespace quorvel::container::content
