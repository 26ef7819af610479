#pragma once
// Sound for the headless backend: every call is recorded; lengths are the files' real
// lengths; positions and ends follow the virtual clock.
#include <memory>
#include <set>
#include <string>
#include <functional>
#include <vector>

#include "platform/clock.h"
#include "platform/sound.h"

namespace platform::headless {

class RecordedSound : public SoundSystem {
public:
    explicit RecordedSound(const Clock& clock) : clock_(clock) {}

    void loadMusic(const std::string& path, Done done) override;
    void loadEffect(const std::string& path, Done done) override;
    void playSceneSound(const std::string& id) override;
    // Logged as "master <gain>" at 0, at 1 and at each decibel between; "fadeOutAll <ms>"
    // leaves the gain at 0.
    void setMasterGain(double gain) override;
    double masterGain() const override { return master_; }
    void fadeOutAll(double ms) override;

    // Posts the ends that are due by the clock (the host calls this every tick).
    void update();

    // What was asked, one line per call ("loadMusic <path>", "play <file> from 0 x1", ...).
    std::vector<std::string> log;
    // Loads of these paths (or of every path when failAll) fail.
    std::set<std::string> failPaths;
    bool failAll = false;
    // While set, loads wait unanswered until answerLoads() (a slow device's file reads).
    bool deferLoads = false;
    void answerLoads();
    int pendingLoads() const { return static_cast<int>(pending_.size()); }

    // Channels playing now.
    int playingCount() const;
    // Channels playing now of the sound file named `file` ("fire.mp3").
    int playingCount(const std::string& file) const;
    // The music channel playing now, or nullptr.
    SoundChannel* music() const;

    class Channel;
    class Clip;

private:
    friend class Clip;
    friend class Channel;
    void load(const std::string& path, bool music, Done done);
    const Clock& clock_;
    std::vector<std::shared_ptr<Channel>> channels_;  // playing channels live on unheld, as on a device
    std::weak_ptr<Channel> music_;
    double master_ = 1, loggedMaster_ = 1;
    std::vector<std::function<void()>> pending_;
};

}  // namespace platform::headless
