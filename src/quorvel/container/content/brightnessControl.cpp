/*
 * Keeps a brightness level and a fade share and sends their product to the window through apply()
 * when either changes. Set-up reads the stored level, lets a given one override it, then hooks key
 * B and the wake handler. Steps and wakes go through setLevel, which stores the result; the fade
 * is not stored, so a wind-down leaves the saved level alone.
 */
#include "quorvel/container/content/brightnessControl.h"

#include <algorithm>
#include <cmath>

#include "SolutionMain.h"
#include "platform/app_control.h"
#include "platform/store.h"
#include "quorvel/container/content/storeKeys.h"

namespace quorvel::container::content {

int brightnessControl::brightnessGiven = -1;

bool brightnessControl::isLevel(int percent) {
    return std::find(std::begin(kLevels), std::end(kLevels), percent) != std::end(kLevels);
}

// An instance that was not set up registered nothing, so it must not clear the wake handler here.
brightnessControl::~brightnessControl() {
    if (!listening_) return;
    platform::app().removeKeyDown(this);
    platform::app().onWake(nullptr);
}

void brightnessControl::FbrightnessControl() {
    platform::LocalStore& store = platform::stores().open(SolutionMain::cookieName);
    if (auto v = platform::readAs<double>(store, storeKeys::brightnessLit); v && isLevel(static_cast<int>(*v)) && *v > 0)
        litLevel = static_cast<int>(*v);
    if (auto v = platform::readAs<double>(store, storeKeys::brightness); v && isLevel(static_cast<int>(*v)))
        level = static_cast<int>(*v);
    if (isLevel(brightnessGiven)) level = brightnessGiven;
    // The stored lit level counts only while the picture is off: a stored level of 0 with a lit
    // level of 25 wakes to 25.
    if (level > 0) litLevel = level;
    if (isLevel(brightnessGiven)) storeLevel();
    auto& app = platform::app();
    app.onKeyDown(this, [this](int code) {
        if (code == platform::key::kB) Fstep();
    });
    app.onWake([this](int code) { Fwake(code); });
    listening_ = true;
    apply();
}

void brightnessControl::Fstep() {
    const auto* at = std::find(std::begin(kLevels), std::end(kLevels), level);
    const auto* next = at == std::end(kLevels) || at + 1 == std::end(kLevels) ? std::begin(kLevels) : at + 1;
    setLevel(*next);
}

void brightnessControl::Fwake(int code) {
    if (level != 0) return;
    if (code == platform::key::kB) Fstep();
    else setLevel(litLevel);
}

// A share of 0.51 gives ceil(8.16) / 16 = 0.5625, and 0.55 gives the same, so the second call
// returns early. The 1e-9 keeps a tiny rounding excess from adding a step.
void brightnessControl::FsetFade(double share) {
    // Whole steps, rounded up: the picture is off only when the share is.
    const double stepped = std::ceil(std::clamp(share, 0.0, 1.0) * kFadeSteps - 1e-9) / kFadeSteps;
    if (stepped == fade) return;
    fade = stepped;
    apply();
}

void brightnessControl::setLevel(int percent) {
    level = percent;
    if (percent > 0) litLevel = percent;
    storeLevel();
    apply();
}

void brightnessControl::storeLevel() {
    platform::LocalStore& store = platform::stores().open(SolutionMain::cookieName);
    store.write(storeKeys::brightness, static_cast<double>(level));
    store.write(storeKeys::brightnessLit, static_cast<double>(litLevel));
    store.flush();
}

void brightnessControl::apply() { platform::app().setBrightness(picture()); }

}  // namespace quorvel::container::content
