// The media controls' calls on the headless backend: each reaches the player as the
// matching press does, and the state they show follows the player.
#include <gtest/gtest.h>

#include <memory>

#include "SolutionMain.h"
#include "app/media_link.h"
#include "platform/headless/host.h"
#include "quorvel/container/content/playMusicEffectSnd.h"

namespace {

using platform::headless::Host;

// Starts the whole app afresh for each test on a headless host with an in-memory store. The tests
// act through `calls` and then read the result back with shown(), which rebuilds the media state
// from the player each time, so an expectation sees the player as it is at that moment.
struct MediaLink : ::testing::Test {
    platform::MemoryStoreProvider stores;
    std::unique_ptr<Host> host;
    // Fetched while the fixture is constructed, before SetUp starts the app, so the calls have to
    // find the player when they are made.
    platform::MediaCalls calls = app::mediaCalls();

    void SetUp() override {
        host = std::make_unique<Host>(platform::headless::HostOptions{LULLORA_TEST_PACKAGE, 48, 85, 1, &stores});
        SolutionMain::FsetSettings("rerede");
        SolutionMain::FsolutionMain({"Linux", 1080, 1920, "en"}, host->stage());
        host->runTicks(2);
        // A fatal failure here keeps the test body from running on a player that has not finished
        // starting.
        ASSERT_TRUE(app::player::state().ready);
    }
    void TearDown() override {
        // The app runs on the host's stage, so it shuts down before the host is destroyed.
        SolutionMain::Fshutdown();
        host.reset();
    }
    platform::MediaState shown() { return app::mediaState(app::player::state(), "file:///art.png"); }
};

TEST_F(MediaLink, StateShowsTheLoadedTrack) {
    platform::MediaState s = shown();
    EXPECT_TRUE(s.playing);
    EXPECT_GE(s.track, 1);
    EXPECT_FALSE(s.title.empty());
    EXPECT_EQ(s.title.find(". "), std::string::npos) << "the title without its number";
    EXPECT_EQ(s.album, "Lullora");
    // Lengths are in microseconds: 60'000'000 is one minute.
    EXPECT_GT(s.lengthUs, 60'000'000);
    EXPECT_EQ(s.loopStatus, "Playlist");
    EXPECT_FALSE(s.shuffle);
}

TEST_F(MediaLink, PlayPauseStopAndPlay) {
    calls.playPause();
    EXPECT_FALSE(shown().playing);
    calls.pause();  // already stopped: stays stopped
    EXPECT_FALSE(shown().playing);
    calls.play();
    EXPECT_TRUE(shown().playing);
    calls.play();  // already playing: nothing toggles
    EXPECT_TRUE(shown().playing);
    calls.stop();
    EXPECT_FALSE(shown().playing);
    EXPECT_FALSE(app::player::get()->musicPlaying);
}

TEST_F(MediaLink, LoopStatusAndShuffleMapOntoTheThreeModes) {
    // The rows run in order on one player, so each starts from the mode the row before left.
    // "Playlist" gives all_roop after one_roop but leaves random alone; shuffle off turns random
    // into all_roop but leaves one_roop as it is. A null `loop` skips setLoopStatus.
    struct Case { const char* loop; int shuffle; const char* mode; const char* loopShown; bool shuffleShown; };
    // shuffle: -1 leaves it, 0 off, 1 on.
    const Case cases[] = {
        {"Track", -1, "one_roop", "Track", false},     {"Playlist", -1, "all_roop", "Playlist", false},
        {nullptr, 1, "random", "Playlist", true},      {"Playlist", -1, "random", "Playlist", true},
        {"None", -1, "random", "Playlist", true},      {nullptr, 0, "all_roop", "Playlist", false},
        {"Track", -1, "one_roop", "Track", false},     {nullptr, 1, "random", "Playlist", true},
        {"Track", -1, "one_roop", "Track", false},     {nullptr, 0, "one_roop", "Track", false},
    };
    for (const Case& c : cases) {
        if (c.loop) calls.setLoopStatus(c.loop);
        if (c.shuffle >= 0) calls.setShuffle(c.shuffle == 1);
        SCOPED_TRACE(std::string(c.loop ? c.loop : "shuffle") + " -> " + c.mode);
        EXPECT_EQ(app::player::get()->roopMode, c.mode);
        EXPECT_EQ(shown().loopStatus, c.loopShown);
        EXPECT_EQ(shown().shuffle, c.shuffleShown);
    }
}

TEST_F(MediaLink, VolumeIsClampedStoredAndShown) {
    struct Case { double asked, kept; };
    // Values outside 0 to 1 land on the nearer end, and 0.333 is kept as 0.33, in hundredths.
    const Case cases[] = {{0.4, 0.4}, {1.7, 1.0}, {-3, 0.0}, {0.333, 0.33}};
    for (const Case& c : cases) {
        calls.setVolume(c.asked);
        EXPECT_DOUBLE_EQ(shown().volume, c.kept);
        // No tick runs between the call and this read, so the volume must reach the store within
        // setVolume itself.
        EXPECT_DOUBLE_EQ(*platform::readAs<double>(stores.open(SolutionMain::cookieName), "musicVol"), c.kept);
    }
}

TEST_F(MediaLink, NextAndPreviousGoThroughTheFade) {
    const int first = shown().track;
    calls.next();
    EXPECT_EQ(shown().track, first) << "the fade runs first";
    host->runTicks(10);
    EXPECT_NE(shown().track, first);
    calls.previous();
    host->runTicks(10);
    // One step forward and one back must end on the same track, wherever the run began.
    EXPECT_EQ(shown().track, first);
}

TEST_F(MediaLink, ArtistIsTheTunesComposerOrTraditional) {
    struct Case { const char* title; const char* artist; };
    const Case cases[] = {{"Silent Night", "Franz Xaver Gruber"}, {"Canon in D", "Johann Pachelbel"},
                          {"Ode to Joy", "Ludwig van Beethoven"}, {"Greensleeves", "Traditional"},
                          {"Amazing Grace", "Traditional"},        {"", "Traditional"}};
    for (const Case& c : cases) EXPECT_EQ(app::composerOf(c.title), c.artist) << c.title;
    const platform::MediaState s = shown();
    // The expected artist is worked out from the loaded title, so the check does not depend on
    // which track comes first.
    EXPECT_EQ(s.artist, std::vector<std::string>{app::composerOf(s.title)});
}

TEST_F(MediaLink, ArtIsAPercentEncodedFileUri) {
    struct Case { const char* path; const char* uri; };
    // Slashes and the characters ~ _ - . stay as they are, while a percent sign becomes %25.
    // Encoding goes byte by byte: é is two bytes in UTF-8 and gives %C3%A9.
    const Case cases[] = {
        {"/usr/share/lullora/art/lullora.png", "file:///usr/share/lullora/art/lullora.png"},
        {"/home/a b/My Apps/art.png", "file:///home/a%20b/My%20Apps/art.png"},
        {"/tmp/50%#?[x].png", "file:///tmp/50%25%23%3F%5Bx%5D.png"},
        {"/tmp/\xc3\xa9t\xc3\xa9/a~b_c-d.png", "file:///tmp/%C3%A9t%C3%A9/a~b_c-d.png"},
    };
    for (const Case& c : cases) EXPECT_EQ(app::fileUri(c.path), c.uri);
}

TEST_F(MediaLink, ANewTracksMetadataIsPendingUntilItLoads) {
    const platform::MediaState before = shown();
    ASSERT_FALSE(before.pending);
    // Holds back the answers to sound loads until answerLoads(), which keeps the new track in its
    // loading state long enough to inspect.
    host->sound().deferLoads = true;
    calls.next();
    host->runTicks(10);
    const platform::MediaState loading = shown();
    EXPECT_NE(loading.track, before.track);
    EXPECT_TRUE(loading.pending);
    EXPECT_EQ(loading.lengthUs, 0) << "not the previous track's length";
    host->sound().answerLoads();
    host->runTicks(2);
    const platform::MediaState loaded = shown();
    EXPECT_EQ(loaded.track, loading.track);
    EXPECT_FALSE(loaded.pending);
    EXPECT_GT(loaded.lengthUs, 60'000'000);
    // Differing from the old length shows that the value belongs to the new track and was not
    // carried over.
    EXPECT_NE(loaded.lengthUs, before.lengthUs);
}

TEST_F(MediaLink, FiveQuickNextCallsMoveFiveTracks) {
    // Positions count from 1, so the wrap is done from 0: at position 8 of 10, five steps on give
    // (7 + 5) % 10 + 1 = 3.
    const int pos = app::player::get()->nowTracNum, n = app::player::get()->totalMusicLen;
    for (int i = 0; i < 5; ++i) {
        calls.next();
        // A single tick between calls makes them arrive in quick succession; none may be lost or
        // merged with another.
        host->tick();
    }
    host->runTicks(20);
    EXPECT_EQ(app::player::get()->nowTracNum, (pos - 1 + 5) % n + 1);
    // Two calls with no tick between them must both count, which leaves 5 - 2 = 3 steps from the
    // start.
    calls.previous();
    calls.previous();
    host->runTicks(20);
    EXPECT_EQ(app::player::get()->nowTracNum, (pos - 1 + 3) % n + 1);
}

}  // namespace
