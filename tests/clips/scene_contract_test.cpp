// The packer refuses a copy of the scene source that lacks what the clip behaviours and
// controllers need, and names the first thing missing.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Runs the scene packer as a separate process on a temporary copy of the scene source. The fixture
// makes the copy, edit damages one spot in it, and pack returns the status with the printed text,
// which the test searches for the name of the missing piece. The status stays at -1 when the
// process could not be started, so that case does not look like success.
struct PackResult {
    int status = -1;
    std::string output;
};

PackResult pack(const fs::path& src) {
    std::string cmd = std::string("'") + LULLORA_SCENEPACK + "' --source '" + (src / "scene.txt").string() + "'";
    // rfind with position 0 is a prefix test: entries at the top of the copy whose names begin
    // with contract are passed on, one option per file.
    for (auto& e : fs::directory_iterator(src))
        if (e.path().filename().string().rfind("contract", 0) == 0) cmd += " --contract '" + e.path().string() + "'";
    // popen captures standard output only, so 2>&1 brings the error messages into the same text.
    cmd += " --out '" + (src / "out.bin").string() + "' 2>&1";
    PackResult r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 512> buf{};
    while (fgets(buf.data(), buf.size(), p)) r.output += buf.data();
    // Comes after the output has been read to its end. This is a wait status, not the plain exit
    // code: on Linux an exit with 1 comes back as 256, so compare it with zero only.
    r.status = pclose(p);
    return r;
}

std::string read(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class SceneContract : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("lullora_scene_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::copy(LULLORA_SCENE_SOURCE, dir_, fs::copy_options::recursive);
    }
    void TearDown() override { fs::remove_all(dir_); }
    // Replaces the first occurrence of `from` in a file of the copy.
    void edit(const std::string& file, const std::string& from, const std::string& to) {
        std::string s = read(dir_ / file);
        auto at = s.find(from);
        ASSERT_NE(at, std::string::npos) << file << ": " << from;
        s.replace(at, from.size(), to);
        // The temporary stream closes at the end of the statement, so the text is written out
        // before pack runs.
        std::ofstream(dir_ / file) << s;
    }
    fs::path dir_;
};

TEST_F(SceneContract, EveryMissingPieceStopsThePackNamingIt) {
    struct Case {
        const char* file;
        const char* from;
        const char* to;
        const char* message;
    };
    const Case cases[] = {
        {"world/sky.txt", "  child long_star_mc long_star", "  child other_mc long_star", "missing child long_star_mc"},
        {"world/santa.txt", "  label re 1\n", "", "has no label re"},
        {"world/snow.txt", "class=눈물결파동복사본_373", "class=ripple", "no clip of class 눈물결파동복사본_373"},
        {"world/ground.txt", "  child home_btn home_button", "  child play_btn home_button", "missing child home_btn"},
        {"world/sky.txt", "  label MOTION 382\n", "", "has no label MOTION"},
        {"world/overlay.txt", "  label 9:19 5\n", "", "has no label 9:19"},
    };
    ASSERT_EQ(pack(dir_).status, 0) << "the unchanged copy packs";
    // Sits beside dir_, not inside it, because dir_ is wiped for each case. TearDown does not know
    // this folder, so the test removes it itself.
    const std::string pristine = dir_.string() + "_pristine";
    fs::remove_all(pristine);
    fs::copy(dir_, pristine, fs::copy_options::recursive);
    for (const Case& c : cases) {
        // Starting afresh keeps out the damage of earlier cases, which could otherwise be the
        // first thing the packer names.
        fs::remove_all(dir_);
        fs::copy(pristine, dir_, fs::copy_options::recursive);
        edit(c.file, c.from, c.to);
        PackResult r = pack(dir_);
        EXPECT_NE(r.status, 0) << c.file << ": " << c.from;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
        EXPECT_NE(r.output.find("contract"), std::string::npos) << r.output;
    }
    fs::remove_all(pristine);
}

}  // namespace
