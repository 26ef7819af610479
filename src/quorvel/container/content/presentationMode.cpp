// Presentation mode, counted by the scene holder: four quick presses on the sky hide the
// controls, put the app's title in place of the track's, stop the running time and
// stretch the sleep timer to 180 minutes, for the rest of the run.
#include <string>
#include <vector>

#include "SolutionMain.h"
#include "quorvel/container/content/mainContent.h"
#include "quorvel/container/content/moonTimer.h"
#include "quorvel/container/content/playMusicEffectSnd.h"
#include "scene/text_field.h"

namespace quorvel::container::content {

namespace {

// Ticks allowed between two presses of a burst.
constexpr int kBurstGapTicks = 5;

std::vector<std::string> backgrounds() {
    const std::string& theme = SolutionMain::themeName;
    if (theme == "ori") return {"bg_mc", "sunset_sky_mc"};
    if (theme == "spring") return {"bg_sun", "bg_night"};
    return {"bg_mc"};
}

std::vector<std::string> controls() {
    const bool winter = SolutionMain::themeName != "ori" && SolutionMain::themeName != "spring";
    return {"help_btn", "vol_con_btn", "reward_video_btn", "roop_mc", winter ? "snow_star_con_btn" : "sunset_con_btn"};
}

}  // namespace

void mainContent::FsetBgDown() {
    for (const auto& name : backgrounds())
        if (scene::Element* bg = content->child(name))
            bg->addListener(scene::ev::press, scene::ListenerKey::of(this, &mainContent::FbgDown),
                            [this](scene::Event& e) { FbgDown(e); });
}

void mainContent::FbgDown(scene::Event& e) {
    ++bgDownNum;
    bgFrameNum = 0;
    scene::Element* pressed = e.target;
    const auto enterKey = scene::ListenerKey::of(this, &mainContent::FbgDownEnter);
    if (pressed && !pressed->hasTick(enterKey)) {
        std::weak_ptr<scene::Element> self = weak_from_this();
        pressed->addTick(enterKey, [self] {
            if (auto me = std::static_pointer_cast<mainContent>(self.lock())) me->FbgDownEnter();
        });
    }
    if (bgDownNum == 3) FhideControls(true);
    if (bgDownNum != 4) return;

    const bool entering = !SolutionMain::ytube_mode;
    SolutionMain::ytube_mode = true;
    bgDownNum = 0;
    bgFrameNum = 0;
    if (pressed) pressed->removeTick(enterKey);
    bgHidden_.clear();  // hidden for good now
    if (auto* player = playMusicEffectSndObj.get(); player && player->timer) {
        player->timer->stop();
        player->timer->onTick = nullptr;
    }
    std::string title = "Lullora";
    if (SolutionMain::themeName == "rerede") title += " Rerede";
    else if (SolutionMain::themeName == "spring") title += " Spring";
    for (const char* panel : {"title_mc/title_mc_", "title_mc/title_mc2_"}) {
        if (scene::Element* t = content->find(std::string(panel) + "/title_txt")) {
            t->setY(-130);
            if (t->asText()) t->asText()->setText(title);
        }
        if (scene::Element* t = content->find(std::string(panel) + "/time_txt")) {
            if (t->asText()) t->asText()->setText("");
            t->setScale(1);
        }
    }
    // The timer stretches once, on entering; later bursts only hide and retitle.
    if (entering && moonTimerObj) {
        moonTimerObj->timerDis = 360;
        moonTimerObj->totalMin = 180;
        moonTimerObj->FsetTotalTimerDis();
        moonTimerObj->plus_x += moonTimerObj->timerDis / 5.2;
    }
    if (entering)
        addTick(scene::ListenerKey::of(this, &mainContent::FkeepControlsHidden), [this] { FkeepControlsHidden(); },
                scene::Element::TickUse::drawing);
}

void mainContent::FbgDownEnter() {
    if (++bgFrameNum < kBurstGapTicks) return;
    // A burst that lapses after hiding the controls (without entering the mode) shows them again.
    if (bgDownNum >= 3 && !SolutionMain::ytube_mode) FhideControls(false);
    bgFrameNum = 0;
    bgDownNum = 0;
}

void mainContent::FhideControls(bool hide) {
    if (hide) {
        bgHidden_.clear();
        for (const auto& name : controls())
            if (scene::Element* c = content->child(name); c && c->visible()) {
                c->setVisible(false);
                bgHidden_.push_back(c->weak_from_this());
            }
        return;
    }
    for (auto& w : bgHidden_)
        if (auto c = w.lock()) c->setVisible(true);
    bgHidden_.clear();
}

void mainContent::FkeepControlsHidden() {
    // Popups that close show their buttons again; in this mode the controls stay hidden.
    for (const auto& name : controls())
        if (scene::Element* c = content->child(name); c && c->visible()) c->setVisible(false);
}

}  // namespace quorvel::container::content
