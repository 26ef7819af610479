// The letter envelope and its opening motion, on a small library of their shape (their art
// comes with the letters).
#include "scene/symbol.h"
#include "scene_fixture.h"

namespace {

using cliptest::clipAt;
using cliptest::EventCount;
using cliptest::SceneClips;

// Builds a tiny library in memory and runs the letter behaviours on it. clipDef makes a definition
// and place adds children to it; the class name ties a definition to its behaviour, while the
// frame counts 46 and 24 and the child names give that behaviour what it acts on. The tests then
// tick the stage and check on which frame things start, stop or are announced.
scene::SymbolDef clipDef(std::string name, int frames, std::string cls = "") {
    scene::SymbolDef d;
    d.name = std::move(name);
    d.frames = frames;
    d.className = std::move(cls);
    return d;
}

// Spans the whole clip with one default key. last is copied from d.frames, so the frame count must
// be set before the first call; ids run 1, 2, 3 in call order.
void place(scene::SymbolDef& d, std::string name, std::string symbol) {
    scene::Placement p;
    p.id = static_cast<int>(d.placements.size()) + 1;
    p.name = std::move(name);
    p.symbol = std::move(symbol);
    p.first = 1;
    p.last = d.frames;
    p.keys.push_back({});
    d.placements.push_back(std::move(p));
}

class LetterClips : public SceneClips {
protected:
    void SetUp() override {
        SceneClips::SetUp();
        lib_->add(clipDef("piece", 10));
        auto envelope = clipDef("envelope", 46, clips::cls::letterEnvelope);
        place(envelope, "back_mc", "piece");
        place(envelope, "letter_btn_mc", "piece");
        // The opening symbol is added to the library further down, so this name is resolved when
        // the envelope is instantiated, not when it is added.
        place(envelope, "letter_mc_", "opening");
        lib_->add(envelope);
        auto opening = clipDef("opening", 24, clips::cls::letterOpening);
        place(opening, "letter_mc__", "piece");
        place(opening, "go_other_link_mc", "piece");
        lib_->add(opening);
    }
    std::shared_ptr<scene::Clip> letter() {
        auto c = std::dynamic_pointer_cast<scene::Clip>(lib_->instantiate("envelope"));
        stage_.root().addChild(c);
        return c;
    }
    std::shared_ptr<scene::Library> lib_ = scene::Library::create();
};

TEST_F(LetterClips, EnvelopeRestsUntilPlayedThenOpensAndHolds) {
    auto env = letter();
    scene::Clip* button = clipAt(*env, "letter_btn_mc");
    ASSERT_TRUE(button);
    ticks(5);
    EXPECT_EQ(env->currentFrame(), 1);
    EXPECT_EQ(button->currentFrame(), 1);
    EXPECT_FALSE(button->playing());

    EventCount opened;
    opened.listen(*env, "letter_frame_end");
    env->play();
    ticks(1);  // frame 2: the button starts its own animation
    EXPECT_TRUE(button->playing());
    // 2 + 29 = 31, one frame short of the announcement.
    ticks(29);
    EXPECT_EQ(opened.n, 0);
    ticks(1);  // frame 32
    EXPECT_EQ(opened.n, 1);
    // 32 + 40 would be 72; the envelope has to hold on its last frame instead of wrapping.
    ticks(40);
    EXPECT_EQ(env->currentFrame(), 46);
    EXPECT_EQ(opened.n, 1);
}

TEST_F(LetterClips, OpeningMotionStartsItsLinkAtElevenAndStopsAt24) {
    auto env = letter();
    scene::Clip* opening = clipAt(*env, "letter_mc_");
    ASSERT_TRUE(opening);
    scene::Clip* link = clipAt(*opening, "go_other_link_mc");
    ASSERT_TRUE(link);
    EXPECT_EQ(link->currentFrame(), 1);
    EXPECT_FALSE(link->playing());
    // The envelope itself rests on frame 1 while the opening inside it runs on its own: 1 + 9 =
    // 10.
    ticks(9);
    EXPECT_FALSE(link->playing());
    ticks(1);  // frame 11
    EXPECT_TRUE(link->playing());
    EXPECT_GE(link->currentFrame(), 2);
    ticks(30);
    EXPECT_EQ(opening->currentFrame(), 24);
    EXPECT_FALSE(opening->playing());
}

}  // namespace
