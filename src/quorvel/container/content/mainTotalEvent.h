#pragma once
// The scene's hub: the notice strip that confirms each action, the store links, and
// (with their features) the help booklet, the letters and the scene switches.
#include <memory>
#include <string>
#include <vector>

#include "platform/store.h"
#include "scene/clip.h"

namespace quorvel::com::effect { class fade; }

namespace quorvel::container::content {

class helpBooklet;
class letterPop;

class mainTotalEvent : public scene::Element {
public:
    explicit mainTotalEvent(std::shared_ptr<scene::Clip> content);
    ~mainTotalEvent() override;
    void FmainTotalEvent();
    // Shows a notice of `kind`; `value` (0 to 1) for the volume kinds; hold 1 keeps it
    // fully shown (during a drag).
    void FnoticePop(const std::string& kind, double value = -1, int hold = 0);
    // Opens this edition's store page ("review", "update" or "").
    void FgoStore(const std::string& state = "");
    // Opens the other edition's store page.
    void FgoOhterLink();
    // The help booklet (helpBooklet.cpp), the review letter (a press on the letter box or
    // the snow over it) and the update letter (the update check); letterPop.cpp.
    void FhelpPop();
    void FreviewPop(scene::Event* press = nullptr);
    void Fupdate();

    // --- the scene switch of the theme (snow and stars, day and sunset, sun and night)
    // Initial looks and the button's press handler; called by FmainTotalEvent.
    void FsetSceneSwitch();
    void FsnowStarChangeDown();
    void FsunsetChangeDown();
    void FsunNightChangeDown();
    // A new alpha tween on `e`; its end goes to FfadeComplete with the element's name.
    void FfadeEffect(scene::Element* e, double speed, double startAlpha, double targetAlpha);
    void FfadeComplete(const std::string& name);
    // Per-tick steppers of the way back from sunset.
    void FshadowReturn();
    void FvolReturn();

    std::shared_ptr<scene::Clip> content;
    std::string defaultLan;
    double touchNoticeMcY = 0;
    double touchPopDisY = 220;
    bool snowDownStatus = true;
    bool sunsetStatus = false;
    std::string sunNightStatus = "sun";
    double fadeSpeed = 0.014;
    double fadeSpeed_spring = 0.02;
    bool fadeIng = false;
    platform::LocalStore* cookieObject_notice = nullptr;
    std::vector<std::shared_ptr<com::effect::fade>> fades_;  // the switch's running tweens

    // Store identifiers of both editions (settings).
    static std::string iosAppId_ori, iosAppId_rerede;
    static std::string androidPackage_ori, androidPackage_rerede;
    static std::string iosStorePage(const std::string& appId);
    static std::string androidStorePage(const std::string& package);
    // On a desktop: the page set for this edition or the other one ("" when none is set);
    // elsewhere always "" (the phones open their stores).
    static std::string desktopPageFor(bool otherEdition);

    std::shared_ptr<helpBooklet> helpBookletObj;
    std::shared_ptr<letterPop> reviewLetterObj, updateLetterObj;

private:
    scene::Element* switchButton() const;
    void FstopReturn();
};

}  // namespace quorvel::container::content
