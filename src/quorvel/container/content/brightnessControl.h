#pragma once
// The picture's brightness for a dark bedroom: 100 % (the art as drawn), 50 %, 25 % or off,
// kept in the main store. Key B steps through the levels; while off the window is black and
// the first press or key only lights it again at the last lit level. With the sleep timer's
// wind-down the picture also fades with the sound and goes off as the night ends.
// The sounds and the media controls never depend on it.
namespace quorvel::container::content {

class brightnessControl {
public:
    // The levels in the order key B steps through them, in percent (0: off).
    static constexpr int kLevels[] = {100, 50, 25, 0};
    // Steps the picture takes over a wind-down's fade (each makes the rasters anew).
    static constexpr int kFadeSteps = 16;
    // A level given at start (the command line), stored at set-up; -1: none.
    static int brightnessGiven;
    // True when `percent` is one of kLevels.
    static bool isLevel(int percent);

    brightnessControl() = default;
    ~brightnessControl();
    brightnessControl(const brightnessControl&) = delete;
    brightnessControl& operator=(const brightnessControl&) = delete;

    // Set-up: the stored (or given) level, key B, the wake from off; shows the level.
    void FbrightnessControl();
    // 100 -> 50 -> 25 -> off -> 100.
    void Fstep();
    // The first key or press (`code` 0) on a picture that is off: key B steps on to 100 %,
    // anything else lights the last lit level. A lit picture stays as it is.
    void Fwake(int code = 0);
    // The wind-down's share of the picture, 1 (none) to 0 (the night's end).
    void FsetFade(double share);

    int level = 100;     // percent, one of kLevels
    int litLevel = 100;  // the last level other than off
    double fade = 1;     // the wind-down's share, in kFadeSteps steps

    // What the picture shows now, 0 to 1.
    double picture() const { return level / 100.0 * fade; }

private:
    void setLevel(int percent);
    void storeLevel();
    void apply();
    bool listening_ = false;
};

}  // namespace quorvel::container::content
