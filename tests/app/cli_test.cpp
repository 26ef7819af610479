// Command-line flags.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/cli.h"

namespace {

// Each test hands a list of arguments to app::parse and checks either the options it filled in or
// the exact text of its error. The run helper puts a program name in front, where argv[0] stands
// on a real command line, so the tests list just the flags. One test covers accepted values and
// what an absent flag leaves, one the refusals, and the last how long values are shortened in
// messages.
app::ParseResult run(std::vector<const char*> args) {
    args.insert(args.begin(), "lullora");
    return app::parse(static_cast<int>(args.size()), args.data());
}

TEST(Cli, FlagsAndTheirValues) {
    auto r = run({"--windowed", "800x600", "--screen", "1536x2048", "--lang", "ar", "--data-dir", "/tmp/d",
                  "--screenshot", "out.png", "--frames", "90", "--seed", "5", "--update-url", "https://v.example:8443",
                  "--device", "iPhone OS 17"});
    // Checked first and with ASSERT, since the options say nothing useful once parsing has failed.
    ASSERT_EQ(r.error, "");
    EXPECT_TRUE(r.options.windowed);
    EXPECT_EQ(r.options.windowWidth, 800);
    EXPECT_EQ(r.options.windowHeight, 600);
    EXPECT_EQ(r.options.screen, (std::pair<int, int>{1536, 2048}));
    EXPECT_EQ(r.options.language, "ar");
    EXPECT_EQ(r.options.dataDir, "/tmp/d");
    EXPECT_EQ(r.options.screenshot, "out.png");
    EXPECT_EQ(r.options.frames, 90);
    EXPECT_EQ(r.options.seed, 5u);
    EXPECT_EQ(r.options.windDown, -1);  // not given: the stored setting stays
    // Zero is a value in its own right here, so it must stay distinct from the -1 that means the
    // flag was absent.
    EXPECT_EQ(run({"--wind-down", "15"}).options.windDown, 15);
    EXPECT_EQ(run({"--wind-down", "0"}).options.windDown, 0);
    EXPECT_EQ(r.options.brightness, -1);  // not given: the stored level stays
    // The temporary string lives until the end of the whole expression, so the pointer is still
    // valid while parse reads it.
    for (int level : {100, 50, 25, 0})
        EXPECT_EQ(run({"--brightness", std::to_string(level).c_str()}).options.brightness, level);
    EXPECT_EQ(r.options.resumeMix, -1);  // not given: the stored setting stays
    // Three states in one int: 1 for on, 0 for off, and -1 when the stored setting should decide.
    EXPECT_EQ(run({"--resume-mix", "on"}).options.resumeMix, 1);
    EXPECT_EQ(run({"--resume-mix", "off"}).options.resumeMix, 0);
    EXPECT_EQ(r.options.updateUrl, "https://v.example:8443");
    EXPECT_EQ(r.options.device, "iPhone OS 17");

    auto plain = run({"--windowed", "--lang", "ko"});  // no size: portrait 540x960
    ASSERT_EQ(plain.error, "");
    EXPECT_EQ(plain.options.windowWidth, 540);
    EXPECT_EQ(plain.options.windowHeight, 960);
    EXPECT_EQ(plain.options.language, "ko");
    EXPECT_EQ(plain.options.updateUrl, "") << "no version check unless asked for";

    // The size after --windowed is optional, so a following flag must not be taken for it: --stats
    // still has to be read. 8192 is the largest side allowed, and it is inclusive.
    auto largest = run({"--screen", "8192x4320", "--windowed", "--stats"});  // a size, then a flag
    ASSERT_EQ(largest.error, "");
    EXPECT_EQ(largest.options.screen, (std::pair<int, int>{8192, 4320}));
    EXPECT_TRUE(largest.options.stats);

    // The accepted counterpart of the refusal below, where --input comes without --screenshot.
    auto scripted = run({"--screenshot", "a.png", "--input", "steps.txt"});
    ASSERT_EQ(scripted.error, "");
    EXPECT_EQ(scripted.options.input, "steps.txt");
}

// Messages are compared whole, so any change to their wording has to be made in this table too.
TEST(Cli, BadInputIsReportedNotGuessed) {
    struct Case { std::vector<const char*> args; const char* error; };
    // Most rows sit just outside a limit or miss a value: 181 is one past the 180 minutes, and
    // 540x9000 fails on its height alone. A value such as -3 is still read as the value of
    // --frames, so the message names it instead of calling it an unknown option.
    const Case cases[] = {
        {{"--screen"}, "--screen needs a value"},
        {{"--screen", "1080"}, "--screen wants WxH with each side from 1 to 8192, not 1080"},
        {{"--screen", "0x100"}, "--screen wants WxH with each side from 1 to 8192, not 0x100"},
        {{"--screen", "99999x100"}, "--screen wants WxH with each side from 1 to 8192, not 99999x100"},
        // No screen has this many pixels: it would only cost seconds and a gigabyte.
        {{"--screen", "16384x16384"}, "--screen wants WxH with each side from 1 to 8192, not 16384x16384"},
        {{"--windowed", "0x0"}, "--windowed wants WxH with each side from 1 to 8192, not 0x0"},
        {{"--windowed", "540x9000"}, "--windowed wants WxH with each side from 1 to 8192, not 540x9000"},
        {{"--input", "steps.txt"}, "--input needs --screenshot"},
        {{"--frames", "-3"}, "--frames wants a whole number, not -3"},
        {{"--frames", "12abc"}, "--frames wants a whole number, not 12abc"},
        {{"--wind-down"}, "--wind-down needs a value"},
        {{"--wind-down", "181"}, "--wind-down wants minutes from 0 to 180, not 181"},
        {{"--wind-down", "-1"}, "--wind-down wants minutes from 0 to 180, not -1"},
        {{"--brightness"}, "--brightness needs a value"},
        {{"--brightness", "75"}, "--brightness wants 100, 50, 25 or 0, not 75"},
        {{"--brightness", "off"}, "--brightness wants 100, 50, 25 or 0, not off"},
        {{"--resume-mix"}, "--resume-mix needs a value"},
        {{"--resume-mix", "yes"}, "--resume-mix wants on or off, not yes"},
        {{"--bogus"}, "unknown option --bogus"},
        {{"--update-url", "http://v.example"}, "--update-url wants an https:// address, not http://v.example"},
        {{"--update-url", "file:///etc/passwd"}, "--update-url wants an https:// address, not file:///etc/passwd"},
    };
    // EXPECT lets the remaining rows run after one fails. The arguments are copied into run, so
    // the program name it inserts never reaches the table.
    for (auto& c : cases) EXPECT_EQ(run(c.args).error, c.error);
}

// A script may pass anything: what a message echoes is cut, whole characters kept, and says
// how long the value was.
TEST(Cli, EchoedValuesAreCut) {
    // 100 * 1024 is 102400, the byte count the messages below must report.
    const std::string huge(100 * 1024, 'x');
    // The single leading byte puts the two-byte characters at odd offsets, so a cut after 40 bytes
    // would fall inside one of them.
    std::string accents = "a";
    for (int i = 0; i < 30; ++i) accents += "\xc3\xa9";  // then 60 bytes of two-byte characters
    const std::string lang = app::unknownLanguageNotice(huge);
    EXPECT_LT(lang.size(), 160u) << lang.substr(0, 200);
    EXPECT_NE(lang.find("(102400 bytes)"), std::string::npos) << lang.substr(0, 200);
    EXPECT_EQ(app::unknownLanguageNotice("xx"), "no UI language \"xx\" (ko, en, it, zh, ar, ja, es, fr): using en");
    // The 160-byte bound covers the flag's own wording as well as the shortened value, and the
    // suffix tells the user how much was given.
    for (const char* flag : {"--frames", "--screen", "--brightness", "--resume-mix", "--update-url", "--wind-down"}) {
        const std::string e = run({flag, huge.c_str()}).error;
        EXPECT_LT(e.size(), 160u) << flag;
        EXPECT_NE(e.find("... (102400 bytes)"), std::string::npos) << flag;
    }
    // Here the overlong text is the option name itself, which an unknown-option message also
    // echoes.
    EXPECT_LT(run({("--" + huge).c_str()}).error.size(), 160u);
    const std::string cut = app::shown(accents);
    // 39 bytes are the "a" and 19 whole characters (1 + 19 * 2). The twentieth would end at byte
    // 41, so it is dropped entirely.
    EXPECT_EQ(cut.substr(0, cut.find("...")), accents.substr(0, 39)) << "cut between two characters";
    EXPECT_EQ(app::shown(std::string(40, 'y')), std::string(40, 'y')) << "a short value is shown whole";
}

}  // namespace
