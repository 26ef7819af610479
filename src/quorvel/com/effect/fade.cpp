#include "quorvel/com/effect/fade.h"

#include <map>

namespace quorvel::com::effect {

namespace {

long g_running = 0;

// The tween running on each element.
std::map<const scene::Element*, fade*>& active() {
    static std::map<const scene::Element*, fade*> m;
    return m;
}

const int kTickTag = 0;  // the fade tick's identity on the faded element, shared by every tween
scene::ListenerKey tickKey() { return scene::ListenerKey::of(&kTickTag, 1); }

}  // namespace

fade::fade() = default;
fade::~fade() { FremoveEvent(); }

long fade::runningCount() { return g_running; }

void fade::Ffade(scene::Element* target, double speed, double startAlpha, double targetAlpha) {
    FremoveEvent();
    if (!target) return;
    auto& m = active();
    if (auto it = m.find(target); it != m.end()) it->second->FremoveEvent();

    content = target;
    nowSpeed = speed;
    nowTFadeNum = targetAlpha;
    if (startAlpha == 0) target->setVisible(true);
    const double a = target->alpha();
    if (!(a > 0 && a < 1)) target->setAlpha(startAlpha);

    target_ = target->weak_from_this();
    m[target] = this;
    running_ = true;
    ++g_running;
    // Whoever started the tween owns it; its end or destruction removes the tick.
    target->addTick(tickKey(), [this] { FfadeEnter(); }, scene::Element::TickUse::drawing);
}

void fade::FremoveEvent() {
    if (!running_) return;
    running_ = false;
    --g_running;
    auto& m = active();
    if (auto it = m.find(content); it != m.end() && it->second == this) m.erase(it);
    if (auto t = target_.lock()) t->removeTick(tickKey());
    target_.reset();
}

void fade::FfadeEnter() {
    auto t = target_.lock();
    if (!t) {
        FremoveEvent();
        return;
    }
    t->setAlpha(t->alpha() + nowSpeed);
    bool done = false;
    if (nowSpeed < 0) {
        if (t->alpha() <= nowTFadeNum) {
            t->setAlpha(0);
            t->setVisible(false);
            done = true;
        }
    } else if (t->alpha() > nowTFadeNum) {
        t->setAlpha(1);
        t->setVisible(true);
        done = true;
    }
    if (!done) return;
    // Keep this tween alive through its own announcement: a listener may drop it.
    auto keep = weak_from_this().lock();
    FremoveEvent();
    dispatch("fadeComplete");
}

}  // namespace quorvel::com::effect
