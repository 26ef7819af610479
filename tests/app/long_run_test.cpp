// A long accelerated run of the whole app on the shipped scene: tracks follow one another
// and the scene's clips keep living and dying, but nothing piles up.
#include <gtest/gtest.h>

#include "SolutionMain.h"
#include "platform/headless/host.h"
#include "quorvel/container/content/playMusicEffectSnd.h"
#include "quorvel/control/stageContentControl.h"
#include "scene/clip.h"

namespace {

long subtreeSize(const scene::Element* e) {
    if (!e) return 0;
    long n = 1;
    for (auto& c : e->children()) n += subtreeSize(c.get());
    return n;
}

// Elements alive outside the snow layer: the snowfall's own count rises and falls with the flakes.
long elementsBesideSnow() {
    auto& root = *SolutionMain::stageContentObj->mainContentObj->content;
    return scene::Element::liveCount() - (subtreeSize(root.child("snow_stage_mc")) - 1);
}

TEST(LongRun, ElementsTimersAndChannelsStayBoundedOverAnHour) {
    platform::MemoryStoreProvider stores;
    platform::headless::Host host({LULLORA_TEST_PACKAGE, 48, 85, 11, &stores});
    struct Shutdown {
        ~Shutdown() { SolutionMain::Fshutdown(); }
    } shutdown;
    SolutionMain::FsetSettings("rerede");
    SolutionMain::FsolutionMain({"Linux", 1080, 1920, "en"}, host.stage());
    host.advanceMs(60 * 1000);
    const long elements = elementsBesideSnow();
    const int timers = host.timers().activeCount();
    auto& player = *SolutionMain::stageContentObj->mainContentObj->playMusicEffectSndObj;
    const int firstPos = player.nowTracNum;
    host.advanceMs(59 * 60 * 1000);  // many track ends
    EXPECT_NE(player.nowTracNum, firstPos);
    EXPECT_LE(elementsBesideSnow(), elements + elements / 10);  // stars and Santa come and go
    EXPECT_EQ(host.timers().activeCount(), timers);
    EXPECT_EQ(host.sound().playingCount(), 1);
}

}  // namespace
