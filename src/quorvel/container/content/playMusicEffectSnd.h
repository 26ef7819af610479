#pragma once
// The music player: the track catalogue and play order, the row strip, the loop mode,
// playing, fading and changing tracks, stop and resume, and the running time display.
// It also holds the local stores for every controller, and plays the nature sound effects
// switched by touching the scene (the effect methods live in playMusicEffectSnd_nature.cpp).
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/sound.h"
#include "platform/store.h"
#include "platform/timer.h"
#include "scene/clip.h"

namespace quorvel::container::content {

class playMusicEffectSnd : public scene::Element {
public:
    playMusicEffectSnd();
    ~playMusicEffectSnd() override;

    void FplayMusicEffectSnd(std::shared_ptr<scene::Clip> content);

    // --- catalogue and play order
    void FsetMusicListAry(const std::string& status, int position = 0);
    void FsetPlayListDefault();
    void FrandomPlayList();
    void FroopControl();
    void FsetListBtnEvent();
    void FsetList(int track = 0);
    void FchoiceMusic(scene::Element* row);
    void FchoiceMusicFn(const std::string& state = "");
    static std::string FgetMusicTitleLanguage(const std::string& title) { return title; }

    // --- playing
    void FmusicPlay();
    void FconVol(double v);
    void FloadFailed();
    void FnextMusic(const std::string& request = "");
    void FprevMusic();
    void FmusicCon(const std::string& command);
    void FmusicFadeOut(const std::string& state);
    void FtimeCheck(int seconds);
    void FmusicTime();
    void FprevClick();
    void FnextClick();
    void FprevDown();
    void FnextDown();
    void FprevUp();
    void FnextUp();
    void FprevUpEnter();
    void FnextUpEnter();
    void FhomeDown();
    void FhomeDownEnter();
    void FhomeUp();
    void FhomeUpEnter();
    // The buttons' animation ticks (FhomeDownEnter, FhomeUpEnter, FprevUpEnter,
    // FnextUpEnter), for presses that reach the buttons through a snowflake.
    enum class ButtonTick { homeShrink, homeGrow, prevReturn, nextReturn };
    void startButtonTick(ButtonTick t);
    void stopButtonTick(ButtonTick t);

    // --- nature sound effects: toggles (with a notice), switch-offs (no notice)
    void Ffire();
    void FfootPrint();
    void Friver();
    void Frain();
    void Fwave();
    void Ffire_off();
    void FfootPrint_off();
    void Friver_off();
    void Frain_off();
    void Fwave_off();
    // The toggle and the switch-off of an effect by its name (unknown names do nothing).
    void FtoggleEffect(const std::string& e);
    void FeffectOff(const std::string& e);
    void FplayEffect(const std::string& e);
    // Re-arm ticks of the effects' clips.
    void FfireStateTime();
    void FfootPrintStateTime();
    void FriverStateTime();
    void FrainStateTime();
    void FwaveStateTime();
    void FeffectStateTimeFn(const std::string& e);
    // Tap test on the river and wave buttons.
    void FriverDown();
    void FriverUp();
    void FwaveDown();
    void FwaveUp();
    // Touch sounds: the animals on the ice, Santa and his reindeer.
    void FiceDown();
    void FsantaDown();
    void FhorseDown();
    // Applies eVol (clamped as used) to the effect's channel.
    void FapplyEffectVol(const std::string& e);
    // Volumes as used: music 0 to 1, effects 0 to 2, anything not finite is 1.
    static double musicVolumeOf(double stored);
    static double effectVolumeOf(double stored);

    // One effect's state; the fields are named as the endings of the effect fields.
    struct NatureEffect {
        std::shared_ptr<platform::Sound> snd;        // loaded once
        std::shared_ptr<platform::SoundChannel> sh;  // the loop now playing
        double St = 1;                               // the volume applied to sh
        double Vol = 1;                              // 0 to 2, stored
        bool State = false;                          // switched on
        bool Loaded = false;
        bool EffectSndcanState = true;               // the re-arm lock is open
        int EffectFrameNum = 0;
        bool loading = false;                        // a load of the file is pending
    };
    // By effect name: all five effects exist in every build.
    std::map<std::string, NatureEffect> effects;
    NatureEffect& effect(const std::string& e) { return effects[e]; }
    std::string effectPath = "music/effect";
    int effectCanDelayFrameNum = 30;
    double waveMouseDownPosiX = 0, waveMouseDownPosiY = 0;

    // --- "tonight as last night" (playMusicEffectSnd_mix.cpp): the mix kept in the main
    // store as it changes; with the setting on the app starts with it.
    static int resumeMixGiven;  // from the command line: 1 on, 0 off, -1 the stored setting
    bool resumeMix() const;
    void FtoggleResumeMix();    // flips the stored setting, with its notice
    void FkeepMix();            // stores the effects on, the loop mode and the track

    // --- the unlock state at start
    void FsetPremiumMode();
    struct TimeDis {
        double hoursStr = 0, minutesStr = 0;
    };
    TimeDis FgetTimeDis() const;
    // Whole minutes between two local date-times given as [y, month from 1, d, h, mi, s].
    static double elapsedMs(const platform::IntList& from, const platform::IntList& to);

    // The track number in a file name ("07_Silent_Night.mp3" -> 7; 0 when there is none)
    // and its title ("Silent Night").
    static int trackNumber(const std::string& fileName);
    static std::string trackTitle(const std::string& fileName);
    // "mm : ss" with at least two digits of minutes.
    static std::string timeText(int seconds);

    // The current lock count of the theme, and its constant.
    int lockCount() const;
    void setLockCount(int n);
    int lockConstant() const;

    // --- fields
    std::shared_ptr<scene::Clip> content;
    std::string musicPath = "music/music";
    std::vector<std::string> musicListOriAry;
    std::vector<std::string> musicListArray;
    int totalMusicLen = 0;
    std::vector<int> playListAry;
    int nowTracNum = 1;
    std::string roopMode = "all_roop";
    std::map<std::string, int> lockMusicNum = {
        {"lockMusicNum_ori_ori", 6}, {"lockMusicNum_rerede_ori", 6}, {"lockMusicNum_spring_ori", 6},
        {"lockMusicNum_ori", 0},     {"lockMusicNum_rerede", 0},     {"lockMusicNum_spring", 0},
    };
    double list_set_mc_ori_x = 0;

    std::shared_ptr<platform::Sound> snd;
    std::shared_ptr<platform::SoundChannel> sh;
    double st = 1;
    double musicVol = 1;
    double position = 0;
    std::unique_ptr<platform::Timer> timer;
    std::string totalTimeStr;
    int nowTimeSec = 0;
    double fadeOutVolNum = 0;
    std::string fadeState;
    bool musicPlaying = false;
    int answeredTrack = 0;  // the track the newest load answer was for (`snd` holds it, or none)
    bool liveModeState = false;
    std::vector<std::string> effectAry;

    platform::LocalStore* cookieObject = nullptr;
    platform::LocalStore* cookieObject_notice = nullptr;

private:
    scene::Element* inner(const char* name) const;
    scene::Element* strip() const;
    void setTitles(const std::string& title);
    void setTimes(const std::string& text);
    void startupDecision();
    void listen(scene::Element* e, const std::string& type, int tag, void (playMusicEffectSnd::*fn)());
    void unlisten(scene::Element* e, const std::string& type, int tag);
    void tick(int tag, void (playMusicEffectSnd::*fn)());
    void untick(int tag);
    void notice(const std::string& kind);
    void attachEffectInputs();
    void attachSantaInputs();
    scene::Clip* effectClip(const std::string& e) const;
    void startEffectLoop(const std::string& e);
    void idleSync(const std::string& e);
    void tapDown(const std::string& e);
    void tapUp(const std::string& e, bool over);

    bool FresumeMix();  // at set-up: the stored mix, when the setting is on
    bool quietNotices_ = false;
    bool fading_ = false;
    std::vector<std::string> fadeQueue_;  // the requests the running fade ends in
    bool stopDuringFade_ = false;  // STOP came while the fade ran: its end starts nothing
    unsigned loadSerial_ = 0;
    int failedLoadsInRow_ = 0;
    int stepDir_ = 1;  // the way the last move went: -1 after Previous, else 1
};

}  // namespace quorvel::container::content
