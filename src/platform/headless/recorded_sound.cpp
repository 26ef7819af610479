/*
 * Replaces audio output with a text log and works out positions and ends from the clock. A load
 * measures the file and answers through the main queue with a clip, or with null on failure;
 * playing the clip adds a channel to the shared list. update() has to be called regularly, because
 * it ends the channels whose time has run out and drops the stopped ones. Clips and channels refer
 * back to the system, so it must outlive them.
 */
#include "platform/headless/recorded_sound.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "platform/common/audio_length.h"
#include "platform/main_queue.h"

namespace platform::headless {

namespace {
std::string fileName(const std::string& path) {
    auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
std::string num(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%g", v);
    return b;
}
}  // namespace

class RecordedSound::Channel : public SoundChannel, public std::enable_shared_from_this<Channel> {
public:
    // A channel is playing from its construction, which fixes its start time. Loop counts below 1
    // are stored as 0, meaning endless.
    Channel(RecordedSound& sys, std::string name, double length, double start, int loops)
        : sys_(sys), name_(std::move(name)), length_(length), start_(start), loops_(loops < 1 ? 0 : loops),
          begun_(sys.clock_.nowMs()) {}
    // Stopping does not run onEnd. A second stop, or one after the natural end, changes nothing
    // and logs nothing.
    void stop() override {
        if (!playing_) return;
        playing_ = false;
        stoppedAt_ = positionNow();
        sys_.log.push_back("stop " + name_);
    }
    bool playing() const override { return playing_; }
    double positionMs() const override { return playing_ ? positionNow() : stoppedAt_; }
    void setVolume(double v) override {
        if (v == volume_) return;
        volume_ = v;
        sys_.log.push_back("volume " + name_ + " " + num(v));
    }
    double volume() const override { return volume_; }
    const std::string& name() const { return name_; }
    double endsAt() const {
        if (loops_ == 0) return std::numeric_limits<double>::infinity();  // until stopped
        // Each pass runs from the start offset to the end, not from 0: a 3000 ms sound started at
        // 1000 with 2 loops ends 4000 ms after it began.
        return begun_ + std::max(0.0, length_ - start_) * loops_;
    }
    void end() {
        playing_ = false;
        stoppedAt_ = length_;
        sys_.log.push_back("end " + name_);
        // The posted work holds the channel, since update() may drop it from the list before the
        // handler runs. onEnd is read only then, so a handler set after play() returns is still
        // called.
        auto self = shared_from_this();
        mainQueue().post([self] {
            auto fn = self->onEnd;  // the handler may replace itself
            if (fn) fn();
        });
    }

private:
    double positionNow() const {
        // The lower bound keeps fmod from dividing by zero when the start is at or past the end.
        // With length 3000 and start 1000, 4500 ms after the beginning is 500 ms into the third
        // pass, so the position is 1500.
        const double pass = std::max(1e-9, length_ - start_);
        return start_ + std::fmod(std::max(0.0, sys_.clock_.nowMs() - begun_), pass);
    }
    RecordedSound& sys_;
    std::string name_;
    double length_, start_;
    int loops_;
    double begun_;
    bool playing_ = true;
    double stoppedAt_ = 0;
    double volume_ = 1;
};

class RecordedSound::Clip : public Sound {
public:
    Clip(RecordedSound& sys, std::string name, double length, bool music)
        : sys_(sys), name_(std::move(name)), length_(length), music_(music) {}
    double lengthMs() const override { return length_; }
    std::shared_ptr<SoundChannel> play(double startMs, int loops) override {
        // One music channel plays at a time, and the old one's "stop" line comes before the new
        // "play" line. Effects overlap freely.
        if (music_)
            if (auto old = sys_.music_.lock()) old->stop();
        sys_.log.push_back("play " + name_ + " from " + num(startMs) +
                           (loops < 1 ? std::string(" looped") : " x" + std::to_string(loops)));
        auto ch = std::make_shared<Channel>(sys_, name_, length_, std::max(0.0, startMs), loops);
        sys_.channels_.push_back(ch);
        if (music_) sys_.music_ = ch;
        // This holds for looped plays too. The caller gets a channel that is no longer playing but
        // whose onEnd is still to come.
        if (startMs >= length_) ch->end();  // nothing left to play
        return ch;
    }

private:
    RecordedSound& sys_;
    std::string name_;
    double length_;
    bool music_;
};

void RecordedSound::load(const std::string& path, bool music, Done done) {
    log.push_back(std::string(music ? "loadMusic " : "loadEffect ") + path);
    std::shared_ptr<Sound> sound;
    // A path set to fail and a file whose length cannot be read both leave the sound null, and the
    // callback is still called.
    if (!failAll && !failPaths.count(path))
        if (auto len = audioLengthMs(path)) sound = std::make_shared<Clip>(*this, fileName(path), *len, music);
    auto answer = [done = std::move(done), sound] { done(sound); };
    if (deferLoads) pending_.push_back(std::move(answer));
    else mainQueue().post(std::move(answer));
}

void RecordedSound::answerLoads() {
    // This only moves the answers to the main queue, in the order of the loads; the callbacks run
    // when it is drained.
    for (auto& a : pending_) mainQueue().post(std::move(a));
    pending_.clear();
}

void RecordedSound::loadMusic(const std::string& path, Done done) { load(path, true, std::move(done)); }
void RecordedSound::loadEffect(const std::string& path, Done done) { load(path, false, std::move(done)); }

void RecordedSound::playSceneSound(const std::string& id) { log.push_back("scene " + id); }

void RecordedSound::setMasterGain(double gain) {
    // Clamping comes before the comparison, so asking for 1.5 at full gain counts as no change.
    gain = std::clamp(gain, 0.0, 1.0);
    if (gain == master_) return;
    master_ = gain;
    // A fade changes the gain every frame: the log keeps a line per decibel of it.
    if (gain == 0 || gain == 1 || std::fabs(20 * std::log10(gain / loggedMaster_)) >= 1) {
        // The reference moves only when a line is written, so small steps add up: from 1, a gain
        // of 0.95 is under half a decibel and is not logged, while 0.89 is just over one and is.
        // After a logged 0 the ratio is infinite, so the next gain is logged.
        loggedMaster_ = gain;
        log.push_back("master " + num(gain));
    }
}

void RecordedSound::fadeOutAll(double ms) {
    log.push_back("fadeOutAll " + num(ms));
    // The gain drops at once, whatever the fade time, and the channels keep playing.
    master_ = 0;
}

void RecordedSound::update() {
    const double now = clock_.nowMs();
    std::vector<std::shared_ptr<Channel>> due;
    for (auto it = channels_.begin(); it != channels_.end();) {
        auto ch = *it;
        if (!ch->playing()) {
            it = channels_.erase(it);
            continue;
        }
        // Endless channels have an infinite end and are never due. A channel ended below stays in
        // the list until the next update erases it.
        if (now >= ch->endsAt()) due.push_back(ch);
        ++it;
    }
    for (auto& ch : due) ch->end();
}

int RecordedSound::playingCount() const {
    int n = 0;
    for (auto& ch : channels_)
        if (ch->playing()) ++n;
    return n;
}

int RecordedSound::playingCount(const std::string& file) const {
    int n = 0;
    for (auto& ch : channels_)
        if (ch->playing() && ch->name() == file) ++n;
    return n;
}

SoundChannel* RecordedSound::music() const {
    auto m = music_.lock();
    // The pointer carries no ownership: the channel list keeps the channel alive while it plays,
    // but an update after its end may release it.
    return m && m->playing() ? m.get() : nullptr;
}

}  // namespace platform::headless
