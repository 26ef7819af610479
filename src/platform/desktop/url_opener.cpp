#include "platform/desktop/url_opener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <signal.h>

extern char** environ;

namespace platform::desktop {

void DesktopUrlOpener::open(const std::string& url) {
    if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0) {
        std::fprintf(stderr, "lullora: not opening %s (not a web address)\n", url.c_str());
        return;
    }
    // The child is not waited for: ignore its exit so it leaves no zombie.
    signal(SIGCHLD, SIG_IGN);
    const char* argv[] = {"xdg-open", url.c_str(), nullptr};
    pid_t pid;
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0)
        std::fprintf(stderr, "lullora: could not start xdg-open for %s\n", url.c_str());
}

}  // namespace platform::desktop
