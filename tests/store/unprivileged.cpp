// Running part of a test as a user without privileges (CI runs the tests as root).
#include <gtest/gtest.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "support.h"

namespace store_test {
namespace fs = std::filesystem;

// Runs the body in place when the process is not root, and otherwise in a forked child that takes
// over the directory, drops root and sends its outcome back as an exit status.
void asUnprivileged(const fs::path& dir, const std::function<void()>& body) {
    if (::geteuid() != 0) return body();
    constexpr uid_t kNobody = 65534;
    // Text still buffered here would be copied into the child, whose own flush would print it a
    // second time.
    std::fflush(stdout);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::error_code ec;
        bool owned = ::chown(dir.c_str(), kNobody, kNobody) == 0;
        for (auto it = fs::recursive_directory_iterator(dir, ec); owned && it != fs::recursive_directory_iterator();
             it.increment(ec))
            owned = ::lchown(it->path().c_str(), kNobody, kNobody) == 0;
        // The user id goes last, because after giving it up the process may no longer change its
        // groups.
        if (!owned || ::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
            std::fprintf(stderr, "cannot give up root: %s\n", std::strerror(errno));
            std::_Exit(2);
        }
        body();
        std::fflush(stdout);
        std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the unprivileged run ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the unprivileged run failed (its lines are above)";
}

}  // namespace store_test
