/*
 * Fits the 480 by 853.33 stage into targets of several shapes and checks the resulting scale,
 * visible stage edges and centring, then does the same basic check for a target with no area. Each
 * case builds its own view, so no state passes between them.
 */
#include <gtest/gtest.h>

#include "render/stage_view.h"

namespace {

TEST(StageView, FitsTheStageCentredAndShowsMoreOnTheLongSide) {
    struct Case {
        int w, h;
        double scale, left, top, right, bottom;  // visible stage edges
    } cases[] = {
        {480, 853, 853 / 853.33, -0.09, 0, 480.09, 853.33},
        {1080, 1920, 1920 / 853.33, 0.0, 0, 480, 853.33},
        {1536, 2048, 2.4, -80, 0, 560, 853.33},             // 4:3 tablet: x from -80 to 560
        {720, 1600, 1.5, 0, -106.67, 480, 960},             // taller phone: more above and below
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        const auto v = render::StageView::fit(c.w, c.h);
        EXPECT_NEAR(v.scale, c.scale, 1e-3);
        const auto r = v.visibleStage();
        EXPECT_NEAR(r.x, c.left, 0.05);
        EXPECT_NEAR(r.right(), c.right, 0.05);
        EXPECT_NEAR(r.y, c.top, 0.05);
        EXPECT_NEAR(r.bottom(), c.bottom, 0.05);
        // The stage's centre lands on the target's centre.
        const auto mid = v.matrix().apply({240, 853.33 / 2});
        EXPECT_NEAR(mid.x, c.w / 2.0, 1e-6);
        EXPECT_NEAR(mid.y, c.h / 2.0, 1e-6);
    }
}

// The plain ratio of target to stage is 0 here, so the scale must be kept above it for later
// divisions by the scale to stay finite.
TEST(StageView, EmptyTargetStaysFinite) {
    const auto v = render::StageView::fit(0, 0);
    EXPECT_GT(v.scale, 0);
    EXPECT_TRUE(std::isfinite(v.offsetX));
}

}  // namespace
