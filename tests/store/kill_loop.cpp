#include "kill_loop.h"

#include <cerrno>
#include <csignal>
#include <poll.h>
#include <ctime>
#include <random>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/sqlite_store.h"

namespace store_test {
namespace {
using namespace platform;

constexpr const char* kStore = "crash";
constexpr std::int64_t kDiagnostic = -1;  // reported when the child saw a diagnostic

void send(int fd, std::int64_t v) {
    while (::write(fd, &v, sizeof v) < 0 && errno == EINTR) {
    }
}

[[noreturn]] void writer(const std::filesystem::path& db, int fd) {
    SqliteStoreProvider provider(db, [fd](const std::string&) { send(fd, kDiagnostic); });
    LocalStore& s = provider.open(kStore);
    auto n = static_cast<std::int64_t>(readAs<double>(s, "counter").value_or(0));
    const timespec gap{0, 8'333'000};  // ~120 writes a second
    const std::string padding(16 * 1024, 'p');
    for (;;) {
        ++n;
        s.write("counter", static_cast<double>(n));
        // The copy spans several pages, so a commit (and the log's checkpoints) take long
        // enough for some kills to land inside them.
        s.write("copy", TextMap{{"n", std::to_string(n)}, {"padding", padding}});
        if (s.flush()) send(fd, n);
        ::nanosleep(&gap, nullptr);
    }
}

// Reads every report; returns the last flushed value, or `last` when there was none.
std::int64_t drain(int fd, std::int64_t last, KillRun& run, bool& sawDiagnostic) {
    std::int64_t v;
    for (;;) {
        ssize_t r = ::read(fd, &v, sizeof v);
        if (r < 0 && errno == EINTR) continue;
        if (r != sizeof v) break;
        if (v == kDiagnostic) {
            sawDiagnostic = true;
            continue;
        }
        last = v;
        ++run.flushes;
    }
    return last;
}

// Waits (up to 10 s) for the first flush the child reports.
bool firstReport(int fd, std::int64_t& last, KillRun& run, bool& sawDiagnostic) {
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        int r = ::poll(&p, 1, 10'000);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        std::int64_t v;
        ssize_t n = ::read(fd, &v, sizeof v);
        if (n < 0 && errno == EINTR) continue;
        if (n != sizeof v) return false;
        if (v == kDiagnostic) {
            sawDiagnostic = true;
            continue;
        }
        last = v;
        ++run.flushes;
        return true;
    }
}

}  // namespace

KillRun runKillLoop(const std::filesystem::path& db, int kills, unsigned seed) {
    KillRun run;
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> delayUs(0, 40'000);
    auto fail = [&](const std::string& why) {
        if (run.failures++ == 0) run.firstFailure = "after kill " + std::to_string(run.kills) + ": " + why;
    };
    {
        SqliteStoreProvider first(db);
        first.open(kStore).write("counter", 0.0);
        if (!first.open(kStore).flush()) fail("first flush");
    }
    std::int64_t last = 0;
    for (int i = 0; i < kills; ++i) {
        int fds[2];
        if (::pipe(fds) != 0) return fail("pipe"), run;
        pid_t pid = ::fork();
        if (pid == 0) {
            ::close(fds[0]);
            writer(db, fds[1]);
        }
        ::close(fds[1]);
        if (pid < 0) return ::close(fds[0]), fail("fork"), run;
        // The kill clock starts at the child's first report, so that a loaded machine (slow
        // to start the child) still kills writers, not processes still opening the file.
        bool childDiagnostic = false;
        std::int64_t reported = last;
        if (!firstReport(fds[0], reported, run, childDiagnostic)) fail("the writer never reported a flush");
        timespec wait{0, delayUs(rng) * 1000L};
        ::nanosleep(&wait, nullptr);
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ++run.kills;
        reported = drain(fds[0], reported, run, childDiagnostic);
        ::close(fds[0]);
        if (childDiagnostic) fail("the writer saw a diagnostic");

        std::string diagnostic;
        SqliteStoreProvider check(db, [&](const std::string& line) { diagnostic = line; });
        auto value = readAs<double>(check.open(kStore), "counter");
        auto copy = readAs<TextMap>(check.open(kStore), "copy");
        std::int64_t v = value ? static_cast<std::int64_t>(*value) : -1;
        if (!diagnostic.empty()) fail(diagnostic);
        if (!check.persistent()) fail("store not on disk");
        if (v != reported && v != reported + 1)
            fail("counter " + std::to_string(v) + ", last reported flush " + std::to_string(reported));
        if (v > 0 && (!copy || copy->count("n") == 0 || copy->at("n") != std::to_string(v)))
            fail("the two values of one flush disagree at " + std::to_string(v));
        if (v == reported + 1) ++run.killedAfterFlush;
        last = v;
    }
    run.finalValue = last;
    return run;
}

}  // namespace store_test
