/*
 * Walks the help popup through its pages and adjusts the scene's controls at each step. FhelpPop
 * sets up page 1 in full, while FhelpNext and FhelpPrev apply just the changes between
 * neighbouring pages and so rely on what the step before left behind. FhelpClose does not look at
 * the page at all and shows the controls again from any of them. The buttons are wired on opening
 * and unwired on closing or destruction. page_ selects the branch to run, and at 0 neither step
 * method does anything.
 */
#include "quorvel/container/content/helpBooklet.h"

#include "SolutionMain.h"
#include "platform/store.h"
#include "quorvel/container/content/mainTotalEvent.h"
#include "quorvel/container/content/storeKeys.h"
#include "scene/clip.h"

namespace quorvel::container::content {

namespace {

enum Tag : unsigned long { kClose = 1, kPrev, kNext };

// A null element is ignored here and in the helpers below, so one list of paths can serve themes
// whose scenes lack some of the elements.
void show(scene::Element* e, bool v) {
    if (e) e->setVisible(v);
}
scene::Element* at(scene::Element* parent, const char* path) { return parent ? parent->find(path) : nullptr; }
void stopAt(scene::Element* e, int frame) {
    if (scene::Clip* c = e ? e->asClip() : nullptr) c->gotoAndStop(frame);
}
void playFrom(scene::Element* e, int frame) {
    if (scene::Clip* c = e ? e->asClip() : nullptr) c->gotoAndPlay(frame);
}

}  // namespace

// The booklet is built at the first opening and reused afterwards. It keeps a reference to this
// hub, so it must not be used once the hub is gone.
void mainTotalEvent::FhelpPop() {
    if (!helpBookletObj) helpBookletObj = std::make_shared<helpBooklet>(*this);
    helpBookletObj->FhelpPop();
}

// Unwiring looks the buttons up through hub_.content, so the hub and its content member must still
// exist when this runs.
helpBooklet::~helpBooklet() { wire(false); }

scene::Element* helpBooklet::root() const { return hub_.content.get(); }
scene::Element* helpBooklet::pop() const { return at(root(), "help_pop_mc"); }
scene::Element* helpBooklet::ground() const { return at(root(), "ground_mc"); }
scene::Element* helpBooklet::inner() const { return at(root(), "ground_mc/ground_mc"); }

void helpBooklet::wire(bool on) {
    scene::Element* set = at(pop(), "help_page_set_mc");
    // One table serves both adding and removing, which keeps each button tied to the same key in
    // both directions. A new button needs a row here and a tag of its own.
    const std::pair<scene::Element*, std::pair<Tag, void (helpBooklet::*)()>> buttons[] = {
        {at(pop(), "help_close_btn"), {kClose, &helpBooklet::FhelpClose}},
        {at(set, "help_prev_btn"), {kPrev, &helpBooklet::FhelpPrev}},
        {at(set, "help_next_btn"), {kNext, &helpBooklet::FhelpNext}},
    };
    for (auto& [button, how] : buttons) {
        if (!button) continue;
        const auto key = scene::ListenerKey::of(this, static_cast<unsigned long>(how.first));
        // The method pointer is copied into the callback because the table it comes from is local
        // and ends with this call.
        if (on) button->addListener(scene::ev::press, key, [this, fn = how.second](scene::Event&) { (this->*fn)(); });
        else button->removeListener(scene::ev::press, key);
    }
}

// Expects n from 1 to 3. For n = 2 the page indicator stops at frame 2, help_page_2_mc is shown
// and pages 1 and 3 are hidden. A number outside that range would hide all three pages.
void helpBooklet::showPage(int n) {
    page_ = n;
    stopAt(at(pop(), "help_page_set_mc/help_page_btn_mc"), n);
    for (int i = 1; i <= 3; ++i) show(at(pop(), ("help_page_" + std::to_string(i) + "_mc").c_str()), i == n);
}

// Runs on arrival at page 2 from either side, so the demonstrations start over each time instead
// of resuming where they were left.
void helpBooklet::startPage2Demos() {
    scene::Element* p2 = at(pop(), "help_page_2_mc");
    playFrom(at(p2, "help_timer_set_mc/timer_motion_mc"), 1);
    for (const char* demo : {"list_mc", "prev_btn", "next_btn"}) playFrom(at(p2, demo), 2);
}

void helpBooklet::FhelpPop() {
    const std::string& theme = SolutionMain::themeName;
    show(pop(), true);
    stopAt(at(root(), "help_btn/notice_btn_light_mc"), 1);
    // The read mark is stored and flushed on opening, so it does not depend on the booklet being
    // closed properly.
    if (platform::LocalStore* store = hub_.cookieObject_notice) {
        store->write(storeKeys::noticeReadState, true);
        store->flush();
    }
    show(at(ground(), "fire_mc"), true);
    showPage(1);
    show(at(pop(), "help_page_set_mc/help_prev_btn"), false);
    stopAt(at(root(), "touch_notice_mc"), 1);
    show(at(root(), "vol_con_btn"), false);
    if (SolutionMain::RewardVideoHaveTo_State) show(at(root(), "reward_video_btn"), false);
    if (theme == "rerede") show(at(root(), "snow_star_con_btn"), false);
    else if (theme == "ori") show(at(root(), "sunset_con_btn"), false);
    // The close button goes 70 units beyond the help button's y, so 40 gives 110. Working from the
    // help button, not from the close button's own position, keeps repeated openings from shifting
    // it further.
    if (SolutionMain::programOs == "iPad")
        if (scene::Element* close = at(pop(), "help_close_btn"); close && at(root(), "help_btn"))
            close->setY(at(root(), "help_btn")->y() + 70);
    // Page 2 shows the last three of these again; the help button itself stays hidden until
    // FhelpClose.
    for (scene::Element* e : {at(root(), "help_btn"), at(root(), "roop_mc"), at(inner(), "home_btn"), at(inner(), "tree_mc")})
        show(e, false);
    playFrom(at(pop(), "help_page_1_mc/home_btn"), 1);
    wire(true);
}

void helpBooklet::FhelpNext() {
    const bool rerede = SolutionMain::themeName == "rerede";
    // The branches are exclusive, so although showPage changes page_ inside one of them, a single
    // press moves just one page.
    if (page_ == 1) {
        showPage(2);
        show(at(pop(), "help_page_set_mc/help_prev_btn"), true);
        startPage2Demos();
        // Page 2 swaps the track list and the scene's own prev and next buttons for the tree, the
        // home button and roop_mc.
        show(at(ground(), "list_set_mc"), false);
        for (const char* e : {"tree_mc", "home_btn"}) show(at(inner(), e), true);
        show(at(root(), "roop_mc"), true);
        for (const char* e : {"prev_btn", "next_btn"}) show(at(inner(), e), false);
    } else if (page_ == 2) {
        showPage(3);
        if (rerede)
            for (const char* e : {"help_page_3_mc/river_mc", "help_page_3_mc/footPrint_mc"}) stopAt(at(pop(), e), 2);
        show(at(pop(), "help_page_set_mc/help_next_btn/point_mc"), false);
        for (const char* e : {"prev_btn", "next_btn"}) show(at(inner(), e), true);
        if (SolutionMain::programOs == "iPad") show(at(root(), "roop_mc"), false);
        show(at(ground(), "fire_mc"), false);
        if (rerede) show(at(ground(), "footPrint_mc"), false);
        show(at(inner(), "list_shadow_set_mc"), false);
    } else if (page_ == 3) {
        // On the last page the next button acts as a second close button.
        FhelpClose();
    }
}

// Undoes the matching step of FhelpNext. Page 1 has no branch, in line with its hidden prev
// button.
void helpBooklet::FhelpPrev() {
    const bool rerede = SolutionMain::themeName == "rerede";
    if (page_ == 3) {
        showPage(2);
        startPage2Demos();
        show(at(pop(), "help_page_set_mc/help_next_btn/point_mc"), true);
        for (const char* e : {"help_page_3_mc/river_mc", "help_page_3_mc/footPrint_mc"}) stopAt(at(pop(), e), 1);
        show(at(ground(), "list_set_mc"), false);
        show(at(ground(), "fire_mc"), true);
        if (rerede) show(at(ground(), "footPrint_mc"), true);
        for (const char* e : {"tree_mc", "home_btn"}) show(at(inner(), e), true);
        show(at(root(), "roop_mc"), true);
        for (const char* e : {"prev_btn", "next_btn"}) show(at(inner(), e), false);
    } else if (page_ == 2) {
        showPage(1);
        show(at(pop(), "help_page_set_mc/help_prev_btn"), false);
        playFrom(at(pop(), "help_page_1_mc/home_btn"), 1);
        // From here the scene's controls return to the arrangement FhelpPop made for page 1: list
        // and arrows shown, the tree, home, help and roop_mc elements hidden.
        for (const char* e : {"prev_btn", "next_btn"}) show(at(inner(), e), true);
        show(at(ground(), "list_set_mc"), true);
        for (const char* e : {"help_btn", "roop_mc"}) show(at(root(), e), false);
        for (const char* e : {"home_btn", "tree_mc"}) show(at(inner(), e), false);
        if (SolutionMain::themeName == "ori") {
            if (hub_.sunsetStatus) show(at(ground(), "rain_mc_sunset"), true);
            else show(at(ground(), "rain_mc"), true);
        }
    }
}

void helpBooklet::FhelpClose() {
    const std::string& theme = SolutionMain::themeName;
    // The buttons are unwired and page_ is cleared before the scene's controls come back, so the
    // booklet no longer answers once they are live.
    wire(false);
    page_ = 0;
    show(pop(), false);
    for (const char* e : {"help_btn", "roop_mc", "vol_con_btn"}) show(at(root(), e), true);
    for (const char* e : {"tree_mc", "home_btn", "prev_btn", "next_btn"}) show(at(inner(), e), true);
    for (const char* e : {"list_set_mc", "fire_mc"}) show(at(ground(), e), true);
    if (SolutionMain::RewardVideoHaveTo_State) show(at(root(), "reward_video_btn"), true);
    if (theme == "rerede") {
        show(at(ground(), "footPrint_mc"), true);
        show(at(root(), "snow_star_con_btn"), true);
        for (const char* e : {"help_page_3_mc/river_mc", "help_page_3_mc/footPrint_mc"}) stopAt(at(pop(), e), 1);
    } else if (theme == "ori") {
        // sunsetStatus decides which of the two rain clips is shown. The list shadow, which page 3
        // hides, comes back just in the sunset state.
        if (hub_.sunsetStatus) {
            show(at(ground(), "rain_mc_sunset"), true);
            show(at(inner(), "list_shadow_set_mc"), true);
        } else {
            show(at(ground(), "rain_mc"), true);
        }
        show(at(root(), "sunset_con_btn"), true);
    }
}

}  // namespace quorvel::container::content
