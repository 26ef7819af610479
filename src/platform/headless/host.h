#pragma once
// The headless platform: the app's main loop on a virtual clock, scripted pointer input,
// a seeded random source, device facts given by the caller, frames written to PNG.
// A test advances time by ticks or milliseconds; every run gives the same result.
#include <memory>
#include <string>
#include <vector>

#include "platform/app_control.h"
#include "platform/clock.h"
#include "platform/common/curl_http.h"
#include "platform/common/expat_xml.h"
#include "platform/common/package_files.h"
#include "platform/common/package_scene_loader.h"
#include "platform/common/services_scope.h"
#include "platform/headless/recorded_sound.h"
#include "platform/random.h"
#include "platform/store.h"
#include "platform/timer.h"
#include "render/compositor.h"
#include "scene/stage.h"

namespace platform::headless {

struct HostOptions {
    std::string packageDir;      // where the compiled scene and music are
    int width = 480, height = 853;  // pixels of the frames written
    std::uint64_t seed = 1;
    StoreProvider* stores = nullptr;  // nullptr: memory-only stores
};

// One step of a pointer script; Host::run takes its points in pixels of the frames written.
struct PointerStep {
    enum Kind { Press, Move, Release, Wait, Key } kind = Wait;
    double x = 0, y = 0;
    int ticks = 0;  // Wait
    int code = 0;   // Key: a platform key code
};
// "press 100 200; move 120 200; release 120 200; wait 30; key space" -> steps. Unknown words
// are skipped.
std::vector<PointerStep> parsePointerScript(const std::string& text);
// The same, with the first word it cannot read in `error` (empty when all was read).
std::vector<PointerStep> parsePointerScript(const std::string& text, std::string& error);

class Host {
public:
    explicit Host(HostOptions options = {});
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    scene::Stage& stage() { return stage_; }
    VirtualClock& clock() { return clock_; }
    TimerService& timers() { return timers_; }
    AppControl& app() { return app_; }
    Random& random() { return random_; }
    PackageSceneLoader& loader() { return loader_; }
    render::Compositor& compositor() { return compositor_; }
    RecordedSound& sound() { return sound_; }
    RecordingUrlOpener& urls() { return urls_; }
    DirectoryPackage& package() { return package_; }
    // The real HTTP client (tests give it a local server's CA and short limits).
    CurlHttp& http() { return http_; }

    // One frame: work posted to the main loop, due timers, then one tick of the scene.
    void tick();
    void runTicks(int n);
    // Ticks until `ms` of virtual time have passed.
    void advanceMs(double ms);

    void press(double x, double y);
    void move(double x, double y);
    void release(double x, double y);
    // A key press, delivered as the window delivers it.
    void key(int code, bool repeat = false);
    // Runs a script whose points are pixels of the frames written (as a window's points are).
    void run(const std::vector<PointerStep>& script);
    // Stage units <-> pixels of the frames written.
    scene::Point toPixels(scene::Point stagePoint) const;
    scene::Point fromPixels(scene::Point pixel) const;
    std::pair<int, int> pixelSize() const;

    // Renders the present frame and writes it.
    bool screenshot(const std::string& path);

    static constexpr double kTickMs = 1000.0 / scene::Stage::kTicksPerSecond;

private:
    // The picture's brightness goes to the compositor (off draws black).
    class Control : public AppControl {
    public:
        explicit Control(render::Compositor& c) : compositor_(c) {}
        void setBrightness(double level) override;

    private:
        render::Compositor& compositor_;
    };

    scene::Stage stage_;
    VirtualClock clock_;
    TimerService timers_{clock_};
    render::Compositor compositor_;
    Control app_{compositor_};
    Random random_;
    PackageSceneLoader loader_;
    RecordedSound sound_{clock_};
    RecordingUrlOpener urls_;
    DirectoryPackage package_;
    CurlHttp http_;
    ExpatXmlReader xml_;
    bool swallowPress_ = false;  // a press that woke the picture: its moves and release go too
    ServicesScope services_;  // last: installed once everything above exists
};

}  // namespace platform::headless
