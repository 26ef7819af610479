// Start-up: the load chain "COMPLETE" -> "mainLoaded" -> controllers, the cache-busting
// address, the layout test overlay, a failed load, and the Back key.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SolutionMain.h"
#include "fixture_scene.h"
#include "platform/app_control.h"
#include "platform/main_queue.h"
#include "platform/random.h"
#include "platform/scene_loader.h"
#include "quorvel/control/stageContentControl.h"
#include "scene/stage.h"

namespace {

using namespace scene;

// A scene with the overlay (one frame per aspect class) and the tree's volume handle.
std::shared_ptr<Library> fixtureScene() {
    // Placements refer to symbols by name, and the symbols are added from the innermost outwards,
    // with the root last.
    auto lib = Library::create();
    SymbolDef leaf;
    leaf.name = "leaf";
    lib->add(leaf);
    SymbolDef size;
    size.name = "size";
    const char* classes[] = {"3:4", "9:16", "9:18", "9:19", "9:20"};
    size.frames = 5;
    // Frames count from 1, so "3:4" is frame 1 and "9:20" is frame 5. A clip that nobody has moved
    // thus reads "3:4", which the overlay test expects when the mode is off.
    for (int i = 0; i < 5; ++i) size.labels[classes[i]] = i + 1;
    lib->add(size);
    auto placed = [](int id, const char* name, const char* symbol, int frames) {
        return fixture::at(id, name, symbol, 1, frames);
    };
    // From here the nesting is built that the tests walk as
    // ground_mc/ground_mc/tree_mc/vol_tree_mc: root places ground, ground places inner, inner
    // places tree, and tree places the leaf. The two equal names in the path are different levels.
    SymbolDef tree;
    tree.name = "tree";
    tree.placements.push_back(placed(1, "vol_tree_mc", "leaf", 1));
    lib->add(tree);
    SymbolDef inner;
    inner.name = "inner";
    inner.placements.push_back(placed(1, "tree_mc", "tree", 1));
    lib->add(inner);
    SymbolDef ground;
    ground.name = "ground";
    ground.placements.push_back(placed(1, "ground_mc", "inner", 1));
    lib->add(ground);
    SymbolDef root;
    root.name = "root";
    root.placements.push_back(placed(1, "ground_mc", "ground", 1));
    root.placements.push_back(placed(2, "size_mc", "size", 1));
    lib->add(root);
    lib->setRoot("root");
    return lib;
}

struct FixtureLoader : platform::SceneLoader {
    std::vector<std::string> addresses;
    bool fail = false;
    // The address is recorded at once, but the answer is posted to the main queue, so a test can
    // look at the state between the request and the reply. The posted task uses this loader, which
    // must live until the queue has been drained.
    void load(const std::string& address, std::function<void(platform::LoadedScene)> done) override {
        addresses.push_back(address);
        platform::mainQueue().post([this, done] {
            platform::LoadedScene s;
            // Read when the task runs, not when the load is asked for. A failed answer carries
            // only the error text, with no library or root.
            if (fail) {
                s.error = "missing";
            } else {
                auto lib = fixtureScene();
                s.ok = true;
                s.library = lib;
                // Each load builds its own library and root, so no state carries over from one
                // start to the next.
                s.root = std::dynamic_pointer_cast<Clip>(lib->instantiate("root"));
            }
            done(s);
        });
    }
};

struct StartupTest : ::testing::Test {
    Stage stage;
    FixtureLoader loader;
    platform::AppControl app;
    // A fixed seed makes the random choices repeatable from run to run.
    platform::Random random{7};
    std::vector<std::string> log;

    // The platform is handed plain pointers to members of this fixture, and they must be in place
    // before start() asks for the scene.
    void SetUp() override {
        SolutionMain::FsetSettings("rerede");
        platform::setSceneLoader(&loader);
        platform::setApp(&app);
        platform::setRandom(&random);
    }
    void TearDown() override {
        // Pending tasks run first, while the loader they refer to is still registered and alive.
        // Then the app goes, and only then are the pointers cleared, before the members are
        // destroyed.
        platform::mainQueue().drain();
        SolutionMain::Fshutdown();
        platform::setSceneLoader(nullptr);
        platform::setApp(nullptr);
        platform::setRandom(nullptr);
    }
    quorvel::container::content::mainContent& holder() { return *SolutionMain::stageContentObj->mainContentObj; }
    // The control and the holder exist only after FsolutionMain, so the listeners are added after
    // it. They are still in time, because the load answers only when the queue is drained.
    void start(DeviceFacts facts = {"Linux", 1080, 1920, "en"}) {
        SolutionMain::FsolutionMain(facts, stage);
        auto* control = SolutionMain::stageContentObj;
        holder().addListener("COMPLETE", ListenerKey::of(this, 1ul), [this, control](Event&) {
            log.push_back(std::string("COMPLETE shown=") + (control->contains(&holder()) ? "yes" : "no"));
        });
        control->addListener("mainLoaded", ListenerKey::of(this, 2ul), [this, control](Event&) {
            // The hidden volume handle serves as the sign that the controllers have run: it is
            // visible as placed, and "yes" is logged only once it exists and is hidden.
            Element* v = holder().content->find("ground_mc/ground_mc/tree_mc/vol_tree_mc");
            log.push_back(std::string("mainLoaded shown=") + (control->contains(&holder()) ? "yes" : "no") +
                          " controllers=" + (v && !v->visible() ? "yes" : "no"));
        });
    }
};

TEST_F(StartupTest, LoadCompletesInOneChainAndTheControllersComeLast) {
    start();
    ASSERT_EQ(loader.addresses.size(), 1u);
    const std::string& a = loader.addresses[0];
    ASSERT_EQ(a.rfind("main?ran=", 0), 0u) << a;
    // The prefix "main?ran=" is nine characters long, so the number starts at index 9. It must lie
    // between 0 and 9999.
    int ran = std::stoi(a.substr(9));
    EXPECT_GE(ran, 0);
    EXPECT_LT(ran, 10000);
    EXPECT_TRUE(log.empty());  // the load answers on the main loop, not inside the call
    platform::mainQueue().drain();
    // The control answers "COMPLETE" first and runs the whole chain inside that answer:
    // the holder is on display at "mainLoaded", and the controllers come after it.
    EXPECT_EQ(log, (std::vector<std::string>{"mainLoaded shown=yes controllers=no", "COMPLETE shown=yes"}));
    // At "mainLoaded" the log still said controllers=no; after the drain the handle is hidden,
    // which places the controllers later in the same chain.
    Element* v = holder().content->find("ground_mc/ground_mc/tree_mc/vol_tree_mc");
    ASSERT_NE(v, nullptr);
    EXPECT_FALSE(v->visible());
    EXPECT_TRUE(SolutionMain::stageContentObj->contains(holder().content.get()));
    EXPECT_TRUE(stage.root().contains(holder().content.get()));
    EXPECT_EQ(SolutionMain::StageObj, &stage);
}

TEST_F(StartupTest, LayoutTestOverlay) {
    struct Case { bool mode; int w, h; const char* rate; double x, y; bool shown; const char* label; };
    // 2280/1080 and 19/9 are both about 2.11, hence "9:19", and 1536/2048 is exactly 3:4. With the
    // mode on, the content moves by 100 across or 200 down; with it off, it stays at 0, 0, and the
    // hidden overlay remains on its first frame.
    const Case cases[] = {
        {false, 1080, 2280, "9:19", 0, 0, false, "3:4"},
        {true, 1080, 2280, "9:19", 100, 0, true, "9:19"},
        {true, 1536, 2048, "3:4", 0, 200, true, "3:4"},
    };
    for (const Case& c : cases) {
        SolutionMain::FsetSettings("rerede");
        // Set after the settings and before start-up, so that this case's value is in force when
        // the app lays out the scene.
        SolutionMain::size_test_mode = c.mode;
        Stage s;
        SolutionMain::FsolutionMain({"Android", c.w, c.h, "en"}, s);
        platform::mainQueue().drain();
        SCOPED_TRACE(c.rate);
        EXPECT_EQ(SolutionMain::stageRateStr, c.rate);
        auto& root = *holder().content;
        EXPECT_EQ(root.x(), c.x);
        EXPECT_EQ(root.y(), c.y);
        Clip* size = root.child("size_mc")->asClip();
        EXPECT_EQ(size->visible(), c.shown);
        EXPECT_EQ(size->currentFrameLabel(), c.label);
    }
}

TEST_F(StartupTest, AFailedLoadLeavesTheStageEmptyAndAnnouncesNothing) {
    loader.fail = true;
    start();
    // The failure is reported during the drain, so the capture has to begin before it.
    testing::internal::CaptureStderr();
    platform::mainQueue().drain();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(log.empty());
    // The holder exists from start-up on, but it is put on display only by a load that succeeds,
    // so the control has no children here.
    EXPECT_EQ(SolutionMain::stageContentObj->numChildren(), 0);
    EXPECT_NE(err.find("could not be loaded"), std::string::npos) << err;
    EXPECT_FALSE(app.exitRequested());
}

TEST_F(StartupTest, TheBackKeyExitsAtOnceAndOtherKeysDoNot) {
    start();
    platform::mainQueue().drain();
    // The other key comes first, while no exit has been requested yet, so a request seen
    // afterwards can only come from the Back key.
    app.keyDown(65);
    EXPECT_FALSE(app.exitRequested());
    app.keyDown(SolutionMain::kBackKey);
    EXPECT_TRUE(app.exitRequested());
}

}  // namespace
