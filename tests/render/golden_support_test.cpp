// The golden helpers: tolerances, reports and rebaselining.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "support/golden.h"

namespace {

namespace fs = std::filesystem;
using render::golden::compareText;

// Gives each test an empty environment for goldens: a directory of its own process and no
// LULLORA_REBASELINE, which would make the comparisons rewrite files instead of failing. Tests may
// set the variable themselves, since TearDown overwrites or clears whatever they leave.
struct GoldenFiles : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("golden_test_" + std::to_string(::getpid()));
    std::string saved;  // a rebaselining run still checks the helpers themselves
    bool had = false;
    void SetUp() override {
        fs::create_directories(dir);
        // The comma puts both assignments under the if. The value is copied because getenv's
        // pointer need not survive the unsetenv below, and had is kept apart from saved so that a
        // variable set to an empty string comes back as set.
        if (const char* v = std::getenv("LULLORA_REBASELINE")) had = true, saved = v;
        unsetenv("LULLORA_REBASELINE");
    }
    void TearDown() override {
        if (had) setenv("LULLORA_REBASELINE", saved.c_str(), 1);
        else unsetenv("LULLORA_REBASELINE");
        fs::remove_all(dir);
    }
    std::string write(const std::string& name, const std::string& text) {
        std::ofstream(dir / name) << text;
        return (dir / name).string();
    }
};

TEST_F(GoldenFiles, DumpsMatchWithinTheNumericTolerance) {
    const std::string path = write("d.txt", "sky art:sky@1.00 m=[1.00 0.00 0.00 1.00 10.00 -3.50] a=1.00\n");
    struct Case {
        const char* actual;
        bool ok;
    } cases[] = {
        {"sky art:sky@1.00 m=[1.00 0.00 0.00 1.00 10.00 -3.50] a=1.00\n", true},
        {"sky art:sky@1.00 m=[1.00 0.00 0.00 1.00 10.01 -3.49] a=1.00\n", true},   // within 0.01
        {"sky art:sky@1.00 m=[1.00 0.00 0.00 1.00 10.05 -3.50] a=1.00\n", false},  // moved
        {"sky art:hill@1.00 m=[1.00 0.00 0.00 1.00 10.00 -3.50] a=1.00\n", false}, // other art
        {"sky art:sky@1.00 m=[1.00 0.00 0.00 1.00 10.00 3.50] a=1.00\n", false},   // sign
        {"", false},                                                                // item gone
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.actual);
        const auto r = compareText(c.actual, path, 0.01);
        EXPECT_EQ(r.ok, c.ok) << r.message;
        if (!r.ok) {
            EXPECT_NE(r.message.find("line 1"), std::string::npos);
        }
    }
}

TEST_F(GoldenFiles, MissingGoldenFailsAndRebaselineRewritesSaying) {
    const std::string path = (dir / "new.txt").string();
    auto r = compareText("a 1\n", path);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.message.find("LULLORA_REBASELINE=1"), std::string::npos);
    setenv("LULLORA_REBASELINE", "1", 1);
    r = compareText("a 1\n", path);
    EXPECT_TRUE(r.ok);
    EXPECT_NE(r.message.find("rebaselined"), std::string::npos);
    // With the variable still set, the last check would rewrite the golden with "a 2" and pass.
    unsetenv("LULLORA_REBASELINE");
    EXPECT_TRUE(compareText("a 1\n", path).ok);
    EXPECT_FALSE(compareText("a 2\n", path).ok);
}

TEST_F(GoldenFiles, PngsMatchWithinChannelAndShareTolerances) {
    std::vector<std::uint32_t> px(100 * 10, 0xff203040);
    // 400 is the row length in bytes, 100 pixels of 4. The image points into px, so px must
    // outlive it and the edits below go to a copy.
    const render::Image img{100, 10, 400, px.data()};
    const std::string path = (dir / "p.png").string();
    ASSERT_TRUE(render::golden::writePng(img, path));
    auto changed = px;
    changed[5] = 0xff203048;  // off by 8 in blue: within the channel tolerance
    EXPECT_TRUE(render::golden::comparePng({100, 10, 400, changed.data()}, path, {8, 0}).ok);
    changed[6] = 0xff2030ff;  // one pixel in a thousand far off
    EXPECT_TRUE(render::golden::comparePng({100, 10, 400, changed.data()}, path, {8, 0.002}).ok);
    // Three pixels in 1000 are now far off, 0.003 against an allowed 0.002. The one at index 5 is
    // not counted, as its difference of 8 is still within the channel tolerance.
    changed[7] = changed[8] = 0xffffffff;
    const auto r = render::golden::comparePng({100, 10, 400, changed.data()}, path, {8, 0.002});
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.message.find("3 pixels"), std::string::npos) << r.message;
    // This path is relative to the working directory, not to dir, so remove_all in TearDown does
    // not cover it. A missing file is no error: fs::remove then just returns false.
    fs::remove("p.png.actual.png");
    EXPECT_FALSE(render::golden::comparePng({50, 10, 200, px.data()}, path).ok);  // other size
    fs::remove("p.png.actual.png");
}

}  // namespace
