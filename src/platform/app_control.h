#pragma once
// Application control: exit, full screen, keep-awake, application-wide key presses.
#include <functional>
#include <map>
#include <set>
#include <string>

namespace platform {

// Key codes both backends deliver. Letters are their upper-case ASCII code.
namespace key {
constexpr int kSpace = 32;
constexpr int kL = 'L';
constexpr int kB = 'B';
constexpr int kR = 'R';
constexpr int kLeft = 16777234, kUp = 16777235, kRight = 16777236, kDown = 16777237;
constexpr int kBack = 16777238;  // the phone's Back key; Escape on a desktop
constexpr int kF11 = 16777274;
// "space", "left", "l", "f11", "escape", ... -> its code; 0 for a name it does not know.
int fromName(const std::string& name);
}  // namespace key

class AppControl {
public:
    virtual ~AppControl() = default;
    virtual void exit() { exitRequested_ = true; }
    bool exitRequested() const { return exitRequested_; }
    virtual void setFullScreen(bool on) { full_ = on; }
    virtual bool fullScreen() const { return full_; }
    virtual void setKeepAwake(bool) {}

    // The picture's brightness, 0 to 1: 1 the art as drawn, 0 off (the window black, nothing
    // drawn, the screen let to blank; the keep-awake asked for is held back meanwhile).
    virtual void setBrightness(double level) { brightness_ = level; }
    double brightness() const { return brightness_; }
    bool pictureOff() const { return brightness_ <= 0; }
    // While the picture is off, the first press or key (media keys aside) only wakes it:
    // the host asks here first, with the key's code (0 for a press), and drops the input
    // (and a press's release) when this is true.
    bool wakeOnInput(int code = 0);
    void onWake(std::function<void(int code)> fn) { wake_ = std::move(fn); }

    // Key-down handlers by owner; the key code is the platform's (the Back key is
    // 16777238; desktop keys map onto the same codes where they mean the same).
    void onKeyDown(const void* owner, std::function<void(int)> fn) { keys_[owner] = std::move(fn); }
    void removeKeyDown(const void* owner) { keys_.erase(owner); }
    // A key going down; `repeat` when it is held and the system repeats it. Repeats reach
    // the handlers only for the keys marked as repeating.
    void keyDown(int code, bool repeat = false);
    void setRepeating(int code) { repeating_.insert(code); }

private:
    bool exitRequested_ = false;
    bool full_ = false;
    double brightness_ = 1;
    std::function<void(int)> wake_;
    std::set<int> repeating_;
    std::map<const void*, std::function<void(int)>> keys_;
};

AppControl& app();
void setApp(AppControl* a);

}  // namespace platform
