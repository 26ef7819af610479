#pragma once
// The desktop platform: an SDL2 window showing the compositor's image, mouse and touch
// as one pointer, the keyboard, keep-awake, and the main loop at 30 ticks a second
// that sleeps between frames and presents only the damaged rectangles.
#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "platform/app_control.h"
#include "platform/clock.h"
#include "platform/common/package_files.h"
#include "platform/common/package_scene_loader.h"
#include "platform/common/curl_http.h"
#include "platform/common/expat_xml.h"
#include "platform/common/services_scope.h"
#include "platform/desktop/mixer_sound.h"
#include "platform/desktop/url_opener.h"
#include "platform/random.h"
#include "platform/timer.h"
#include "render/compositor.h"
#include "scene/stage.h"

struct SDL_Window;

namespace platform::desktop {

class X11Sight;

struct WindowOptions {
    std::string packageDir;
    bool windowed = false;
    int width = 540, height = 960;
    std::string title = "Lullora";
    unsigned long seed = 0;    // 0: from the clock
    int holdAfterTicks = -1;   // the scene stops after this many ticks (comparisons); -1 never
    bool stats = false;        // print figures on standard output
    double timerRate = 1;      // timers run this many times as fast (window tests)
};

class WindowHost {
public:
    explicit WindowHost(WindowOptions options);
    ~WindowHost();
    WindowHost(const WindowHost&) = delete;
    WindowHost& operator=(const WindowHost&) = delete;

    // Opens the window; false (with a diagnostic line) when there is no display.
    bool open();
    // The display's resolution in pixels (0 x 0 before open()).
    int displayWidth() const { return displayW_; }
    int displayHeight() const { return displayH_; }

    scene::Stage& stage() { return stage_; }
    // A stage point in window coordinates (what a mouse click there would be).
    scene::Point stageToWindow(scene::Point p) const;
    // The window's size in window points.
    std::pair<int, int> windowSize() const;
    // Whether the window can be made full screen (not on an X server without a window manager).
    bool canFullScreen() const { return canFullScreen_; }
    // Runs until the app exits or the window is closed. Returns the process status.
    int run();
    // Hides the window and silences the sound at once, for a process about to end.
    void leave();

    // Work done once a frame on the main loop, after the tick (the media session's calls).
    void setLoopWork(std::function<void()> fn) { loopWork_ = std::move(fn); }

    // Why nothing of the window can be seen now; none: it is seen. While any holds nothing is
    // drawn or presented (sound and timers go on), and the first frame after is whole.
    enum Unseen : unsigned {
        kHidden = 1u << 0,       // not shown, unmapped or minimised
        kCovered = 1u << 1,      // wholly under other windows
        kScreenSaver = 1u << 2,  // the X screen saver is on
        kDisplayOff = 1u << 3,   // the display is powered off
        kPictureOff = 1u << 4,   // the picture's brightness is off
    };
    void setUnseen(unsigned reasons, bool on);
    unsigned unseenReasons() const { return unseen_; }
    bool seen() const { return unseen_ == 0; }

    struct Stats {
        long frames = 0, presented = 0;
        double firstPresentMs = -1;  // from construction to the first presented frame
    };
    const Stats& stats() const { return stats_; }

private:
    class Control;
    void handleEvents(double waitMs);
    void frame();
    void present(const render::DamageList& damage);
    void resize();
    void updateShown();
    // The picture's brightness (0: off, the window black and nothing drawn).
    void setPicture(double level);
    void blacken();
    void applyKeepAwake();
    void askDisplayPower();
    double wakeAt(double nextFrame) const;
    scene::Point toStage(int px, int py) const;

    WindowOptions options_;
    SDL_Window* window_ = nullptr;
    int displayW_ = 0, displayH_ = 0;
    scene::Stage stage_;
    SystemClock clock_;
    ScaledClock timerClock_;
    TimerService timers_{timerClock_};
    std::unique_ptr<Control> app_;
    Random random_;
    PackageSceneLoader loader_;
    render::Compositor compositor_;
    void* target_ = nullptr;  // the window surface's pixels the compositor draws into, if it does
    MixerSound sound_;
    DesktopUrlOpener urls_;
    DirectoryPackage package_;
    CurlHttp http_;
    ExpatXmlReader xml_;
    std::unique_ptr<ServicesScope> services_;
    double startMs_;
    bool quit_ = false;
    bool canFullScreen_ = true;
    bool needFull_ = true;
    bool dark_ = false;          // the picture is off: as good as unseen
    bool keepAwake_ = false;     // asked for by the app (held back while the picture is off)
    bool swallowPress_ = false;  // a press that woke the picture: its moves and release go too
    unsigned unseen_ = 0;  // Unseen reasons
    std::unique_ptr<X11Sight> sight_;
    double nextPowerAskMs_ = 0;
    std::shared_ptr<std::atomic<bool>> wakePending_ = std::make_shared<std::atomic<bool>>(false);
    std::function<void()> loopWork_;
    int fullFrames_ = 15;  // frames still presented whole, as drawn (after start and window changes)
    Stats stats_;
};

}  // namespace platform::desktop
