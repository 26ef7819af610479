// The app started headless on the shipped scene: what a person sees after a second
// (draw list and pixels), on a phone and on a tablet shape.
#include <gtest/gtest.h>

#include "SolutionMain.h"
#include "platform/headless/host.h"
#include "quorvel/control/stageContentControl.h"
#include "support/golden.h"

namespace {

struct Shot {
    const char* name;
    int w, h;
};

class StarterScene : public ::testing::TestWithParam<Shot> {};

TEST_P(StarterScene, FrameAfterOneSecondMatchesTheGolden) {
    const Shot s = GetParam();
    SolutionMain::FsetSettings("rerede");
    platform::headless::Host host({LULLORA_TEST_PACKAGE, s.w, s.h, 1, nullptr});
    struct Shutdown {
        ~Shutdown() { SolutionMain::Fshutdown(); }  // before the platform goes
    } shutdown;
    SolutionMain::FsolutionMain({"Linux", s.w, s.h, "en"}, host.stage());
    host.runTicks(30);
    ASSERT_GT(host.stage().root().numChildren(), 0);
    ASSERT_NE(SolutionMain::stageContentObj->mainContentObj->content->child("moon_mc"), nullptr)
        << "the scene did not load";

    auto& c = host.compositor();
    c.renderFull(host.stage().root());
    const std::string base = std::string(LULLORA_GOLDEN_DIR) + "/" + s.name;
    auto text = render::golden::compareText(c.dump(host.stage().root()), base + ".txt", 0.05);
    EXPECT_TRUE(text.ok) << text.message;
    auto png = render::golden::comparePng(c.image(), base + ".png");
    EXPECT_TRUE(png.ok) << png.message;
}

INSTANTIATE_TEST_SUITE_P(Shapes, StarterScene,
                         ::testing::Values(Shot{"phone_540x960", 540, 960}, Shot{"tablet_768x1024", 768, 1024}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
