// The controls on the snow, drawn by the compositor at a phone's size: every control and the
// mark of its state stand out at least 3:1 (WCAG contrast of relative luminance) from what
// is behind them, measured on the frame's pixels against the same frame without them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "SolutionMain.h"
#include "platform/headless/host.h"
#include "quorvel/container/content/mainContent.h"
#include "quorvel/control/stageContentControl.h"

namespace {

double channel(std::uint32_t v) {
    const double c = v / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
double luminance(std::uint32_t argb) {
    return 0.2126 * channel((argb >> 16) & 0xff) + 0.7152 * channel((argb >> 8) & 0xff) + 0.0722 * channel(argb & 0xff);
}
double contrast(std::uint32_t a, std::uint32_t b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A pair of points of one control (in its own units): the mark of its state and the face it
// sits on; the face is also compared with the frame drawn without the control (a probe whose
// two points are one is only that).
struct Probe {
    const char* what;
    scene::Point mark, face;
    bool faceOnBehind = true;  // the face against the frame without the control
};

struct ControlContrast : ::testing::Test {
    platform::headless::Host host{{LULLORA_TEST_PACKAGE, 1080, 1920, 1, nullptr}};
    ~ControlContrast() override { SolutionMain::Fshutdown(); }
    scene::Clip& root() { return *SolutionMain::stageContentObj->mainContentObj->content; }
    scene::Element* el(const std::string& p) { return root().find(p); }
    std::uint32_t at(const render::Image& img, const scene::Element& e, scene::Point local) {
        const scene::Point g = e.localToGlobal(local);
        const scene::Matrix m = host.compositor().view().matrix();
        return img.at(static_cast<int>(std::lround(m.a * g.x + m.tx)), static_cast<int>(std::lround(m.d * g.y + m.ty)));
    }
};

TEST_F(ControlContrast, RowsAndPlayerButtonsStandOutFromTheSnow) {
    SolutionMain::FsetSettings("rerede");
    SolutionMain::FsolutionMain({"Linux", 1080, 1920, "en"}, host.stage());
    host.runTicks(60);  // the first track has loaded: one row is lit
    auto& c = host.compositor();
    c.renderFull(host.stage().root());
    const render::Image shot = c.image();
    std::vector<std::uint32_t> front(shot.pixels, shot.pixels + shot.height * shot.stride / 4);
    const render::Image drawn{shot.width, shot.height, shot.stride, front.data()};

    const std::vector<std::string> controls = {"ground_mc/list_set_mc", "ground_mc/ground_mc/prev_btn",
                                               "ground_mc/ground_mc/home_btn", "ground_mc/ground_mc/next_btn", "roop_mc"};
    for (const std::string& p : controls) el(p)->setVisible(false);
    c.renderFull(host.stage().root());
    const render::Image behind = c.image();
    for (const std::string& p : controls) el(p)->setVisible(true);

    auto expect = [&](const scene::Element& e, const Probe& pr, const std::string& who) {
        SCOPED_TRACE(who + ": " + pr.what);
        const std::uint32_t mark = at(drawn, e, pr.mark), face = at(drawn, e, pr.face), back = at(behind, e, pr.face);
        if (pr.mark.x != pr.face.x || pr.mark.y != pr.face.y) {
            EXPECT_GE(contrast(mark, face), 3.0) << std::hex << mark << " on " << face;
        }
        if (pr.faceOnBehind) {
            EXPECT_GE(contrast(face, back), 3.0) << std::hex << face << " on " << back;
        }
    };
    int free = 0, locked = 0, lit = 0;
    for (auto& row : el("ground_mc/list_set_mc")->children()) {
        const bool on = row->asClip()->currentFrame() == 2;
        const bool lock = row->child("lock_mc")->visible();
        if (on) {
            ++lit;
            // The light face itself is near the snow's luminance; its dark ring carries it.
            expect(*row, {"the note on the lit row", {15.9, 4.6}, {28, 3}, false}, row->name());
            expect(*row, {"the lit row's ring", {20, -13}, {20, -13}}, row->name());  // above the connector
        } else if (lock) {
            ++locked;
            expect(*row, {"the lock", {20, 2.5}, {25.5, 0}}, row->name());
        } else {
            ++free;
            expect(*row, {"the free row's dot", {20, 0}, {27, 0}}, row->name());
        }
    }
    EXPECT_EQ(lit, 1);
    EXPECT_EQ(free + lit, 6);
    EXPECT_EQ(locked, 6);
    expect(*el("ground_mc/ground_mc/next_btn"), {"next", {-4, 0}, {0, 15}}, "next_btn");
    expect(*el("ground_mc/ground_mc/prev_btn"), {"previous", {-4, 0}, {0, 15}}, "prev_btn");
    expect(*el("ground_mc/ground_mc/home_btn"), {"pause", {-4.5, 0}, {0, 19}}, "home_btn");
    expect(*el("roop_mc"), {"loop", {0, 338 + 16}, {0, 338 + 16}}, "roop_mc");
}

}  // namespace
