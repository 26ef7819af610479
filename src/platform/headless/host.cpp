/*
 * Runs the app without a window: time moves only when tick() advances the virtual clock, and input
 * arrives through direct calls or a parsed script. parsePointerScript() turns text into steps, and
 * run() plays them through the same press, move, release and key methods a test can call. Those
 * pointer methods take stage units, while scripts use frame pixels, so run() converts first.
 */
#include "platform/headless/host.h"

#include <sstream>

#include "platform/main_queue.h"
#include "platform/scene_loader.h"

namespace platform::headless {

std::vector<PointerStep> parsePointerScript(const std::string& text) {
    std::string ignored;
    return parsePointerScript(text, ignored);
}

std::vector<PointerStep> parsePointerScript(const std::string& text, std::string& error) {
    std::vector<PointerStep> steps;
    error.clear();
    std::string norm = text;
    // Separators are only spaces, so "press 100,200;wait 30" reads as "press 100 200 wait 30".
    for (char& c : norm)
        if (c == ';' || c == ',' || c == '\n') c = ' ';
    std::istringstream in(norm);
    std::string word;
    while (in >> word) {
        PointerStep s;
        if (word == "press" || word == "move" || word == "release") {
            s.kind = word == "press" ? PointerStep::Press : word == "move" ? PointerStep::Move : PointerStep::Release;
            if (!(in >> s.x >> s.y)) {
                error = word + " wants X Y";
                break;
            }
        } else if (word == "wait") {
            s.kind = PointerStep::Wait;
            if (!(in >> s.ticks) || s.ticks < 0) {
                error = "wait wants a number of ticks";
                break;
            }
        } else if (word == "key") {
            s.kind = PointerStep::Key;
            std::string name;
            in >> name;
            s.code = key::fromName(name);
            if (!s.code) {
                error = "no key named \"" + name + "\"";
                break;
            }
        } else {
            // Reading goes on at the next word, so in "jump 5 wait 3" the 5 is unknown too; the
            // test keeps "jump" as the error.
            if (error.empty()) error = "unknown step \"" + word + "\"";
            continue;
        }
        steps.push_back(s);
    }
    return steps;
}

Host::Host(HostOptions o)
    : random_(o.seed),
      loader_(o.packageDir),
      package_(o.packageDir),
      services_({&app_, &random_, &timers_, &loader_, &sound_, &urls_, &package_, o.stores, &http_, &xml_}) {
    // The target size comes first, because the stage takes its visible area from the resulting
    // view.
    compositor_.setTarget(o.width, o.height);
    stage_.setShown(compositor_.view().visibleStage());
}

Host::~Host() = default;

// The clock moves first so that sounds and timers see the new time. Sound ends are posted before
// the queue is drained, so they are handled in this same tick, ahead of the scene.
void Host::tick() {
    clock_.advance(kTickMs);
    sound_.update();
    mainQueue().drain();
    timers_.runDue();
    stage_.tick();
}

void Host::runTicks(int n) {
    for (int i = 0; i < n && !app_.exitRequested(); ++i) tick();
}

// Time passes in whole ticks and may overshoot: at 30 ticks a second, 50 ms takes two ticks, about
// 66.7 ms. The small tolerance keeps rounding from adding an extra tick.
void Host::advanceMs(double ms) {
    const double end = clock_.nowMs() + ms;
    while (clock_.nowMs() + 1e-6 < end && !app_.exitRequested()) tick();
}

void Host::Control::setBrightness(double level) {
    AppControl::setBrightness(level);
    compositor_.setBrightness(level);
}

void Host::press(double x, double y) {
    // A press that wakes the picture never reaches the stage; the flag holds back its moves until
    // release() clears it.
    if (app_.wakeOnInput()) {
        swallowPress_ = true;
        return;
    }
    stage_.pointerDown({x, y});
}

void Host::move(double x, double y) {
    if (!swallowPress_) stage_.pointerMove({x, y});
}

void Host::release(double x, double y) {
    if (swallowPress_) {
        swallowPress_ = false;
        return;
    }
    stage_.pointerUp({x, y});
}

void Host::key(int code, bool repeat) {
    if (!app_.wakeOnInput(code)) app_.keyDown(code, repeat);
}

// With scale 2 and offset 10, stage x 5 becomes pixel 20, and fromPixels() gives (20 - 10) / 2 = 5
// again.
scene::Point Host::toPixels(scene::Point p) const {
    const auto& v = compositor_.view();
    return {p.x * v.scale + v.offsetX, p.y * v.scale + v.offsetY};
}

scene::Point Host::fromPixels(scene::Point p) const {
    const auto& v = compositor_.view();
    return {(p.x - v.offsetX) / v.scale, (p.y - v.offsetY) / v.scale};
}

std::pair<int, int> Host::pixelSize() const { return {compositor_.view().width, compositor_.view().height}; }

void Host::run(const std::vector<PointerStep>& script) {
    for (auto& s : script) {
        const scene::Point p = fromPixels({s.x, s.y});
        switch (s.kind) {
            case PointerStep::Press: press(p.x, p.y); break;
            case PointerStep::Move: move(p.x, p.y); break;
            case PointerStep::Release: release(p.x, p.y); break;
            case PointerStep::Wait: runTicks(s.ticks); break;
            case PointerStep::Key: key(s.code); break;
        }
    }
}

bool Host::screenshot(const std::string& path) {
    // A full render makes the image independent of what was drawn before.
    compositor_.renderFull(stage_.root());
    return compositor_.writePng(path);
}

}  // namespace platform::headless
