// The packed starter scene read back: symbols, frames, labels, placements, texts, exports.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "asset/loader.h"
#include "scene/text_field.h"

namespace {

// Reads the starter asset back through the loader and compares the result with what the scene
// should hold. The asset is loaded on the first call and kept in a static local, so the scene
// tests share one read-only copy and do not depend on their order. Some of them inspect the stored
// symbol definitions, others build live elements from those definitions and check that they behave
// accordingly. The address tests at the end load paths of their own to pin down how a query is cut
// off and how unusable paths are reported.
const asset::Asset& starter() {
    static const asset::LoadResult r = asset::load(LULLORA_STARTER_ASSET);
    if (!r.ok()) ADD_FAILURE() << r.error;
    return *r.asset;
}

// Finds a placement by instance name with a plain scan, so the first match wins and an unknown
// name gives null. The pointer leads into the definition's own list and holds only while that list
// stays unchanged.
const scene::Placement* placement(const scene::SymbolDef& s, const std::string& name) {
    for (auto& p : s.placements)
        if (p.name == name) return &p;
    return nullptr;
}

TEST(StarterAsset, RootHoldsTheNamedElements) {
    const asset::Asset& a = starter();
    EXPECT_EQ(a.rootName(), "main");
    auto root = a.createRoot();
    ASSERT_TRUE(root);
    // A slash steps into a child, and a name may recur one level down: ground_mc/ground_mc is a
    // child inside the outer ground_mc.
    for (const char* path : {"bg_mc", "moon_mc", "ground_mc", "ground_mc/ground_mc", "ground_mc/ground_mc/tree_mc_1",
                             "star_twinkle_mc_1", "hello_mc", "hello_mc/hello_txt", "snow_touch_snd"})
        EXPECT_NE(root->find(path), nullptr) << path;
    // The instance sits where the root symbol's first key puts it.
    scene::Element* moon = root->find("moon_mc");
    const scene::SymbolDef* main = a.library()->find(a.rootName());
    ASSERT_TRUE(main);
    for (const scene::Placement& p : main->placements)
        if (p.name == "moon_mc") {
            EXPECT_DOUBLE_EQ(moon->x(), p.keys.front().t.x);
            EXPECT_DOUBLE_EQ(moon->y(), p.keys.front().t.y);
        }
    EXPECT_FALSE(root->find("hello_mc")->mouseEnabled());
}

TEST(StarterAsset, AnimatedClipKeepsFramesLabelsAndTweens) {
    const scene::SymbolDef* s = starter().library()->find("star_twinkle");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->frames, 60);
    EXPECT_EQ(s->className, "반짝별");
    EXPECT_EQ(s->labels.at("start"), 1);
    EXPECT_EQ(s->labels.at("glow"), 30);
    const scene::Placement* p = placement(*s, "star_mc");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->first, 1);
    EXPECT_EQ(p->last, 60);
    ASSERT_EQ(p->keys.size(), 3u);
    EXPECT_EQ(p->keys[1].frame, 30);
    // The flag belongs to the key that opens a span; the last key has no span after it and carries
    // none.
    EXPECT_TRUE(p->keys[0].tween);
    EXPECT_DOUBLE_EQ(p->keys[0].ease, 0.5);
    EXPECT_DOUBLE_EQ(p->keys[0].t.alpha, 0.35);
    EXPECT_DOUBLE_EQ(p->keys[1].t.rotation, 45);
    EXPECT_FALSE(p->keys[2].tween);
    // the runtime sees the tween: half-way to the glow the star is brighter than at the start
    auto clip = std::dynamic_pointer_cast<scene::Clip>(starter().library()->instantiate("star_twinkle"));
    // Frame 15 lies 14 of the 29 steps from the key at 1 to the key at 30. Holding the first key
    // would leave alpha at 0.35 and fail the lower bound; the two bounds leave open the exact
    // curve that the ease gives.
    clip->gotoAndStop(15);
    double mid = clip->child("star_mc")->alpha();
    EXPECT_GT(mid, 0.35);
    EXPECT_LT(mid, 1.0);
}

TEST(StarterAsset, LanguageClipHasOneFieldPerLanguageFrame) {
    const scene::SymbolDef* s = starter().library()->find("hello");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->frames, 8);
    EXPECT_FALSE(s->autoplay);
    struct Case { const char* code; int frame; const char* text; const char* font; };
    const Case cases[] = {{"ko", 1, "잘 자요", "cjk"}, {"en", 2, "Good night", "sans"},
                          {"ar", 5, "تصبح على خير", "sans"}, {"ja", 6, "おやすみなさい", "cjk"},
                          {"fr", 8, "Bonne nuit", "sans"}};
    auto clip = std::dynamic_pointer_cast<scene::Clip>(starter().library()->instantiate("hello"));
    for (const Case& c : cases) {
        EXPECT_EQ(s->labels.at(c.code), c.frame) << c.code;
        ASSERT_TRUE(clip->gotoAndStop(std::string(c.code)));
        scene::Element* f = clip->child("hello_txt");
        ASSERT_TRUE(f && f->asText()) << c.code;
        EXPECT_EQ(f->asText()->text(), c.text);
        EXPECT_EQ(f->asText()->style().font, c.font) << c.code;
        // A count of one shows that the previous language's field is gone and does not overlap
        // this one.
        EXPECT_EQ(clip->numChildren(), 1) << c.code;
    }
}

TEST(StarterAsset, ExportsOnlyWhatIsExported) {
    const asset::Asset& a = starter();
    auto flake = a.createExported("snow_ball_mc");
    ASSERT_TRUE(flake);
    EXPECT_TRUE(flake->asClip());
    ASSERT_TRUE(flake->art());
    // The library does hold moon, as the drawing test relies on, yet it is refused here because it
    // is not exported. An unknown name gives the same null.
    EXPECT_EQ(a.createExported("moon"), nullptr);
    EXPECT_EQ(a.createExported("no_such_symbol"), nullptr);
}

TEST(StarterAsset, DrawingsCarryBoundsAndAHitMask) {
    const scene::SymbolDef* moon = starter().library()->find("moon");
    ASSERT_TRUE(moon && moon->art);
    const scene::Art& art = *moon->art;
    EXPECT_NE(art.svg.find("<svg"), std::string::npos);
    EXPECT_NEAR(art.bounds.x, -130, 1);
    EXPECT_NEAR(art.bounds.w, 260, 2);
    ASSERT_GT(art.mask.cols, 0);  // a disc does not fill its square
    EXPECT_TRUE(art.hit({0, 0}));
    // This corner lies inside the bounds, which start near -130, but about 181 units from the
    // centre of a disc with radius 130. A test on the bounds alone would call it a hit.
    EXPECT_FALSE(art.hit({-128, -128}));
    EXPECT_FALSE(art.hit({400, 0}));
}

TEST(StarterAsset, SoundClipStartsItsSoundOnlyWhenTheSoundIsPacked) {
    const asset::Asset& a = starter();
    const scene::SymbolDef* s = a.library()->find("snow_touch_snd");
    ASSERT_TRUE(s);
    EXPECT_FALSE(s->autoplay);
    // Both outcomes are valid: the asset may be packed with or without the sound, and the clip
    // must match whichever is the case.
    if (const asset::Sound* snd = a.sound("snow_touch")) {
        EXPECT_EQ(snd->format, "wav");
        EXPECT_FALSE(snd->bytes.empty());
        ASSERT_TRUE(s->sounds.count(2));
        EXPECT_EQ(s->sounds.at(2), std::vector<std::string>{"snow_touch"});
    } else {
        EXPECT_TRUE(s->sounds.empty());  // dropped sounds leave no dangling id
    }
}

TEST(AssetAddress, QueryIsNotPartOfTheFileName) {
    struct Case { const char* address; const char* file; };
    // The cut falls at ? or #, and the rest is left alone: a folder or an extension stays, and an
    // address that begins with the query gives an empty name.
    const Case cases[] = {{"main?ran=1234", "main"}, {"main.bin?ran=0", "main.bin"}, {"dir/main", "dir/main"},
                          {"main#x", "main"}, {"?ran=1", ""}};
    for (const Case& c : cases) EXPECT_EQ(asset::stripQuery(c.address), c.file) << c.address;
    asset::LoadResult r = asset::load(std::string(LULLORA_STARTER_ASSET) + "?ran=1234");
    EXPECT_TRUE(r.ok()) << r.error;
}

TEST(AssetAddress, MissingFileIsAnError) {
    asset::LoadResult r = asset::load("/nonexistent/dir/main?ran=5");
    EXPECT_FALSE(r.ok());
    // The message has to give the path that was really tried, so without the query.
    EXPECT_NE(r.error.find("/nonexistent/dir/main"), std::string::npos) << r.error;
    EXPECT_EQ(r.error.find("ran="), std::string::npos) << r.error;
}

// A FIFO, a directory or a device in the asset's place is refused at once (opening a
// FIFO with no writer would wait forever).
TEST(AssetAddress, NonRegularFilesAreRefused) {
    // The process id keeps test runs side by side from sharing a folder.
    const auto dir = std::filesystem::temp_directory_path() / ("asset_fifo_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string fifo = (dir / "main").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // /dev/zero never reaches an end of file, so reading it whole would not finish.
    for (const std::string& path : {fifo, dir.string(), std::string("/dev/zero")}) {
        asset::LoadResult r = asset::load(path + "?ran=3");
        EXPECT_FALSE(r.ok()) << path;
        EXPECT_NE(r.error.find(path + " is not a regular file"), std::string::npos) << r.error;
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
