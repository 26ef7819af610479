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
    // Runs what was posted before this call; work posted meanwhile waits for the next.
    void drain();
    bool empty() const;

private:
    mutable std::mutex m_;
    std::vector<std::function<void()>> q_;
};

MainQueue& mainQueue();

}  // namespace platform
