/*
 * Keeps the app's random source and app control behind replaceable pointers, dispatches key
 * presses, and carries work from other threads to the main loop. Posting appends under a lock and
 * then wakes the loop, which runs the batch through drain().
 */
#include <chrono>

#include "platform/app_control.h"
#include "platform/main_queue.h"
#include "platform/random.h"

namespace platform {

namespace {
Random* g_random = nullptr;
AppControl* g_app = nullptr;
}  // namespace

Random& random() {
    static Random fallback(static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    return g_random ? *g_random : fallback;
}
// The pointer is not owned, so it must outlive its use; null brings back the clock-seeded
// fallback.
void setRandom(Random* r) { g_random = r; }

AppControl& app() {
    static AppControl fallback;
    return g_app ? *g_app : fallback;
}
void setApp(AppControl* a) { g_app = a; }

void AppControl::keyDown(int code, bool repeat) {
    if (repeat && !repeating_.count(code)) return;
    // Handlers may add or remove handlers while running: the copy keeps the iteration valid, and
    // the lookup skips an owner removed meanwhile.
    auto copy = keys_;
    for (auto& [owner, fn] : copy)
        if (keys_.count(owner)) fn(code);
}

bool AppControl::wakeOnInput(int code) {
    if (!pictureOff()) return false;
    if (wake_) wake_(code);
    return true;
}

int key::fromName(const std::string& name) {
    static const std::map<std::string, int> names = {
        {"space", kSpace}, {"l", kL}, {"b", kB}, {"r", kR}, {"left", kLeft}, {"right", kRight},  {"up", kUp},
        {"down", kDown},   {"f11", kF11}, {"escape", kBack}, {"back", kBack},
    };
    std::string lower;
    // Folds ASCII letters only, so "F11" finds "f11"; an unknown name gives 0.
    for (char c : name) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    auto it = names.find(lower);
    return it == names.end() ? 0 : it->second;
}

void MainQueue::post(std::function<void()> fn) {
    std::function<void()> wake;
    {
        std::lock_guard<std::mutex> lock(m_);
        q_.push_back(std::move(fn));
        wake = wake_;
    }
    // Called after the lock is released, so the callback may use the queue without deadlock.
    if (wake) wake();
}

void MainQueue::setWake(std::function<void()> wake) {
    std::lock_guard<std::mutex> lock(m_);
    wake_ = std::move(wake);
}

void MainQueue::drain() {
    std::vector<std::function<void()>> work;
    {
        std::lock_guard<std::mutex> lock(m_);
        // Work posted by a running function lands in the emptied queue and waits for the next
        // drain().
        work.swap(q_);
    }
    for (auto& fn : work) fn();
}

bool MainQueue::empty() const {
    std::lock_guard<std::mutex> lock(m_);
    return q_.empty();
}

MainQueue& mainQueue() {
    // Never torn down: other threads (the sound's) may post until the process is gone.
    static MainQueue* const q = new MainQueue;
    return *q;
}

}  // namespace platform
