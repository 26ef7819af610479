/*
 * A worker thread alternates between poll() and a condition variable: it clears waiting_ when data
 * arrives, and rearm() sets it again. Without that pause poll() would return at once, over and
 * over, while the data stayed unread.
 */
#include "platform/desktop/readable_wake.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "platform/main_queue.h"

namespace platform::desktop {

ReadableWake::ReadableWake(int fd) : fd_(fd) {
    if (fd_ < 0 || ::pipe2(stop_, O_CLOEXEC) != 0) return;
    thread_ = std::thread([this] { watch(); });
}

ReadableWake::~ReadableWake() {
    if (thread_.joinable()) {
        {
            std::lock_guard lock(m_);
            ending_ = true;
        }
        armed_.notify_one();
        // The notify reaches a thread asleep on armed_; this byte reaches one blocked in poll().
        const char c = 0;
        while (::write(stop_[1], &c, 1) < 0 && errno == EINTR) {
        }
        thread_.join();
    }
    // Only after the join, as the thread polls stop_[0].
    for (int f : stop_)
        if (f >= 0) ::close(f);
}

void ReadableWake::rearm() {
    {
        std::lock_guard lock(m_);
        if (waiting_) return;
        waiting_ = true;
    }
    armed_.notify_one();
}

void ReadableWake::watch() {
    for (;;) {
        {
            std::unique_lock lock(m_);
            armed_.wait(lock, [this] { return waiting_ || ending_; });
            if (ending_) return;
        }
        pollfd p[2] = {{fd_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
        if (::poll(p, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (p[1].revents) return;
        if (!p[0].revents) continue;
        {
            std::lock_guard lock(m_);
            // Cleared before the post: otherwise a quick rearm() could find it still true and
            // return, leaving the thread asleep once it was cleared.
            waiting_ = false;
        }
        mainQueue().post([] {});  // the loop wakes, and reads
        if (p[0].revents & (POLLERR | POLLHUP | POLLNVAL)) return;  // the other end is gone: nothing more comes
    }
}

}  // namespace platform::desktop
