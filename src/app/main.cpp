// The executable: flags, device facts, then the desktop window or the headless screenshot.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "SolutionMain.h"
#include "app/cli.h"
#include "app/local_stores.h"
#include "app/player_commands.h"
#include "app/player_keys.h"
#include "app/run_desktop.h"
#include "app/stats_report.h"
#include "platform/device.h"
#include "platform/headless/host.h"
#include "quorvel/container/content/brightnessControl.h"
#include "quorvel/container/content/moonTimer.h"
#include "quorvel/container/content/playMusicEffectSnd.h"

namespace {

// /proc/self/exe leads to the running binary with symbolic links resolved; argv[0] serves only
// where that fails.
std::string defaultPackageDir(const char* argv0) {
    std::error_code ec;
    auto exe = std::filesystem::canonical("/proc/self/exe", ec);
    if (ec) exe = std::filesystem::absolute(argv0, ec);
    // In the build tree the package is beside the executable; installed, it is in
    // share/lullora/package of the same prefix.
    const auto beside = exe.parent_path() / "package";
    // Two levels up from the binary: /usr/bin/lullora gives /usr/share/lullora/package.
    const auto installed = exe.parent_path().parent_path() / "share/lullora/package";
    // With neither directory present the one beside the binary is returned, and packageProblem
    // names it in its message.
    if (!std::filesystem::is_directory(beside, ec) && std::filesystem::is_directory(installed, ec))
        return installed.string();
    return beside.string();
}

// The package must be a readable directory holding the compiled scene; "" when it is.
std::string packageProblem(const std::string& dir) {
    namespace fs = std::filesystem;
    // The error_code overloads make a missing path answer false instead of throwing.
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return "no app package at " + dir + " (not a directory)";
    if (::access(dir.c_str(), R_OK | X_OK) != 0) return "the app package " + dir + " cannot be read";
    const fs::path scene = fs::path(dir) / "main";
    if (!fs::is_regular_file(scene, ec) || ::access(scene.c_str(), R_OK) != 0)
        return "the app package " + dir + " has no readable scene (main)";
    return "";
}

// Returns the exit code: 2 for an input script that cannot be read or parsed, 1 when the scene
// does not load or the picture cannot be written, 0 otherwise. The script is parsed before the
// host exists, so a mistake in it ends the run early.
int screenshot(const app::Options& o, DeviceFacts facts) {
    std::vector<platform::headless::PointerStep> steps;
    if (!o.input.empty()) {
        std::ifstream in(o.input);
        if (!in) {
            std::fprintf(stderr, "lullora: cannot read the input script %s\n", o.input.c_str());
            return 2;
        }
        std::stringstream text;
        text << in.rdbuf();
        std::string error;
        steps = platform::headless::parsePointerScript(text.str(), error);
        if (!error.empty()) {
            std::fprintf(stderr, "lullora: %s: %s\n", o.input.c_str(), error.c_str());
            return 2;
        }
    }
    // 540x960 has the same aspect as the default 1080x1920 in facts (177 for both), so the layout
    // class fits the picture.
    const int w = o.screen ? o.screen->first : 540, h = o.screen ? o.screen->second : 960;
    // The stores of --data-dir, as in a window; without it they are kept in memory.
    app::LocalStores stores(o.dataDir, false);
    // Declared after stores and so destroyed before them, as it is handed their provider. Seed 0
    // becomes 1, so runs without --seed start from the same one.
    platform::headless::Host host({o.packageDir, w, h, o.seed ? o.seed : 1, stores.provider()});
    SolutionMain::FsolutionMain(facts, host.stage());
    app::PlayerKeys keys;
    std::unique_ptr<app::stats::Reporter> report;
    if (o.stats)
        report = std::make_unique<app::stats::Reporter>(
            host.stage(), app::stats::Picture{[&host](scene::Point p) { return host.toPixels(p); },
                                              [&host] { return host.pixelSize(); }});
    host.runTicks(std::max(1, o.frames));
    if (!app::player::get()) {
        // The loader has said why; a blank picture would pass for a result.
        std::fprintf(stderr, "lullora: no screenshot: the scene in %s did not load\n", o.packageDir.c_str());
        // The stage comes from host, so the content is released before the return destroys host.
        SolutionMain::Fshutdown();
        return 1;
    }
    // The script runs once the scene is up; its points are the picture's pixels.
    host.run(steps);
    // The picture's controls and state, as the screenshot shows them.
    if (report) report->report();
    // The reporter's callbacks hold host by reference; it goes before the shutdown takes the
    // content away.
    report.reset();
    // The result is kept so that the shutdown runs whether or not the file was written.
    const bool written = host.screenshot(o.screenshot);
    SolutionMain::Fshutdown();
    if (!written) {
        std::fprintf(stderr, "lullora: could not write %s\n", o.screenshot.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

// Bad flags end with code 2 and the usage on stderr. --help and --version are answered before the
// package is looked for, so they work without one.
int main(int argc, char** argv) {
    app::ParseResult parsed = app::parse(argc, argv);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "lullora: %s\n%s", parsed.error.c_str(), app::usage().c_str());
        return 2;
    }
    app::Options o = parsed.options;
    if (o.help) {
        std::fputs(app::usage().c_str(), stdout);
        return 0;
    }
    if (o.version) {
        std::printf("lullora %s\n", LULLORA_VERSION);
        return 0;
    }
    if (o.packageDir.empty()) o.packageDir = defaultPackageDir(argv[0]);
    // These statics are set before either path starts the app; -1 stands for a flag not given and
    // keeps the stored value.
    quorvel::container::content::moonTimer::windDownGiven = o.windDown;
    quorvel::container::content::brightnessControl::brightnessGiven = o.brightness;
    quorvel::container::content::playMusicEffectSnd::resumeMixGiven = o.resumeMix;
    if (std::string problem = packageProblem(o.packageDir); !problem.empty()) {
        std::fprintf(stderr, "lullora: %s\n", problem.c_str());
        return 1;
    }
    // Only a notice: languageFor turns the unknown code into "en" later.
    if (!o.language.empty() && !SolutionMain::minStrLanAry.count(o.language))
        std::fprintf(stderr, "lullora: %s\n", app::unknownLanguageNotice(o.language).c_str());

    DeviceFacts facts;
    facts.osDescription = o.device.empty() ? platform::osDescription() : o.device;
    facts.language = o.language.empty() ? platform::localeLanguage() : o.language;
    if (o.screen) {
        facts.screenWidth = o.screen->first;
        facts.screenHeight = o.screen->second;
    }
    // FsolutionMain leaves these three as they are, whereas a later FsetSettings would clear them.
    SolutionMain::updateUrl = o.updateUrl;
    SolutionMain::desktopPage = o.reviewPage;
    SolutionMain::desktopOtherPage = o.otherPage;
    if (!o.screenshot.empty()) return screenshot(o, facts);
    return app::runDesktop(o, facts);
}
