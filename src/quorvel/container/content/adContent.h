#pragma once
// The rewarded unlock: the reward button and popup, the request for a video through the
// scene holder's ad bridge, the 24-hour window with its check timer, the relock and the
// banner.
#include <memory>
#include <string>

#include "platform/timer.h"
#include "scene/clip.h"

namespace quorvel::container::content {

class adContent : public scene::Element {
public:
    explicit adContent(std::shared_ptr<scene::Clip> content);
    // A press on the reward button opens the popup.
    void FadContent();
    // Opens the popup: the time left while unlocked, else the offer. A locked row gives
    // its track number, which becomes the current track once a reward completes.
    void FrewardAskPop(int trackNumber = 0);
    void FrewardPopClose();
    // Asks for a banner (at start while locked, and at every relock).
    void Fbanner();
    // Starts the check timer (a running one is stopped first).
    void FcheckRewardTimeEvent();
    void FtimerFn();
    void FrewardTimerFn();
    void FrewardTimeEnd();
    void FremoveList();
    void FrewardVedioEvent();
    void FrewardVedio();
    void FrewardPlay();
    void FrewardComplete();
    void FrewardFail();
    void FrewardCancel();  // the user closed the loading popup
    void FsaveRewardStartDate();

    // Minutes left of the window (the window's length less the whole minutes elapsed).
    int remainingMinutes() const;

    std::shared_ptr<scene::Clip> content;
    int clickMusicNumOfReward = 0;
    std::unique_ptr<platform::Timer> timerObj;

private:
    scene::Element* popMc() const;
    void wireClose(scene::Element* pop);
    void follow(bool on);
    void showRowAndTitle(bool v);
    void boxesBySunset(scene::Element* pop, bool withButtonBox);
    bool toggleEffectMute();
    // What the video's start silenced, so that the end brings back exactly that.
    bool stoppedMusic_ = false;
    bool mutedEffects_ = false;
};

}  // namespace quorvel::container::content
