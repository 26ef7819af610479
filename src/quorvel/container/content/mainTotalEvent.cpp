/*
 * Acts as the hub of the scene's popups, notices and outside links. Set-up hides the popups and
 * wires the help button and the letter box. FnoticePop then drives one shared strip, choosing
 * nested frames by notice kind and language before it fills in the numbers. The store methods pick
 * a page from the theme and the platform and hand it to the system's opener.
 */
#include "quorvel/container/content/mainTotalEvent.h"

#include <cmath>

#include "SolutionMain.h"
#include "platform/network.h"
#include "quorvel/container/content/stageUiControl.h"
#include "scene/text_field.h"

namespace quorvel::container::content {

std::string mainTotalEvent::iosAppId_ori = "6450310001";
std::string mainTotalEvent::iosAppId_rerede = "6450310002";
std::string mainTotalEvent::androidPackage_ori = "app.lullora.ori";
std::string mainTotalEvent::androidPackage_rerede = "app.lullora.rerede";

std::string mainTotalEvent::iosStorePage(const std::string& appId) { return "https://apps.apple.com/app/id" + appId; }
std::string mainTotalEvent::androidStorePage(const std::string& package) {
    return "https://play.google.com/store/apps/details?id=" + package;
}

namespace {

scene::Clip* clipAt(scene::Element* e) { return e ? e->asClip() : nullptr; }

// A path the scene does not have is passed over, so one list of popups serves scenes that lack
// some of them.
void hide(scene::Element* root, const char* path) {
    if (scene::Element* e = root->find(path)) e->setVisible(false);
}

// The text up to the first `mark`, the whole text when there is none.
std::string before(const std::string& text, const std::string& mark) {
    // Cuts off an earlier suffix: "Volume ( 50 )" with the mark " (" gives "Volume", and a text
    // without the mark comes back whole.
    auto p = text.find(mark);
    return p == std::string::npos ? text : text.substr(0, p);
}

void openUrl(const std::string& url) {
    // Without an opener on the platform the request is dropped.
    if (auto* u = platform::urlOpener()) u->open(url);
}

}  // namespace

mainTotalEvent::mainTotalEvent(std::shared_ptr<scene::Clip> root) : content(std::move(root)) {
    defaultLan = SolutionMain::defaultLan;
    // The strip's drawn height is noted before any notice moves it; FnoticePop starts from it each
    // time.
    if (scene::Element* strip = content->child("touch_notice_mc")) touchNoticeMcY = strip->y();
    cookieObject_notice = &platform::stores().open(SolutionMain::cookieNameNotice);
}

void mainTotalEvent::FmainTotalEvent() {
    // The letter inside the box stays hidden at its first frame until something else shows it.
    if (scene::Element* letter = content->find("ground_mc/ground_mc/latter_box/latter_mc")) {
        letter->setVisible(false);
        if (auto* c = letter->asClip()) c->gotoAndStop(1);
    }
    for (const char* p : {"update_pop_mc", "vol_con_set_mc", "help_pop_mc", "all_block_btn", "reward_info_pop_mc",
                          "review_pop_mc"})
        hide(content.get(), p);
    if (scene::Element* help = content->child("help_btn"))
        help->addListener(scene::ev::press, scene::ListenerKey::of(this, &mainTotalEvent::FhelpPop),
                          [this](scene::Event&) { FhelpPop(); });
    if (scene::Element* box = content->find("ground_mc/ground_mc/latter_box"))
        box->addListener(scene::ev::press, scene::ListenerKey::of(this, &mainTotalEvent::FreviewPop),
                         [this](scene::Event& e) { FreviewPop(&e); });
    FsetSceneSwitch();
}

// `kind` is the frame label of the notice, `value` is read only for the two volume kinds, and a
// `hold` of 1 keeps the strip standing at frame 40 instead of playing it from frame 2.
void mainTotalEvent::FnoticePop(const std::string& kind, double value, int hold) {
    scene::Element* strip = content->child("touch_notice_mc");
    if (!strip) return;
    // Undoes the shift a previous notice may have made for the open volume popup.
    strip->setY(touchNoticeMcY);
    scene::Clip* stripClip = strip->asClip();
    scene::Element* reward = content->child("reward_info_pop_mc");
    // The reward popup takes precedence: the strip is rewound and hidden, and the notice is lost,
    // not queued.
    if (reward && reward->visible()) {
        if (stripClip) stripClip->gotoAndStop(1);
        strip->setVisible(false);
        return;
    }
    strip->setVisible(true);
    if (stripClip) {
        if (hold == 1) stripClip->gotoAndStop(40);
        else stripClip->gotoAndPlay(2);
    }
    scene::Clip* notice = clipAt(strip->child("notice_mc"));
    if (!notice) return;
    // The outer clip picks the notice and the clip inside it the language, so the outer frame must
    // be set before the inner clip is looked up.
    notice->gotoAndStop(kind);
    scene::Clip* lang = clipAt(notice->child("notice_mc_"));
    if (!lang) return;
    lang->gotoAndStop(defaultLan);

    if (SolutionMain::themeName == "ori")
        if (auto* icon = clipAt(lang->child("tip_vol_icon"))) icon->gotoAndStop(sunsetStatus ? 2 : 1);

    const bool arabic = defaultLan == "ar";
    // Holds the field whose text is to be converted at the end, if the notice has one.
    scene::TextField* convert = nullptr;
    if (kind == "timer_start") {
        // The minutes are read from the timer's own field on screen, so that field must be up to
        // date before this notice is asked for; a missing field gives an empty number.
        scene::Element* minField = content->find("timer_mc/min_txt");
        const std::string minutes = minField && minField->asText() ? minField->asText()->text() : "";
        const std::string word = SolutionMain::minStrLanAry[SolutionMain::defaultLan];
        if (scene::Element* e = lang->child("timer_txt"); e && e->asText()) {
            auto* t = e->asText();
            // Arabic is written whole, because the field may hold converted text from the last
            // time. Other languages keep the words before the bracket, so " ( 30 min )" is
            // replaced by " ( 45 min )" and not added to.
            if (arabic) t->setText("يبدأ الموقت ( " + minutes + " " + word + " )");
            else t->setText(before(t->text(), " ( ") + " ( " + minutes + " " + word + " )");
            convert = t;
        }
    } else if (kind == "vol_con" || kind == "effect_vol_con") {
        // The share becomes a whole percentage, rounded down: 0.756 shows as 75.
        const int number = static_cast<int>(std::floor(value * 100));
        if (scene::Element* e = lang->child("vol_txt"); e && e->asText()) {
            auto* t = e->asText();
            if (arabic) {
                // The unconverted text is kept on the element: a converted one cannot be rebuilt.
                if (!e->text("txt")) e->setProp("txt", t->text());
                t->setText(*e->text("txt") + " ( " + std::to_string(number) + " )");
            } else {
                t->setText(before(t->text(), " (") + " ( " + std::to_string(number) + " )");
            }
            convert = t;
        }
    } else if (scene::Element* e = lang->child("ar_txt"); e && e->asText()) {
        convert = e->asText();
        // A notice shown twice in a row keeps its field: convert from the authored text again.
        if (arabic) {
            if (!e->text("txt")) e->setProp("txt", convert->text());
            convert->setText(*e->text("txt"));
        }
    }

    // With the volume popup open, the strip is placed at a fixed distance from it instead of at
    // its drawn height.
    if (scene::Element* pop = content->child("vol_con_set_mc"); pop && pop->visible())
        strip->setY(pop->y() + touchPopDisY);
    // Conversion comes last, when the text is complete, and only once per call.
    if (arabic && convert) stageUiControl::FchangeArabTxt(convert);
}

// An empty result means there is no page to open; it is also what a phone gets. The letters use it
// to decide which answers to show.
std::string mainTotalEvent::desktopPageFor(bool otherEdition) {
    if (!SolutionMain::desktop()) return {};
    return otherEdition ? SolutionMain::desktopOtherPage : SolutionMain::desktopPage;
}

// Opens this edition's own page; themes other than the two named here have none and open nothing.
// `state` matters only on iPhone and iPad, where "review" goes to the review form, "update" to the
// plain page and other values nowhere.
void mainTotalEvent::FgoStore(const std::string& state) {
    const std::string& theme = SolutionMain::themeName;
    if (theme != "ori" && theme != "rerede") return;
    // A desktop opens its own page, never a phone store (none set: nothing opens).
    if (SolutionMain::desktop()) {
        if (const std::string page = desktopPageFor(false); !page.empty()) openUrl(page);
        return;
    }
    const bool ios = SolutionMain::programOs == "iPhone" || SolutionMain::programOs == "iPad";
    if (ios) {
        const std::string page = iosStorePage(theme == "ori" ? iosAppId_ori : iosAppId_rerede);
        if (state == "review") openUrl(page + "?action=write-review");
        else if (state == "update") openUrl(page);
        return;
    }
    // Whatever is neither desktop nor iPhone or iPad is taken to be Android.
    openUrl(androidStorePage(theme == "ori" ? androidPackage_ori : androidPackage_rerede));
}

void mainTotalEvent::FgoOhterLink() {
    const std::string& theme = SolutionMain::themeName;
    if (theme != "ori" && theme != "rerede") return;
    if (SolutionMain::desktop()) {
        if (const std::string page = desktopPageFor(true); !page.empty()) openUrl(page);
        return;
    }
    // The target is the opposite edition: from "rerede" the page of "ori" opens, and from "ori"
    // that of "rerede".
    const bool other_is_ori = theme == "rerede";
    const bool ios = SolutionMain::programOs == "iPhone" || SolutionMain::programOs == "iPad";
    if (ios) openUrl(iosStorePage(other_is_ori ? iosAppId_ori : iosAppId_rerede));
    else openUrl(androidStorePage(other_is_ori ? androidPackage_ori : androidPackage_rerede));
}

}  // namespace quorvel::container::content
