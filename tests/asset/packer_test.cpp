// The packer run on small sources in a temporary directory: what it accepts, how it
// expands the shorthand, and the message of each kind of fault.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "asset/loader.h"

namespace fs = std::filesystem;

namespace {

const char* kSquare = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10"><rect width="10" height="10"/></svg>)";

// Each test gets a directory of its own. pack writes the two sources there and runs the real
// packer, leaving its printed text in output and the asset in dir/main, which loadOutput reads
// back through the loader.
class Packer : public ::testing::Test {
protected:
    fs::path dir;
    std::string output;

    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Process id and test name keep tests that run at the same time apart; what an earlier run
        // left under that name is removed before use.
        dir = fs::temp_directory_path() / ("scenepack_" + std::to_string(::getpid()) + "_" + info->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "src");
        write("src/square.svg", kSquare);
    }
    void TearDown() override { fs::remove_all(dir); }

    void write(const std::string& rel, const std::string& text) {
        fs::create_directories((dir / rel).parent_path());
        std::ofstream(dir / rel, std::ios::binary) << text;
    }
    // Runs the packer on src/scene.txt and src/contract.txt; returns its exit code.
    int pack(const std::string& scene, const std::string& contract, const std::string& extra = "") {
        write("src/scene.txt", scene);
        write("src/contract.txt", contract);
        // Paths stand in single quotes for the shell, but extra goes in as it is, so callers quote
        // their own paths. 2>&1 follows the log redirection so that errors land in the log too.
        std::string cmd = std::string("'") + LULLORA_SCENEPACK + "' --source '" + (dir / "src/scene.txt").string() +
                          "' --contract '" + (dir / "src/contract.txt").string() + "' --out '" +
                          (dir / "main").string() + "' " + extra + " > '" + (dir / "log").string() + "' 2>&1";
        int status = std::system(cmd.c_str());
        std::ifstream in(dir / "log");
        std::stringstream s;
        s << in.rdbuf();
        output = s.str();
        // A packer ended by a signal gives -1, so a crash cannot pass for exit code 0 or the
        // expected 1.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Call it after a pack that returned 0: pack itself does not remove a dir/main from an earlier
    // run.
    asset::LoadResult loadOutput() { return asset::load((dir / "main").string()); }
};

// Places tree_mc inside ground_mc inside main; ground states no frame count and so has one frame.
const char* kGround = R"(root main
clip main
  child ground_mc ground x=0 y=600
clip ground
  child tree_mc tree
graphic tree
  art square.svg
)";

TEST_F(Packer, BuildFaultsNameTheirPlace) {
    struct Case { const char* name; std::string scene; std::string contract; const char* message; };
    const std::string head = "root main\ngraphic sq\n  art square.svg\n";
    const Case cases[] = {
        {"missing contract element", kGround, "# ground\nelement ground_mc/list_set_mc\n",
         "contract: ground_mc/list_set_mc: missing child list_set_mc in symbol ground (expected by contract line 2)"},
        {"contract frame count", kGround, "element ground_mc frames=60\n", "has 1 frames, expected 60"},
        {"contract export", kGround, "export tree\n", "contract: tree: symbol tree is not exported"},
        {"contract class frames", head + "clip main frames=4 class=별_2\n", "class 별_2 at=1,31\n",
         "has no frame 31"},
        {"contract event frame", head + "clip main frames=4 class=별_2\n", "event twinkle_end class=별_2 frame=53\n",
         "contract: twinkle_end: class 별_2 has no frame 53 (it has 4)"},
        {"contract language field", head + "clip main\n  child hello_mc sq\n", "languages hello_mc fields=t1\n",
         "has no language frame ko"},
        {"reversed span", head + "clip main\n  child a sq frames=5..3\n", "", "scene.txt:5: bad span 5..3"},
        {"span beyond the clip", head + "clip main frames=4\n  child a sq frames=2..6\n", "",
         "bad span 2..6: main has 4 frames"},
        {"unknown symbol", head + "clip main\n  child a ghost\n", "", "scene.txt:5: unknown symbol ghost"},
        {"key outside its span", head + "clip main frames=9\n  child a sq frames=1..5\n    key 8 x=3\n", "",
         "key on frame 8 outside its span 1..5"},
        {"keys out of order", head + "clip main\n  child a sq\n    key 8 x=3\n    key 4 x=1\n", "",
         "scene.txt:7: keys must come in increasing frame order"},
        {"two names on one frame", head + "clip main frames=9\n  child a sq frames=1..5\n  child a sq frames=5..9\n", "",
         "duplicate instance name a on frame 5"},
        {"mask that is no sibling", head + "clip main\n  child a sq mask=b\n", "", "mask b is not a sibling"},
        {"unknown setting", head + "clip main\n  child a sq colour=red\n", "", "unknown setting colour"},
        {"root missing", "graphic sq\n  art square.svg\n", "", "no root symbol"},
        {"path outside the source", "root main\ngraphic sq\n  art ../square.svg\nclip main\n", "",
         "leads outside the scene directory"},
        {"absolute path", "root main\ngraphic sq\n  art /etc/hostname\nclip main\n", "", "must be relative"},
        {"missing drawing", "root main\ngraphic sq\n  art nothere.svg\nclip main\n", "", "missing file nothere.svg"},
        {"languages without a text", head + "clip main\ntext t\nlanguages l\n  field t_txt t\n  ko \"x\"\n", "",
         "field t_txt has no text for en"},
        {"unknown sound", head + "clip main\n  sound 2 bell\n", "", "unknown sound bell"},
        {"text on a drawing", head + "clip main\n  child a sq text=\"hi\"\n", "", "which is not a text"},
        {"tab indent", head + "clip main\n\tchild a sq\n", "", "indent with spaces"},
    };
    for (const Case& c : cases) {
        // Clears the way for the last check, so a dir/main found there can only come from this
        // pack.
        fs::remove(dir / "main");
        EXPECT_EQ(pack(c.scene, c.contract), 1) << c.name << "\n" << output;
        EXPECT_NE(output.find(c.message), std::string::npos) << c.name << ": " << output;
        EXPECT_FALSE(fs::exists(dir / "main")) << c.name << ": a failed pack left an asset";
    }
}

TEST_F(Packer, EveryContractFileIsCheckedAndNamed) {
    write("src/contract_popups.txt", "\n\nelement help_pop_mc\n");
    const std::string more = "--contract '" + (dir / "src/contract_popups.txt").string() + "'";
    EXPECT_EQ(pack(kGround, "element ground_mc/tree_mc\n", more), 1);
    EXPECT_NE(output.find("contract: help_pop_mc: missing child help_pop_mc in symbol main "
                          "(expected by contract_popups line 3)"),
              std::string::npos)
        << output;
    EXPECT_EQ(output.find("tree_mc"), std::string::npos) << output;
}

TEST_F(Packer, BadDrawingsAreRefused) {
    struct Case { const char* name; const char* svg; const char* message; };
    // The rect beside the outside reference keeps that drawing from counting as empty. The one at
    // x=-500 is 1000 wide and so runs to 500, in a page 10 wide.
    const Case cases[] = {
        {"not SVG", "<svg><rect", "not a valid SVG document"},
        {"no viewBox", R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"><rect width="5" height="5"/></svg>)",
         "has no viewBox"},
        {"draws nothing", R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10"></svg>)", "draws nothing"},
        {"far outside its viewBox",
         R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10"><rect x="-500" width="1000" height="5"/></svg>)",
         "draws far outside its viewBox"},
        {"outside reference",
         R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10"><image href="/etc/passwd" width="5" height="5"/><rect width="5" height="5"/></svg>)",
         "refers to /etc/passwd outside the drawing"},
    };
    for (const Case& c : cases) {
        write("src/bad.svg", c.svg);
        EXPECT_EQ(pack("root main\nclip main\n  art bad.svg\n", ""), 1) << c.name;
        EXPECT_NE(output.find("scene.txt:3: bad.svg: "), std::string::npos) << c.name << ": " << output;
        EXPECT_NE(output.find(c.message), std::string::npos) << c.name << ": " << output;
    }
}

TEST_F(Packer, BoundsCoverInkBeyondTheViewBox) {
    // a disc at the origin and a bar sticking out past the page on the right
    write("src/d.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="-10 -10 20 20">
        <circle r="10"/><rect x="0" y="-1" width="25" height="2"/></svg>)");
    ASSERT_EQ(pack("root main\nclip main\n  art d.svg\n", ""), 0) << output;
    asset::LoadResult r = loadOutput();
    ASSERT_TRUE(r.ok()) << r.error;
    const scene::Art& a = *r.asset->library()->find("main")->art;
    // The disc of radius 10 gives the left, top and bottom edges; the bar from 0 to 25 gives the
    // right one, past the page's edge at 10. The 0.1 allows for small errors in measuring.
    EXPECT_NEAR(a.bounds.x, -10, 0.1);
    EXPECT_NEAR(a.bounds.y, -10, 0.1);
    EXPECT_NEAR(a.bounds.right(), 25, 0.1);
    EXPECT_NEAR(a.bounds.bottom(), 10, 0.1);
    EXPECT_TRUE(a.hit({0, 0}));
    EXPECT_TRUE(a.hit({22, 0}));     // on the bar
    // At x 22 the bar reaches only from y -1 to 1, so hit has to go by the shape and not by the
    // bounds.
    EXPECT_FALSE(a.hit({22, 8}));    // in the bounds, off the shape
    // This point is about 13.4 from the centre, beyond the radius of 10.
    EXPECT_FALSE(a.hit({-9.5, -9.5}));  // the disc's corner
}

TEST_F(Packer, ShorthandExpandsToOrdinaryFramesAndKeys) {
    write("src/more.txt", R"(text label font=cjk size=18 color=#11223380 align=right bold box=-50,-10,100,20
  text="기본"
)");
    // The clip drift states no frame count and its child a no span, so both lengths have to come
    // from the keys. The languages block gives each language the same field, hi_txt, with a text
    // of its own.
    const char* scene = R"(root main
include more.txt
clip main
  child drift_mc drift
  child hi_mc hi x=10
clip drift class="별 떠다님"
  label glow 20
  child a sq x=1 y=2 alpha=0.5 tween
    key 20 x=11 tween ease=-0.5
    key 40 y=12
graphic sq
  art square.svg
languages hi
  field hi_txt label y=4
  ko "안녕"
  en "Hi"
  it "Ciao"
  zh "你好"
  ar "مرحبا"
  ja "こんにちは"
  es "Hola"
  fr "Salut"
)";
    // Class names are compared as written: an underscore does not stand for the space. A name with
    // a space has to be quoted in the contract, as in the second call.
    ASSERT_EQ(pack(scene, "languages hi_mc fields=hi_txt\nclass 별_떠다님 at=1\n"), 1);
    EXPECT_NE(output.find("no clip of class 별_떠다님"), std::string::npos) << output;
    ASSERT_EQ(pack(scene, "languages hi_mc fields=hi_txt\nclass \"별 떠다님\" at=1,40 labels=glow\n"), 0) << output;
    asset::LoadResult r = loadOutput();
    ASSERT_TRUE(r.ok()) << r.error;
    const auto& lib = *r.asset->library();

    const scene::SymbolDef* drift = lib.find("drift");
    ASSERT_TRUE(drift);
    EXPECT_EQ(drift->frames, 40);  // the last key sets the length
    EXPECT_EQ(drift->className, "별 떠다님");
    const scene::Placement& a = drift->placements.at(0);
    EXPECT_EQ(a.first, 1);
    EXPECT_EQ(a.last, 40);
    ASSERT_EQ(a.keys.size(), 3u);
    // values carry over from the key before; tween and ease belong to each key
    EXPECT_EQ(a.keys[0].frame, 1);
    EXPECT_DOUBLE_EQ(a.keys[0].t.x, 1);
    EXPECT_TRUE(a.keys[0].tween);
    EXPECT_DOUBLE_EQ(a.keys[1].t.x, 11);
    // Key 20 sets only x, so y 2 and alpha 0.5 come from the child line; key 40 sets only y and
    // keeps x 11.
    EXPECT_DOUBLE_EQ(a.keys[1].t.y, 2);
    EXPECT_DOUBLE_EQ(a.keys[1].t.alpha, 0.5);
    EXPECT_DOUBLE_EQ(a.keys[1].ease, -0.5);
    EXPECT_DOUBLE_EQ(a.keys[2].t.x, 11);
    EXPECT_DOUBLE_EQ(a.keys[2].t.y, 12);
    EXPECT_FALSE(a.keys[2].tween);

    const scene::SymbolDef* label = lib.find("label");
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text, "기본");
    EXPECT_EQ(label->style.font, "cjk");
    // The source writes red, green, blue, alpha; the stored number has alpha on top, so #11223380
    // becomes 0x80112233.
    EXPECT_EQ(label->style.color, 0x80112233u);
    EXPECT_EQ(label->style.align, scene::Align::Right);
    EXPECT_TRUE(label->style.bold);
    EXPECT_EQ(label->style.box, (scene::Rect{-50, -10, 100, 20}));

    const scene::SymbolDef* hi = lib.find("hi");
    ASSERT_TRUE(hi);
    // One frame per language, eight in all. The clip must stand still, or it would play through
    // the languages.
    EXPECT_EQ(hi->frames, 8);
    EXPECT_FALSE(hi->autoplay);
    ASSERT_EQ(hi->placements.size(), 8u);
    // The language ar is the fifth listed: frame 5, counted from 1, but placement index 4, counted
    // from 0.
    EXPECT_EQ(hi->labels.at("ar"), 5);
    for (const auto& p : hi->placements) {
        // Spans of a single frame show one language at a time and let the eight placements share
        // the name hi_txt without meeting on a frame.
        EXPECT_EQ(p.first, p.last);
        EXPECT_EQ(p.name, "hi_txt");
        EXPECT_DOUBLE_EQ(p.keys.at(0).t.y, 4);
    }
    EXPECT_EQ(hi->placements[4].text, "مرحبا");
}

TEST_F(Packer, SoundsAreEmbeddedOrDroppedOnlyWithoutASoundDirectory) {
    const char* scene = R"(root main
sound ding ding.wav
clip main frames=2
  sound 2 ding
)";
    // no sound directory: a warning, and the frame starts nothing
    ASSERT_EQ(pack(scene, "sound ding\n"), 0) << output;
    EXPECT_NE(output.find("warning"), std::string::npos) << output;
    asset::LoadResult r = loadOutput();
    ASSERT_TRUE(r.ok()) << r.error;
    // The dropped sound leaves no entry on frame 2, so the loader does not meet a sound name it
    // does not know.
    EXPECT_TRUE(r.asset->library()->find("main")->sounds.empty());
    EXPECT_EQ(r.asset->sound("ding"), nullptr);

    // a sound directory without the file: an error
    fs::create_directories(dir / "sounds");
    const std::string sounds = "--sound-dir '" + (dir / "sounds").string() + "'";
    EXPECT_EQ(pack(scene, "", sounds), 1);
    EXPECT_NE(output.find("scene.txt:2: sound ding: missing file"), std::string::npos) << output;

    // with the file: its bytes travel in the asset
    std::string wav = std::string("RIFF\x24\0\0\0WAVEfmt ", 16) + std::string(24, '\x01');
    // The file is 40 bytes: a 16-byte RIFF and WAVE start, then 24 bytes of 0x01. The explicit
    // length 16 keeps the zero bytes, where a plain C string would end.
    write("sounds/ding.wav", wav);
    ASSERT_EQ(pack(scene, "sound ding\n", sounds), 0) << output;
    r = loadOutput();
    ASSERT_TRUE(r.ok()) << r.error;
    const asset::Sound* s = r.asset->sound("ding");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->format, "wav");
    EXPECT_EQ(std::string(s->bytes.begin(), s->bytes.end()), wav);
    EXPECT_EQ(r.asset->library()->find("main")->sounds.at(2), std::vector<std::string>{"ding"});

    // a file that is no sound
    write("sounds/ding.wav", "hello");
    // The name still ends in .wav, so the refusal rests on the file's content.
    EXPECT_EQ(pack(scene, "", sounds), 1);
    EXPECT_NE(output.find("is not WAV, OGG or MP3"), std::string::npos) << output;
}

}  // namespace
