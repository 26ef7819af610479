// The executable: flags, device facts, then the desktop window or the headless screenshot.
#include <cstdio>
#include <filesystem>
#include <string>

#include "SolutionMain.h"
#include "app/cli.h"
#include "app/run_desktop.h"
#include "platform/device.h"
#include "platform/headless/host.h"
#include "quorvel/container/content/moonTimer.h"

namespace {

std::string defaultPackageDir(const char* argv0) {
    std::error_code ec;
    auto exe = std::filesystem::canonical("/proc/self/exe", ec);
    if (ec) exe = std::filesystem::absolute(argv0, ec);
    return (exe.parent_path() / "package").string();
}

int screenshot(const app::Options& o, DeviceFacts facts) {
    const int w = o.screen ? o.screen->first : 540, h = o.screen ? o.screen->second : 960;
    platform::headless::Host host({o.packageDir, w, h, o.seed ? o.seed : 1, nullptr});
    SolutionMain::FsolutionMain(facts, host.stage());
    host.runTicks(std::max(1, o.frames));
    const bool written = host.screenshot(o.screenshot);
    SolutionMain::Fshutdown();
    if (!written) {
        std::fprintf(stderr, "lullora: could not write %s\n", o.screenshot.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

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
    quorvel::container::content::moonTimer::windDownGiven = o.windDown;

    DeviceFacts facts;
    facts.osDescription = platform::osDescription();
    facts.language = o.language.empty() ? platform::localeLanguage() : o.language;
    if (o.screen) {
        facts.screenWidth = o.screen->first;
        facts.screenHeight = o.screen->second;
    }
    SolutionMain::updateUrl = o.updateUrl;
    if (!o.screenshot.empty()) return screenshot(o, facts);
    return app::runDesktop(o, facts);
}
