/*
 * Maps the height of a tree top to the music volume: y 0 is full volume, y treeVolDis is silence.
 * FtreeVol places the top from the player's volume and hooks its press and release. A press adds
 * move and release handlers to the stage's root; each move then reads the top's y back into a
 * volume for the player, and the release removes those handlers and stores the result. FtreeVol
 * has to run first, since the other methods search the content it keeps.
 */
#include "quorvel/container/content/treeVol.h"

#include "SolutionMain.h"
#include "quorvel/container/content/mainContent.h"
#include "quorvel/container/content/mainTotalEvent.h"
#include "quorvel/container/content/playMusicEffectSnd.h"
#include "quorvel/container/content/storeKeys.h"
#include "quorvel/control/stageContentControl.h"
#include "scene/stage.h"

namespace quorvel::container::content {

namespace {

// Paired with this, a tag forms the key under which a handler is added and later removed, so both
// calls must use the same one.
enum Tag : unsigned long { kPress = 1, kRelease, kOutside, kMove, kStageRelease };

playMusicEffectSnd* player() {
    mainContent* h = mainContent::current();
    return h ? h->playMusicEffectSndObj.get() : nullptr;
}

mainTotalEvent* hub() {
    mainContent* h = mainContent::current();
    return h ? h->mainTotalEventObj.get() : nullptr;
}

scene::Stage* stageOf(const scene::Element& e) { return e.stage() ? e.stage() : SolutionMain::StageObj; }

}  // namespace

// The root's handlers capture a bare this, so they must go if the control dies in mid-drag. The
// weak pointer covers a root that is already gone, or no drag yet.
treeVol::~treeVol() {
    if (auto r = stageRoot_.lock()) {
        r->removeListener(scene::ev::move, scene::ListenerKey::of(this, kMove));
        r->removeListener(scene::ev::release, scene::ListenerKey::of(this, kStageRelease));
    }
}

scene::Element* treeVol::tree(const char* name) const {
    scene::Element* t = content ? content->find("ground_mc/ground_mc/tree_mc") : nullptr;
    return t ? t->find(name) : nullptr;
}

void treeVol::FtreeVol(std::shared_ptr<scene::Clip> root) {
    content = std::move(root);
    scene::Element* top = tree("vol_tree_mc");
    if (!top) return;
    // Without a player the top starts at full volume.
    const double v = player() ? playMusicEffectSnd::musicVolumeOf(player()->musicVol) : 1;
    top->setVisible(true);
    // With a range of 30, volume 0.25 gives y = 30 - 7.5 = 22.5; FsetVol inverts this: (30 - 22.5)
    // / 30 = 0.25.
    top->setY(treeVolDis - v * treeVolDis);
    if (scene::Element* cir = tree("cut_line_mc/cir_mc")) cir->setY(top->y());
    if (scene::Element* line = tree("cut_line_mc")) line->setVisible(false);
    top->addListener(scene::ev::press, scene::ListenerKey::of(this, kPress), [this](scene::Event&) { FtreeDown(); });
    top->addListener(scene::ev::release, scene::ListenerKey::of(this, kRelease), [this](scene::Event&) { FtreeUp(); });
    top->addListener(scene::ev::releaseOutside, scene::ListenerKey::of(this, kOutside),
                     [this](scene::Event&) { FtreeUp(); });
}

void treeVol::FtreeDown() {
    scene::Element* top = tree("vol_tree_mc");
    scene::Stage* stage = top ? stageOf(*top) : nullptr;
    if (!stage) return;
    dragging_ = true;
    moved_ = false;
    // Every move and every release reaches the stage's root, wherever the pointer is.
    stageRoot_ = stage->root().weak_from_this();
    stage->root().addListener(scene::ev::move, scene::ListenerKey::of(this, kMove), [this](scene::Event&) { FtreeMove(); });
    stage->root().addListener(scene::ev::release, scene::ListenerKey::of(this, kStageRelease),
                              [this](scene::Event&) { FtreeUp(); });
    if (scene::Element* line = tree("cut_line_mc")) {
        line->setVisible(true);
        line->setAlpha(1);
    }
    // The bounds pin x to 0 and keep y within 0 to treeVolDis, which keeps the computed volume
    // within 0 to 1.
    stage->startDrag(top, scene::Rect{0, 0, 0, treeVolDis});
}

void treeVol::FtreeMove() {
    if (!dragging_) return;
    moved_ = true;
    FsetVol();
}

void treeVol::FsetVol() {
    scene::Element* top = tree("vol_tree_mc");
    if (!top) return;
    musicVol = (treeVolDis - top->y()) / treeVolDis;
    if (SolutionMain::themeName == "ori")
        if (scene::Element* s = content->find("ground_mc/ground_mc/sunset_shadow_mc/tree_s_mc/tree_s_mc_")) s->setY(top->y());
    if (auto* h = hub()) h->FnoticePop("vol_con", musicVol, 1);
    if (scene::Element* cir = tree("cut_line_mc/cir_mc")) cir->setY(top->y());
    if (auto* p = player()) {
        // The player's copy is what FtreeUp stores, so it is updated along with the sound.
        p->musicVol = musicVol;
        p->FconVol(musicVol);
    }
}

void treeVol::FtreeUp() {
    if (!dragging_) return;  // a release with no drag of its own
    // One release can arrive through both the tree top and the root; clearing the flag first makes
    // the second call return early.
    dragging_ = false;
    scene::Element* top = tree("vol_tree_mc");
    if (scene::Element* line = tree("cut_line_mc")) line->setVisible(false);
    if (scene::Stage* stage = top ? stageOf(*top) : nullptr) {
        stage->root().removeListener(scene::ev::move, scene::ListenerKey::of(this, kMove));
        stage->root().removeListener(scene::ev::release, scene::ListenerKey::of(this, kStageRelease));
        // A drag of some other element is left running.
        if (stage->dragging() == top) stage->stopDrag();
    }
    // A tap that did not move leaves the stored volume as it was.
    if (moved_)
        if (auto* p = player(); p && p->cookieObject) {
            // Written once per drag rather than on each move.
            p->cookieObject->write(storeKeys::musicVol, p->musicVol);
            p->cookieObject->flush();
        }
    if (scene::Element* strip = content->child("touch_notice_mc"))
        if (auto* c = strip->asClip()) c->play();
}

}  // namespace quorvel::container::content
