#include "platform/desktop/window_host.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "platform/desktop/desktop_identity.h"
#include "platform/desktop/x11_sight.h"
#include "platform/desktop/x11_wm.h"
#include "platform/main_queue.h"

namespace platform::desktop {

namespace {
constexpr double kFrameMs = 1000.0 / scene::Stage::kTicksPerSecond;
// Unseen with nothing timed to tick, the loop sleeps until a timer is due, work is posted (a
// media call arriving posts) or an event comes, and at most this long.
constexpr double kUnseenIdleMs = 2000;
constexpr double kPowerAskMs = 2000;  // how often the X server is asked whether the display is on

// SDL's key codes onto the platform's.
int keyCode(SDL_Keycode sym) {
    switch (sym) {
        case SDLK_SPACE: return key::kSpace;
        case SDLK_LEFT: return key::kLeft;
        case SDLK_RIGHT: return key::kRight;
        case SDLK_UP: return key::kUp;
        case SDLK_DOWN: return key::kDown;
        case SDLK_l: return key::kL;
        case SDLK_b: return key::kB;
        case SDLK_r: return key::kR;
        case SDLK_F11: return key::kF11;
        case SDLK_ESCAPE:
        case SDLK_AC_BACK: return key::kBack;
        default: return static_cast<int>(sym);
    }
}

// Keys the media controls own: they never wake a picture that is off.
bool mediaKey(SDL_Keycode sym) {
    switch (sym) {
        case SDLK_AUDIOPLAY:
        case SDLK_AUDIOSTOP:
        case SDLK_AUDIONEXT:
        case SDLK_AUDIOPREV:
        case SDLK_AUDIOMUTE:
        case SDLK_AUDIOREWIND:
        case SDLK_AUDIOFASTFORWARD:
        case SDLK_MEDIASELECT:
        case SDLK_VOLUMEUP:
        case SDLK_VOLUMEDOWN:
        case SDLK_MUTE: return true;
        default: return false;
    }
}
}  // namespace

// Full screen and keep-awake on the SDL window.
class WindowHost::Control : public AppControl {
public:
    explicit Control(WindowHost& h) : host_(h) {}
    void setFullScreen(bool on) override {
        // Where nothing can make it full screen, the window keeps its size (SDL would take it
        // for the display's and draw a frame of that size into it).
        if (!host_.canFullScreen_) return;
        // A window asked for on the command line stays a window at start-up.
        if (firstRequest_ && host_.options_.windowed) {
            firstRequest_ = false;
            return;
        }
        firstRequest_ = false;
        full_ = on;
        if (host_.window_) SDL_SetWindowFullscreen(host_.window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    }
    bool fullScreen() const override { return full_; }
    void setKeepAwake(bool on) override {
        host_.keepAwake_ = on;
        host_.applyKeepAwake();
    }
    void setBrightness(double level) override {
        AppControl::setBrightness(level);
        host_.setPicture(level);
    }

private:
    WindowHost& host_;
    bool firstRequest_ = true;
    bool full_ = false;
};

WindowHost::WindowHost(WindowOptions o)
    : options_(std::move(o)),
      timerClock_(clock_, options_.timerRate > 0 ? options_.timerRate : 1),
      app_(std::make_unique<Control>(*this)),
      random_(options_.seed ? options_.seed
                            : static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count())),
      loader_(options_.packageDir),
      sound_([this](const std::string& id) -> const std::vector<std::uint8_t>* {
          auto a = loader_.lastAsset();
          const asset::Sound* s = a ? a->sound(id) : nullptr;
          return s ? &s->bytes : nullptr;
      }),
      package_(options_.packageDir) {
    startMs_ = clock_.nowMs();
    // The stores are the caller's (installed before the host); keep them.
    services_ = std::make_unique<ServicesScope>(
        Services{app_.get(), &random_, &timers_, &loader_, &sound_, &urls_, &package_, &stores(), &http_, &xml_});
}

WindowHost::~WindowHost() {
    mainQueue().setWake(nullptr);
    services_.reset();
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

bool WindowHost::open() {
    static const char* kNoDisplay =
        "lullora: no display to open a window on (DISPLAY and WAYLAND_DISPLAY are not set);"
        " --screenshot FILE renders without one\n";
    auto unset = [](const char* name) {
        const char* v = SDL_getenv(name);
        return !v || !*v;
    };
    const bool asked = !unset("SDL_VIDEODRIVER");
    if (!asked && unset("DISPLAY") && unset("WAYLAND_DISPLAY")) {
        std::fprintf(stderr, "%s", kNoDisplay);
        return false;
    }
    nameTheApp();
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "lullora: no display to open a window on: %s\n", SDL_GetError());
        return false;
    }
    // A closed terminal ends the app as SIGTERM does (SDL turns that into a quit).
    std::signal(SIGHUP, [](int) { std::raise(SIGTERM); });
    // With no display SDL falls back to drivers that show nothing; unless one was asked for
    // by name, there is no window to open.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && !asked && (!std::strcmp(driver, "offscreen") || !std::strcmp(driver, "dummy"))) {
        std::fprintf(stderr, "%s", kNoDisplay);
        return false;
    }
    // A plain window surface, no GL, where the video driver has one (X11). Wayland has none:
    // there SDL backs the window surface with a texture of its own.
    if (!driver || std::strcmp(driver, "wayland") != 0) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0) {
        displayW_ = mode.w;
        displayH_ = mode.h;
    }
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    canFullScreen_ = canGoFullScreen();
    if (!options_.windowed && canFullScreen_) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (!options_.windowed && !canFullScreen_)  // the scene is laid out for the window as it is
        std::fprintf(stderr, "lullora: no window manager to make the window full screen: a %dx%d window\n",
                     options_.width, options_.height);
    window_ = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               options_.width, options_.height, flags);
    if (!window_) {
        std::fprintf(stderr, "lullora: could not open a window: %s\n", SDL_GetError());
        return false;
    }
    SDL_SetWindowMinimumSize(window_, 120, 200);
    // Work posted from other threads (a sound's end, an answer) wakes a sleeping loop.
    if (const Uint32 wake = SDL_RegisterEvents(1); wake != static_cast<Uint32>(-1))
        mainQueue().setWake([wake, pending = wakePending_] {
            if (pending->exchange(true)) return;
            SDL_Event e{};
            e.type = wake;
            SDL_PushEvent(&e);
        });
    sight_ = std::make_unique<X11Sight>(window_);
    setUnseen(kScreenSaver, sight_->screenSaverOn());
    resize();
    sound_.open();
    return true;
}

// The frame is opaque 32-bit ARGB in native order: a window surface of the same layout (with
// or without its alpha byte) takes its rows as they are ...
static bool sameLayout(const SDL_Surface* s) {
    return s->format->format == SDL_PIXELFORMAT_ARGB8888 || s->format->format == SDL_PIXELFORMAT_RGB888;
}

// ... and is drawn into directly: presenting then copies nothing.
static bool drawsInto(const SDL_Surface* s) { return s && !SDL_MUSTLOCK(s) && sameLayout(s); }

void WindowHost::resize() {
    SDL_Surface* s = SDL_GetWindowSurface(window_);
    if (!s) return;
    target_ = drawsInto(s) ? s->pixels : nullptr;
    if (target_) compositor_.setTarget(s->w, s->h, s->pixels, s->pitch);
    else compositor_.setTarget(s->w, s->h);
    stage_.setShown(compositor_.view().visibleStage());
    needFull_ = true;
}

scene::Point WindowHost::toStage(int px, int py) const {
    // Window points may differ from surface pixels on high-density screens.
    int ww = 1, wh = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    const auto& v = compositor_.view();
    const double sx = double(v.width) / std::max(1, ww), sy = double(v.height) / std::max(1, wh);
    return {(px * sx - v.offsetX) / v.scale, (py * sy - v.offsetY) / v.scale};
}

scene::Point WindowHost::stageToWindow(scene::Point p) const {
    int ww = 1, wh = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    const auto& v = compositor_.view();
    const double sx = double(std::max(1, ww)) / std::max(1, v.width), sy = double(std::max(1, wh)) / std::max(1, v.height);
    return {(p.x * v.scale + v.offsetX) * sx, (p.y * v.scale + v.offsetY) * sy};
}

std::pair<int, int> WindowHost::windowSize() const {
    int ww = 0, wh = 0;
    if (window_) SDL_GetWindowSize(window_, &ww, &wh);
    return {ww, wh};
}

namespace {

// Window events after which what was presented may be gone.
bool changesPixels(Uint8 event) {
    switch (event) {
        case SDL_WINDOWEVENT_ENTER:
        case SDL_WINDOWEVENT_LEAVE:
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_TAKE_FOCUS:
        case SDL_WINDOWEVENT_HIT_TEST:
            return false;
        default:
            return true;
    }
}

}  // namespace

void WindowHost::handleEvents(double waitMs) {
    SDL_Event e;
    // Whole milliseconds, rounded up: a wait cut short of the next frame would be followed
    // by waits of 0 ms, a busy loop until the frame is due.
    bool got = SDL_WaitEventTimeout(&e, static_cast<int>(std::ceil(std::max(0.0, waitMs)))) != 0;
    while (got) {
        switch (e.type) {
            case SDL_QUIT: quit_ = true; break;
            case SDL_WINDOWEVENT:
                // The window system may drop what was presented while the window was being
                // mapped, moved or resized: present the whole frame (as drawn, not drawn
                // again) for a little while. The pointer and the focus change no pixel.
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) resize();
                if (changesPixels(e.window.event)) fullFrames_ = std::max(fullFrames_, 15);
                updateShown();
                if (dark_) blacken();  // what the window system kept may be gone
                break;
            case SDL_MOUSEBUTTONDOWN:
                // A press on a picture that is off only wakes it; its release goes with it.
                if (app_->wakeOnInput()) swallowPress_ = true;
                else if (e.button.button == SDL_BUTTON_LEFT) stage_.pointerDown(toStage(e.button.x, e.button.y));
                break;
            case SDL_MOUSEBUTTONUP:
                if (swallowPress_) swallowPress_ = false;
                else if (e.button.button == SDL_BUTTON_LEFT) stage_.pointerUp(toStage(e.button.x, e.button.y));
                break;
            case SDL_MOUSEMOTION:
                if (!swallowPress_) stage_.pointerMove(toStage(e.motion.x, e.motion.y));
                break;
            case SDL_KEYDOWN:
                if (mediaKey(e.key.keysym.sym) || !app_->wakeOnInput(keyCode(e.key.keysym.sym)))
                    app_->keyDown(keyCode(e.key.keysym.sym), e.key.repeat != 0);
                break;
            case SDL_SYSWMEVENT:
                if (auto c = sight_ ? sight_->change(e) : std::nullopt)
                    setUnseen(c->reason == X11Sight::Reason::covered ? kCovered : kScreenSaver, c->on);
                break;
            default:
                if (e.type >= SDL_USEREVENT) wakePending_->store(false);  // work was posted
                break;  // touch arrives as mouse events too
        }
        got = SDL_PollEvent(&e) != 0;
    }
}

// "hidden, covered" for the stats lines.
static std::string unseenNames(unsigned reasons) {
    static const std::pair<unsigned, const char*> kNames[] = {{WindowHost::kHidden, "hidden"},
                                                               {WindowHost::kCovered, "covered"},
                                                               {WindowHost::kScreenSaver, "screen saver"},
                                                               {WindowHost::kDisplayOff, "display off"},
                                                               {WindowHost::kPictureOff, "picture off"}};
    std::string s;
    for (auto [bit, name] : kNames)
        if (reasons & bit) s += (s.empty() ? "" : ", ") + std::string(name);
    return s;
}

void WindowHost::updateShown() {
    const Uint32 f = SDL_GetWindowFlags(window_);
    setUnseen(kHidden, !(f & SDL_WINDOW_SHOWN) || (f & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)));
}

void WindowHost::setUnseen(unsigned reasons, bool on) {
    const unsigned before = unseen_;
    unseen_ = on ? unseen_ | reasons : unseen_ & ~reasons;
    if ((before == 0) == (unseen_ == 0)) return;
    if (unseen_ == 0) needFull_ = true;  // what was drawn before is gone: a whole frame
    if (options_.stats) {
        std::printf("lullora: window %s after %ld frames presented (%s)\n", unseen_ ? "unseen" : "seen", stats_.presented,
                    unseenNames(unseen_ ? unseen_ : before).c_str());
        std::fflush(stdout);
    }
}

void WindowHost::setPicture(double level) {
    const bool dark = level <= 0;
    if (!dark) compositor_.setBrightness(level);
    if (options_.stats) {
        std::printf("lullora: brightness %ld %%%s\n", std::lround(level * 100), dark ? " (off: the screen may blank)" : "");
        std::fflush(stdout);
    }
    if (dark == dark_) return;
    dark_ = dark;
    setUnseen(kPictureOff, dark_);
    if (!window_) return;
    if (dark_) blacken();
    applyKeepAwake();
}

void WindowHost::blacken() {
    SDL_Surface* s = SDL_GetWindowSurface(window_);
    if (!s) return;
    SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 0, 0, 0));
    SDL_UpdateWindowSurface(window_);
}

void WindowHost::applyKeepAwake() {
    // While the picture is off the display may blank and power down.
    const bool on = keepAwake_ && !dark_;
    if (on == !SDL_IsScreenSaverEnabled()) return;
    if (on) SDL_DisableScreenSaver();
    else SDL_EnableScreenSaver();
    if (options_.stats) {
        std::printf("lullora: keep-awake %s\n", on ? "on" : "off");
        std::fflush(stdout);
    }
}

// The server sends no event when it powers the display down: it is asked now and then.
void WindowHost::askDisplayPower() {
    const double now = clock_.nowMs();
    if (!sight_ || !sight_->knowsDisplayPower() || now < nextPowerAskMs_) return;
    nextPowerAskMs_ = now + kPowerAskMs;
    setUnseen(kDisplayOff, sight_->displayOff());
}

void WindowHost::frame() {
    const bool held = options_.holdAfterTicks >= 0 && stats_.frames >= options_.holdAfterTicks;
    if (!held) {
        mainQueue().drain();
        timers_.runDue();
        if (seen()) stage_.tick();
        else if (scene::Element::anyTimedTick()) stage_.tick(false);  // what only draws stands still
        ++stats_.frames;
        if (options_.stats && stats_.frames == options_.holdAfterTicks) {
            std::printf("lullora: held at tick %ld\n", stats_.frames);
            std::fflush(stdout);
        }
    }
    if (loopWork_) loopWork_();
    askDisplayPower();
    // While the window is not seen the scene, timers and sound go on; nothing is drawn.
    if (!seen()) return;
    render::DamageList d = needFull_ ? compositor_.renderFull(stage_.root()) : compositor_.render(stage_.root());
    needFull_ = false;
    if (fullFrames_ > 0) {
        --fullFrames_;
        const render::Image img = compositor_.image();
        d = {{0, 0, img.width, img.height}};
    }
    if (!d.empty()) present(d);
}

void WindowHost::present(const render::DamageList& damage) {
    SDL_Surface* s = SDL_GetWindowSurface(window_);
    if (!s) return;
    if (target_ != (drawsInto(s) ? s->pixels : nullptr)) {  // the surface was made anew: draw it whole
        resize();
        return;
    }
    render::Image img = compositor_.image();
    std::vector<SDL_Rect> rects;
    const bool same = sameLayout(s);
    const bool direct = target_ != nullptr;
    SDL_LockSurface(s);
    for (const auto& r0 : damage) {
        render::PixelRect r = r0.intersected({0, 0, std::min(img.width, s->w), std::min(img.height, s->h)});
        if (r.empty()) continue;
        if (direct) {
            rects.push_back({r.x, r.y, r.w, r.h});
            continue;
        }
        const auto* src = reinterpret_cast<const std::uint8_t*>(img.pixels) + static_cast<long>(r.y) * img.stride + r.x * 4;
        auto* dst = static_cast<std::uint8_t*>(s->pixels) + static_cast<long>(r.y) * s->pitch + r.x * s->format->BytesPerPixel;
        if (same) {
            for (int y = 0; y < r.h; ++y)
                std::memcpy(dst + static_cast<long>(y) * s->pitch, src + static_cast<long>(y) * img.stride,
                            static_cast<size_t>(r.w) * 4);
        } else {
            SDL_ConvertPixels(r.w, r.h, SDL_PIXELFORMAT_ARGB8888, src, img.stride, s->format->format, dst, s->pitch);
        }
        rects.push_back({r.x, r.y, r.w, r.h});
    }
    SDL_UnlockSurface(s);
    if (!rects.empty()) {
        SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size()));
        ++stats_.presented;
        if (stats_.firstPresentMs < 0) {
            stats_.firstPresentMs = clock_.nowMs() - startMs_;
            if (options_.stats) {
                std::printf("lullora: first frame presented %.1f ms after start\n", stats_.firstPresentMs);
                std::fflush(stdout);
            }
        }
    }
}

void WindowHost::leave() {
    if (window_) SDL_HideWindow(window_);
    sound_.silence();
}

// When the loop must run next: the next frame while it is seen or something timed ticks;
// otherwise the next timer, a look at the display's power, or the idle limit.
double WindowHost::wakeAt(double nextFrame) const {
    if (seen() || scene::Element::anyTimedTick()) return nextFrame;
    const double now = clock_.nowMs();
    double at = now + kUnseenIdleMs;
    const double rate = options_.timerRate > 0 ? options_.timerRate : 1;
    at = std::min(at, now + (timers_.nextDueMs() - timerClock_.nowMs()) / rate);
    if (sight_ && sight_->knowsDisplayPower()) at = std::min(at, nextPowerAskMs_);
    return at;
}

int WindowHost::run() {
    double next = clock_.nowMs();
    while (!quit_ && !app_->exitRequested()) {
        const double wake = wakeAt(next);
        handleEvents(wake - clock_.nowMs());
        if (quit_ || app_->exitRequested()) break;
        const double now = clock_.nowMs();
        if (seen() || scene::Element::anyTimedTick()) {
            if (now + 0.5 < next) continue;
            frame();
            next += kFrameMs;
            if (now - next > 100) next = now + kFrameMs;  // fell behind: do not run a burst
        } else {
            // Nothing ticks: what woke the loop (a timer, posted work, an event) is served.
            if (now + 0.5 < wake && mainQueue().empty()) continue;
            frame();
            next = now + kFrameMs;
        }
    }
    if (options_.stats) std::printf("lullora: %ld frames, %ld presented\n", stats_.frames, stats_.presented);
    return 0;
}

}  // namespace platform::desktop
