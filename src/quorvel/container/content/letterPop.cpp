/*
 * Runs the hub's two letters with one class, the kind choosing the popup, the depth of the sheet
 * and the store request. Fopen plays the envelope and waits for two events from it: the first
 * fills in the sheet's language and parts, the second wires the answers. Fclose undoes the wiring,
 * hides the popup and rewinds the envelope, so the same object can be opened again. Elements are
 * looked up by path at each use and may be null.
 */
#include "quorvel/container/content/letterPop.h"

#include "SolutionMain.h"
#include "quorvel/container/content/mainTotalEvent.h"
#include "quorvel/container/content/stageUiControl.h"
#include "scene/text_field.h"

namespace quorvel::container::content {

namespace {

// Each tag is paired with the letter's address as a listener key, so that unwire() can take off
// exactly the listener that was added.
enum Tag : unsigned long { kBack = 1, kYes, kNo, kNo2, kOtherStore, kFrameEnd, kSheetIn };
const std::string kLetterFrameEnd = "letter_frame_end";
const std::string kLetterSheetIn = "letter_sheet_in";
// The thank-you letter's later button: under the moon, near the foot of the sheet.
constexpr double kThanksLaterY = 132;

scene::Element* at(scene::Element* parent, const std::string& path) { return parent ? parent->find(path) : nullptr; }
scene::Clip* clipAt(scene::Element* parent, const std::string& path) {
    scene::Element* e = at(parent, path);
    return e ? e->asClip() : nullptr;
}
void convert(scene::Element* field) {
    if (field && field->asText()) stageUiControl::FchangeArabTxt(field->asText());
}

}  // namespace

// The letter is made at the first request and kept; later requests reopen the same object.
void mainTotalEvent::FreviewPop(scene::Event*) {
    if (!reviewLetterObj) reviewLetterObj = std::make_shared<letterPop>(*this, letterPop::Review);
    reviewLetterObj->Fopen();
}

void mainTotalEvent::Fupdate() {
    if (!updateLetterObj) updateLetterObj = std::make_shared<letterPop>(*this, letterPop::Update);
    updateLetterObj->Fopen();
}

// unwire() finds the envelope through hub_.content, so the hub must still be valid when an open
// letter is destroyed.
letterPop::~letterPop() {
    if (open_) unwire();
}

scene::Element* letterPop::pop() const { return at(hub_.content.get(), popName()); }
scene::Clip* letterPop::envelope() const { return clipAt(pop(), "letter_mc"); }

// Wires one answer and records it for unwire(). The record is weak, so it does not keep a button
// alive after its sheet has gone; a missing button is passed over.
void letterPop::answer(scene::Element* button, unsigned long tag, void (letterPop::*fn)()) {
    if (!button) return;
    button->addListener(scene::ev::press, scene::ListenerKey::of(this, tag), [this, fn](scene::Event&) { (this->*fn)(); });
    wired_.emplace_back(button->weak_from_this(), tag);
}

void letterPop::unwire() {
    for (auto& [weak, tag] : wired_)
        if (auto e = weak.lock()) e->removeListener(scene::ev::press, scene::ListenerKey::of(this, tag));
    wired_.clear();
    // The two envelope listeners are not in wired_, so they are removed by name here. This is what
    // drops a fill-in still pending when the letter closes early.
    if (scene::Clip* env = envelope()) {
        env->removeListener(kLetterFrameEnd, scene::ListenerKey::of(this, kFrameEnd));
        env->removeListener(kLetterSheetIn, scene::ListenerKey::of(this, kSheetIn));
    }
}

void letterPop::Fopen() {
    // A second opening starts over: the first one's wiring and pending fill-in go.
    if (open_) Fclose();
    scene::Element* p = pop();
    scene::Clip* env = envelope();
    // Without the popup or its envelope nothing is shown and open_ stays false.
    if (!p || !env) return;
    open_ = true;
    p->setVisible(true);
    env->gotoAndStop(1);
    env->play();
    if (scene::Clip* box = clipAt(hub_.content.get(), "ground_mc/ground_mc/latter_box")) box->gotoAndPlay(2);
    // The back button works from the start, so the letter can be closed while the envelope is
    // still opening; the other answers wait for FletterFrameEnd.
    answer(env->child("back_mc"), kBack, &letterPop::Fclose);
    env->addListener(kLetterSheetIn, scene::ListenerKey::of(this, kSheetIn), [this](scene::Event&) { FletterSheetIn(); });
    env->addListener(kLetterFrameEnd, scene::ListenerKey::of(this, kFrameEnd), [this](scene::Event&) { FletterFrameEnd(); });
    if (kind_ == Review && SolutionMain::themeName == "ori")
        if (scene::Clip* shadow = clipAt(hub_.content.get(), "ground_mc/ground_mc/sunset_shadow_mc/letter_shadow_mc"))
            shadow->gotoAndPlay(2);
}

scene::Clip* letterPop::sheet() const {
    scene::Clip* env = envelope();
    return clipAt(env, kind_ == Review ? "letter_mc_/letter_mc__" : "letter_mc_/letter_mc__/letter_mc___");
}

// Null for the update letter, which makes the steps that use the invitation skip themselves.
scene::Clip* letterPop::invite() const {
    return kind_ == Review ? clipAt(envelope(), "letter_mc_/go_other_link_mc/go_other_link_mc_/go_other_link_mc__") : nullptr;
}

void letterPop::FletterSheetIn() {
    // The sheet has just come in (a fresh instance at the art's first frame): it shows the
    // UI language before it is first drawn.
    scene::Clip* env = envelope();
    if (!env) return;
    // Handled once per opening, so that the Arabic texts below are not converted a second time.
    env->removeListener(kLetterSheetIn, scene::ListenerKey::of(this, kSheetIn));
    const std::string& lang = hub_.defaultLan;
    scene::Clip* letter = sheet();
    if (letter) letter->gotoAndStop(lang);
    if (kind_ == Review) {
        if (scene::Clip* link = clipAt(env, "letter_mc_/go_other_link_mc/go_other_link_mc_"))
            link->gotoAndStop(SolutionMain::themeName);
        if (scene::Clip* inv = invite()) inv->gotoAndStop(lang);
    }
    // A desktop without a page for an answer does not offer it; the review letter without a
    // page to review on thanks instead of asking.
    const bool thanks = kind_ == Review && SolutionMain::desktop() && mainTotalEvent::desktopPageFor(false).empty();
    // With thanks true the yes button, its face and texts 2 and 3 are hidden, text 4 and the moon
    // are shown, and the later button moves to y 132. With thanks false the visibilities are the
    // reverse and the button keeps its place.
    if (kind_ == Review) {
        for (const char* part : {"yes_btn", "yes_face_mc", "ar_txt_2", "ar_txt_3"})
            if (scene::Element* e = at(letter, part)) e->setVisible(!thanks);
        for (const char* part : {"ar_txt_4", "thanks_moon_mc"})
            if (scene::Element* e = at(letter, part)) e->setVisible(thanks);
        if (scene::Element* later = at(letter, "no_btn"); later && thanks) later->setY(kThanksLaterY);
    }
    if (SolutionMain::desktop())
        if (scene::Element* link = at(env, "letter_mc_/go_other_link_mc"); link && mainTotalEvent::desktopPageFor(true).empty())
            link->setVisible(false);
    // Conversion comes after the language frames are set, since it works on the fields found on
    // the sheet at that moment.
    if (lang != "ar") return;
    for (const char* f : {"ar_txt_1", "ar_txt_2", "ar_txt_3", "ar_txt_4"}) convert(at(letter, f));
    if (scene::Clip* inv = invite()) {
        convert(at(inv, "ar_txt"));
        convert(at(inv, "go_store_btn/ar_txt"));
    }
}

void letterPop::FletterFrameEnd() {
    scene::Clip* env = envelope();
    if (!env) return;
    env->removeListener(kLetterFrameEnd, scene::ListenerKey::of(this, kFrameEnd));
    // The letter is open: its answers take presses.
    scene::Clip* letter = sheet();
    if (kind_ == Review) answer(at(invite(), "go_store_btn"), kOtherStore, &letterPop::FotherStore);
    answer(at(letter, "yes_btn"), kYes, &letterPop::Fyes);
    // Both no buttons just close the letter; separate tags keep their listeners apart.
    answer(at(letter, "no_btn"), kNo, &letterPop::Fclose);
    answer(at(letter, "no_btn_2"), kNo2, &letterPop::Fclose);
}

void letterPop::FotherStore() { hub_.FgoOhterLink(); }

// The listeners go first, so rewinding the envelope cannot set off a fill-in or wire the answers
// again.
void letterPop::Fclose() {
    unwire();
    open_ = false;
    if (scene::Element* p = pop()) p->setVisible(false);
    if (scene::Clip* env = envelope()) env->gotoAndStop(1);
}

// The letter is closed before the store opens, so it is no longer up when the user comes back.
void letterPop::Fyes() {
    Fclose();
    hub_.FgoStore(kind_ == Review ? "review" : "update");
}

}  // namespace quorvel::container::content
