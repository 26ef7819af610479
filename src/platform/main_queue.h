#pragma once
// Work finished on another thread (an audio channel's end, an HTTP answer) is posted
// here and run on the main loop between ticks, never inside a handler.
#include <functional>
#include <mutex>
#include <vector>

namespace platform {

class MainQueue {
public:
    void post(std::function<void()> fn);
    // Called after every post, on the posting thread: the main loop's way to wake up.
    void setWake(std::function<void()> wake);
    // Runs what was posted before this call; work posted meanwhile waits for the next.
    void drain();
    bool empty() const;

private:
    mutable std::mutex m_;
    std::vector<std::function<void()>> q_;
    std::function<void()> wake_;
};

MainQueue& mainQueue();

}  // namespace platform
