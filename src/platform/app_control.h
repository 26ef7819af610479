#pragma once
// Application control: exit, full screen, keep-awake, application-wide key presses.
#include <functional>
#include <map>
#include <string>

namespace platform {

class AppControl {
public:
    virtual ~AppControl() = default;
    virtual void exit() { exitRequested_ = true; }
    bool exitRequested() const { return exitRequested_; }
    virtual void setFullScreen(bool) {}
    virtual bool fullScreen() const { return false; }
    virtual void setKeepAwake(bool) {}

    // Key-down handlers by owner; the key code is the platform's (the Back key is
    // 16777238; desktop keys map onto the same codes where they mean the same).
    void onKeyDown(const void* owner, std::function<void(int)> fn) { keys_[owner] = std::move(fn); }
    void removeKeyDown(const void* owner) { keys_.erase(owner); }
    void keyDown(int code);

private:
    bool exitRequested_ = false;
    std::map<const void*, std::function<void(int)>> keys_;
};

AppControl& app();
void setApp(AppControl* a);

}  // namespace platform
