/*
 * Turns presses heard at the stage root into star flares and runs the catch cycle of the shooting
 * star. A press tests the stars once and adds a move listener that repeats the test during a drag;
 * the release takes that listener off. The shooting star alternates between waiting for
 * clickStarTail and waiting for starTailEnd, and each handler swaps the listeners for the next
 * state. FclickArea has to run first, because it sets the content and the stage root that the
 * other methods use.
 */
#include "quorvel/container/content/clickArea.h"

#include "SolutionMain.h"
#include "quorvel/container/content/sceneExports.h"
#include "scene/stage.h"

namespace quorvel::container::content {

namespace {

// A tag joined with this object's address makes a listener key, so a listener can be removed later
// without keeping its callback.
enum Tag { kStageDown = 1, kStageUp, kStageMove, kTailClick, kTailEnd };

scene::Clip* clipOf(scene::Element* e) { return e ? e->asClip() : nullptr; }

}  // namespace

clickArea::clickArea() = default;
// The callbacks capture this, while the stage root and the clips can live longer, so the listeners
// have to come off here. The root is held weakly and is skipped if it has already gone.
clickArea::~clickArea() {
    if (auto root = stageRoot_.lock())
        for (auto [type, tag] : {std::pair{scene::ev::press, kStageDown}, {scene::ev::release, kStageUp},
                                 {scene::ev::move, kStageMove}})
            root->removeListener(type, scene::ListenerKey::of(this, tag));
    if (scene::Element* tail = content ? content->child("starTail_mc") : nullptr) {
        tail->removeListener("clickStarTail", scene::ListenerKey::of(this, kTailClick));
        if (scene::Element* burst = tail->find("long_star_mc/star_tail_mc/starTail_effect_mc"))
            burst->removeListener("starTailEnd", scene::ListenerKey::of(this, kTailEnd));
    }
}

void clickArea::FclickArea(std::shared_ptr<scene::Clip> root) {
    content = std::move(root);
    if (scene::Stage* stage = SolutionMain::StageObj) {
        stageRoot_ = stage->root().weak_from_this();
        // Every press and release reaches the stage root, whatever lies under the pointer.
        stage->root().addListener(scene::ev::press, scene::ListenerKey::of(this, kStageDown),
                                  [this](scene::Event&) { FstageDown(); });
        stage->root().addListener(scene::ev::release, scene::ListenerKey::of(this, kStageUp),
                                  [this](scene::Event&) { FstageUp(); });
    }
    for (const char* layer : {"star_set_mc/star_mc_ori", "star_set_mc/star_mc_rerede"}) {
        // The _ori layer receives its rates under every theme, the _rerede layer just when that
        // theme is active.
        if (std::string(layer).ends_with("rerede") && SolutionMain::themeName != "rerede") continue;
        if (scene::Element* l = content->find(layer)) {
            l->setProp("starRanRate", static_cast<double>(starRanRate));
            l->setProp("starRanStartRate", static_cast<double>(starRanStartRate));
        }
    }
    if (scene::Element* tail = content->child("starTail_mc"))
        tail->addListener("clickStarTail", scene::ListenerKey::of(this, kTailClick),
                          [this](scene::Event&) { FclickStarTail(); });
    content->setProp("starTailRate", static_cast<double>(starTailRate));
}

void clickArea::FstageDown() {
    // Testing at once lets a tap without any movement make a star flare.
    FcheckHitStar("_ori");
    if (auto root = stageRoot_.lock()) root->addListener(scene::ev::move, scene::ListenerKey::of(this, kStageMove),
                                  [this](scene::Event&) { FstageMove(); });
}

void clickArea::FstageUp() {
    if (auto root = stageRoot_.lock()) root->removeListener(scene::ev::move, scene::ListenerKey::of(this, kStageMove));
}

void clickArea::FstageMove() { FcheckHitStar("_ori"); }

// Puts a probe clip into the star layer at the pointer, hit-tests the layer's other children
// against it and takes it out again. The suffix completes the layer's path: "_ori" gives
// star_set_mc/star_mc_ori. A hidden layer, or a theme other than ori and rerede, ends the test
// before a probe is made.
void clickArea::FcheckHitStar(const std::string& suffix) {
    scene::Stage* stage = SolutionMain::StageObj;
    scene::Element* layer = content ? content->find("star_set_mc/star_mc" + suffix) : nullptr;
    const std::string& theme = SolutionMain::themeName;
    if (!stage || !layer || !layer->visible() || (theme != "ori" && theme != "rerede")) return;
    clickAreaMc = sceneExports::make(clickAreaClass);
    if (!clickAreaMc) return;
    const scene::Point p = content->globalToLocal(stage->pointer());
    clickAreaMc->setPosition(p.x, p.y);
    layer->addChild(clickAreaMc);
    const auto stars = layer->children();  // the probe is the last
    // With five stars the list holds six entries and i runs from 0 to 4, so the probe is never
    // tested against itself.
    for (size_t i = 0; i + 1 < stars.size(); ++i) {
        scene::Element* star = stars[i].get();
        // A star that carries a get_star_effect_mc child is passed over, so dragging across it
        // does not restart its MOTION.
        if (!star->hitTestElement(*clickAreaMc) || star->child("get_star_effect_mc")) continue;
        if (auto* c = clipOf(star)) c->gotoAndPlay(std::string("MOTION"));
        if (scene::Element* art = star->find("star_mc/star_mc")) art->setScale(1.2);
    }
    layer->removeChild(clickAreaMc.get());
    clickAreaMc.reset();
}

void clickArea::FclickStarTail() {
    scene::Element* tail = content->child("starTail_mc");
    if (!tail) return;
    // With this listener gone, further clickStarTail events are ignored until FstarTailEnd adds it
    // again.
    tail->removeListener("clickStarTail", scene::ListenerKey::of(this, kTailClick));
    scene::Element* caught = tail->find("long_star_mc/star_tail_mc");
    if (auto* c = clipOf(caught)) c->gotoAndStop(2);
    if (caught) caught->setAlpha(1);
    if (scene::Element* burst = tail->find("long_star_mc/star_tail_mc/starTail_effect_mc"))
        burst->addListener("starTailEnd", scene::ListenerKey::of(this, kTailEnd), [this](scene::Event&) { FstarTailEnd(); });
    if (auto* c = clipOf(tail->child("long_star_mc"))) c->stop();
    if (auto* c = clipOf(tail)) c->stop();
}

// Reverses the listener swap of FclickStarTail, then sends the tail back to frame 1 for another
// flight.
void clickArea::FstarTailEnd() {
    scene::Element* tail = content->child("starTail_mc");
    if (!tail) return;
    tail->addListener("clickStarTail", scene::ListenerKey::of(this, kTailClick), [this](scene::Event&) { FclickStarTail(); });
    if (scene::Element* burst = tail->find("long_star_mc/star_tail_mc/starTail_effect_mc"))
        burst->removeListener("starTailEnd", scene::ListenerKey::of(this, kTailEnd));
    if (auto* c = clipOf(tail)) c->gotoAndPlay(1);
}

}  // namespace quorvel::container::content
