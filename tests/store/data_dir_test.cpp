// The data directory: XDG_DATA_HOME when absolute, else ~/.local/share; new parts
// are private (0700), existing ones are left alone.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <optional>

#include "platform/data_dir.h"
#include "support.h"

namespace fs = std::filesystem;

namespace {

// Sets an environment variable for one test and puts the old value back.
class EnvVar {
public:
    // The old value is copied into a string first, because `setenv` may invalidate the pointer
    // that `getenv` returned. A null `value` unsets the variable, while "" sets it to empty; the
    // cases treat these as different inputs.
    EnvVar(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    // Runs on every way out of the test, a failed assertion included. A variable that did not
    // exist before is removed again, not left empty.
    ~EnvVar() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }

private:
    // Only the pointer is kept, so the name must outlive the object; the tests pass string
    // literals.
    const char* name_;
    std::optional<std::string> old_;
};

unsigned modeOf(const fs::path& p) {
    struct stat st {};
    // The mask keeps the permission bits with setuid, setgid and sticky. 0xffff is larger than the
    // mask can yield, so a path that cannot be examined never matches an expected mode.
    return ::stat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 0xffff;
}

struct DirCase {
    const char* name;
    const char* xdg;  // relative to the temp dir when it starts with '/', else as is; null = unset
    const char* expected;  // relative to the temp dir
};

const DirCase kCases[] = {
    {"absolute XDG_DATA_HOME", "/xdg/data", "xdg/data/lullora"},
    {"unset XDG_DATA_HOME", nullptr, "home/.local/share/lullora"},
    {"empty XDG_DATA_HOME", "", "home/.local/share/lullora"},
    {"relative XDG_DATA_HOME is ignored", "relative/data", "home/.local/share/lullora"},
};

void PrintTo(const DirCase& c, std::ostream* out) { *out << c.name; }

class DataDir : public ::testing::TestWithParam<DirCase> {};

TEST_P(DataDir, IsPlacedAndCreatedPrivate) {
    store_test::TempDir tmp;
    const DirCase& c = GetParam();
    std::string home = (tmp.path() / "home").string();
    // "/xdg/data" is placed under the temporary directory and becomes a real absolute path, while
    // "relative/data" and "" go in unchanged. For null the string is empty but unused, as the
    // variable is unset below.
    std::string xdg = c.xdg && c.xdg[0] == '/' ? tmp.path().string() + c.xdg : (c.xdg ? c.xdg : "");
    // This directory does not exist yet, so in the fallback cases it is one of the parts that have
    // to be created.
    EnvVar homeVar("HOME", home.c_str());
    EnvVar xdgVar("XDG_DATA_HOME", c.xdg ? xdg.c_str() : nullptr);

    fs::path dir = platform::defaultDataDir();
    EXPECT_EQ(dir, tmp.path() / c.expected);
    EXPECT_TRUE(fs::is_directory(dir));
    // Climbs from the result up to the temporary directory, leaving that one out. For
    // "home/.local/share/lullora" this checks four directories, so a parent created with wider
    // permissions is caught as well.
    for (fs::path p = dir; p != tmp.path(); p = p.parent_path()) EXPECT_EQ(modeOf(p), 0700u) << p;
    EXPECT_EQ(platform::defaultDataDir(), dir) << "the second call finds it";
}

INSTANTIATE_TEST_SUITE_P(Env, DataDir, ::testing::ValuesIn(kCases), [](const auto& info) {
    std::string n = info.param.name;
    for (auto& c : n) if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return n;
});

TEST(DataDirCreate, ExistingPartsKeepTheirModeAndFilesBlockIt) {
    store_test::TempDir tmp;
    fs::create_directory(tmp.path() / "shared");
    // Set explicitly because the process umask may have narrowed the mode given by
    // `create_directory`.
    fs::permissions(tmp.path() / "shared", fs::perms(0755));
    EXPECT_TRUE(platform::makePrivateDir(tmp.path() / "shared" / "mine"));
    EXPECT_EQ(modeOf(tmp.path() / "shared"), 0755u);
    EXPECT_EQ(modeOf(tmp.path() / "shared" / "mine"), 0700u);

    // The temporary stream is closed at the end of this statement, so the file is on disk before
    // the next call tries to go through it.
    std::ofstream(tmp.path() / "file") << "x";
    EXPECT_FALSE(platform::makePrivateDir(tmp.path() / "file" / "sub"));
    EXPECT_FALSE(platform::makePrivateDir(""));
}

}  // namespace
