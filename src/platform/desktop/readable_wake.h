#pragma once
// Wakes a sleeping main loop when a descriptor has something to read: a thread waits on it
// and posts an empty job to the main queue, then waits for rearm() (the reader has read)
// before it looks again. The main loop need not wake on a timer to find the data.
#include <condition_variable>
#include <mutex>
#include <thread>

namespace platform::desktop {

class ReadableWake {
public:
    explicit ReadableWake(int fd);
    ~ReadableWake();
    ReadableWake(const ReadableWake&) = delete;
    ReadableWake& operator=(const ReadableWake&) = delete;
    // What was readable has been read: wake again when more arrives.
    void rearm();

private:
    void watch();
    int fd_;
    int stop_[2] = {-1, -1};  // a pipe: written to end the thread
    std::mutex m_;
    std::condition_variable armed_;
    bool waiting_ = true;  // the thread may poll
    bool ending_ = false;
    std::thread thread_;
};

}  // namespace platform::desktop
