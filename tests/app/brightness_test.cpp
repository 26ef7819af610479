// The picture's brightness on the shipped scene, headless: key B steps through the levels,
// each is kept in the SQLite stores across a restart, a dimmed frame is the same frame
// darker, and a picture that is off only wakes on the first press or key.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <unistd.h>

#include "SolutionMain.h"
#include "app/player_commands.h"
#include "app/player_keys.h"
#include "platform/headless/host.h"
#include "platform/sqlite_store.h"
#include "quorvel/container/content/brightnessControl.h"
#include "quorvel/container/content/mainContent.h"
#include "quorvel/container/content/playMusicEffectSnd.h"
#include "quorvel/container/content/storeKeys.h"
#include "quorvel/control/stageContentControl.h"
#include "support/press_point.h"

namespace {

using namespace quorvel::container::content;
using platform::headless::Host;
namespace key = platform::key;

// The frame's mean luminance (Rec. 709 weights), 0 to 255.
double meanLuminance(const render::Image& im) {
    double sum = 0;
    for (int y = 0; y < im.height; ++y)
        for (int x = 0; x < im.width; ++x) {
            const std::uint32_t p = im.at(x, y);
            sum += 0.2126 * ((p >> 16) & 0xff) + 0.7152 * ((p >> 8) & 0xff) + 0.0722 * (p & 0xff);
        }
    return sum / (double(im.width) * im.height);
}

struct Brightness : ::testing::Test {
    std::filesystem::path dir;
    std::unique_ptr<platform::SqliteStoreProvider> stores;
    std::unique_ptr<Host> host;
    std::unique_ptr<app::PlayerKeys> keys;

    void SetUp() override {
        char tmpl[] = "/tmp/lullora-brightness-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override {
        stop();
        brightnessControl::brightnessGiven = -1;
        std::filesystem::remove_all(dir);
    }
    void stop() {
        keys.reset();
        SolutionMain::Fshutdown();
        host.reset();
        stores.reset();
    }
    // A fresh process, as far as the app can tell: new stores on the same file, a new host.
    void start(int given = -1) {
        stop();
        brightnessControl::brightnessGiven = given;
        stores = std::make_unique<platform::SqliteStoreProvider>(dir / "stores.db");
        host = std::make_unique<Host>(platform::headless::HostOptions{LULLORA_TEST_PACKAGE, 270, 480, 1, stores.get()});
        SolutionMain::FsetSettings("rerede");
        SolutionMain::FsolutionMain({"Linux", 1080, 1920, "en"}, host->stage());
        keys = std::make_unique<app::PlayerKeys>();
        host->runTicks(2);
        ASSERT_TRUE(app::player::state().ready);
    }
    brightnessControl& control() { return *SolutionMain::stageContentObj->mainContentObj->brightnessControlObj; }
    playMusicEffectSnd& player() { return *app::player::get(); }
    scene::Clip& root() { return *SolutionMain::stageContentObj->mainContentObj->content; }
    double picture() { return host->app().brightness(); }
    void goOff() {
        for (int i = 0; i < 4 && control().level != 0; ++i) host->key(key::kB);
        ASSERT_TRUE(host->app().pictureOff());
    }
    render::Image frame() {
        host->compositor().render(host->stage().root());
        return host->compositor().image();
    }
    void tap(const std::string& path) {
        scene::Element* e = root().find(path);
        ASSERT_NE(e, nullptr) << path;
        bool found = false;
        const scene::Point p = support::pressPoint(host->stage(), *e, &found);
        ASSERT_TRUE(found) << path;
        host->press(p.x, p.y);
        host->release(p.x, p.y);
    }
};

TEST_F(Brightness, KeyBStepsThroughTheLevelsAndEachOutlivesARestart) {
    start();
    EXPECT_EQ(control().level, 100);  // the art as drawn when nothing is stored
    EXPECT_EQ(picture(), 1);
    for (int want : {50, 25, 0, 100, 50}) {
        host->key(key::kB);
        EXPECT_EQ(control().level, want);
        EXPECT_DOUBLE_EQ(picture(), want / 100.0);
        start();  // the next run shows what the last one left
        EXPECT_EQ(control().level, want);
        EXPECT_DOUBLE_EQ(picture(), want / 100.0);
    }
}

TEST_F(Brightness, AGivenLevelIsShownAndStoredOverTheStoredOne) {
    start();
    host->key(key::kB);  // 50 stored
    start(25);
    EXPECT_EQ(control().level, 25);
    start();
    EXPECT_EQ(control().level, 25);
    auto v = platform::readAs<double>(stores->open(SolutionMain::cookieName), storeKeys::brightness);
    EXPECT_EQ(v, 25.0);
}

TEST_F(Brightness, ADimmedFrameIsTheSameFrameDarkerWithItsHues) {
    start();
    // A running night: layers formed at full brightness (a backdrop would spare nothing over
    // its opaque sky; the backdrop's dimming has a test of its own).
    auto settle = [&] {
        for (int i = 0; i < 60; ++i) {
            host->tick();
            frame();
        }
    };
    settle();
    const render::CompositorStats lit = host->compositor().stats();
    ASSERT_GT(lit.layers, 0);
    // The same frame at each level: nothing ticks in between, only what is drawn changes.
    std::vector<std::uint32_t> litPixels;
    render::Image im = frame();
    for (int y = 0; y < im.height; ++y)
        for (int x = 0; x < im.width; ++x) litPixels.push_back(im.at(x, y));
    const double litMean = meanLuminance(im);
    ASSERT_GT(litMean, 40);
    for (int level : {50, 25}) {
        host->key(key::kB);
        ASSERT_EQ(control().level, level);
        im = frame();
        const double f = level / 100.0;
        // Each channel is the lit one scaled: no grey veil, hues kept, nothing left bright.
        int worst = 0;
        for (int y = 0; y < im.height; ++y)
            for (int x = 0; x < im.width; ++x) {
                const std::uint32_t a = litPixels[static_cast<size_t>(y * im.width + x)], b = im.at(x, y);
                for (int shift : {16, 8, 0}) {
                    const int want = static_cast<int>(std::lround(((a >> shift) & 0xff) * f));
                    worst = std::max(worst, std::abs(static_cast<int>((b >> shift) & 0xff) - want));
                }
            }
        EXPECT_LE(worst, 3) << "at " << level << " %";
        const double mean = meanLuminance(im);
        EXPECT_NEAR(mean / litMean, f, 0.02) << "at " << level << " %";
        if (level == 25) {
            EXPECT_LE(mean, 0.3 * litMean);
        }
    }
    // Dimmed, the night settles into layers as it does lit.
    settle();
    EXPECT_GT(host->compositor().stats().layers, 0);
    host->key(key::kB);  // off
    EXPECT_LE(meanLuminance(frame()), 2);
}

TEST_F(Brightness, FromOffTheFirstPressOrKeyOnlyWakesThePicture) {
    start(25);
    struct Case {
        const char* what;
        std::function<void()> input;
        int wakesTo;
    };
    const bool playing = player().musicPlaying;
    const Case cases[] = {
        {"a tap on the fire", [&] { tap("ground_mc/fire_mc"); }, 25},
        {"space", [&] { host->key(key::kSpace); }, 25},
        {"the next-track key", [&] { host->key(key::kRight); }, 25},
        {"key B steps on", [&] { host->key(key::kB); }, 100},
    };
    const int track = app::player::state().track;
    for (const Case& c : cases) {
        goOff();
        c.input();
        EXPECT_EQ(control().level, c.wakesTo) << c.what;
        EXPECT_FALSE(host->app().pictureOff()) << c.what;
        EXPECT_FALSE(player().effect("fire").State) << c.what << " switched the fire on";
        EXPECT_EQ(player().musicPlaying, playing) << c.what << " played or stopped the music";
        EXPECT_EQ(app::player::state().track, track) << c.what << " changed the track";
        host->runTicks(31);  // past the fire's re-arm time
    }
    // Lit, a tap acts again.
    tap("ground_mc/fire_mc");
    EXPECT_TRUE(player().effect("fire").State);
}

TEST_F(Brightness, WhileOffTheMusicAndTheMediaControlsGoOn) {
    start(0);
    const double at = app::player::state().positionMs;
    host->runTicks(90);
    EXPECT_GT(app::player::state().positionMs, at + 2000);  // the track plays on
    const int track = app::player::state().track;
    app::player::next();  // as the media controls ask: it acts (after its fade), and wakes nothing
    host->runTicks(10);
    EXPECT_NE(app::player::state().track, track);
    EXPECT_TRUE(host->app().pictureOff());
    EXPECT_EQ(control().level, 0);
}

}  // namespace
