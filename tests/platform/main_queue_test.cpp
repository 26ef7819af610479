#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/main_queue.h"

// The sound thread posts to the main loop's queue until the process is gone: when the app
// ends while it plays (its display gone, the X library calls exit), the queue must still be
// there as the process's statics are torn down.
TEST(MainQueue, OutlivesTheProcessExitWhileAnotherThreadPosts) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        platform::mainQueue().setWake([] {});
        std::atomic<bool> posting{false};
        std::thread([&posting] {
            for (;;) {
                platform::mainQueue().post([] {});
                posting = true;
            }
        }).detach();
        while (!posting) std::this_thread::yield();
        std::exit(0);
    }
    // A fault found at exit can leave the sanitizers' own report waiting on the exit: give up
    // after a while.
    int status = 0;
    pid_t ended = 0;
    for (int i = 0; i < 200 && (ended = waitpid(child, &status, WNOHANG)) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (ended == 0) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        FAIL() << "the process did not end";
    }
    ASSERT_EQ(ended, child);
    EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
}
