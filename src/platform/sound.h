#pragma once
// Sound playback: one music stream and effect channels.
//
// Loads answer on the main loop. A channel's end is delivered on the main loop too
// (never from the audio thread, never after stop()). Volumes: music 0 to 1, effects
// 0 to 2; a value below 0 is silence; an effect volume above 1 is a gain limited so
// the channel cannot clip.
#include <functional>
#include <memory>
#include <string>

namespace platform {

inline constexpr int kLoopForever = -1;

class SoundChannel {
public:
    virtual ~SoundChannel() = default;
    virtual void stop() = 0;
    virtual bool playing() const = 0;
    // Position within the sound, in ms.
    virtual double positionMs() const = 0;
    virtual void setVolume(double v) = 0;
    virtual double volume() const = 0;
    // Runs on the main loop when the channel has played to its end.
    std::function<void()> onEnd;
};

class Sound {
public:
    virtual ~Sound() = default;
    virtual double lengthMs() const = 0;
    // Plays from `startMs`, `loops` times in all (each pass from startMs); kLoopForever
    // (any count below 1) repeats until stopped. Music is one stream: playing music stops
    // the music that was playing.
    virtual std::shared_ptr<SoundChannel> play(double startMs = 0, int loops = 1) = 0;
};

class SoundSystem {
public:
    virtual ~SoundSystem() = default;
    using Done = std::function<void(std::shared_ptr<Sound>)>;  // nullptr: the load failed
    // A streamed music file.
    virtual void loadMusic(const std::string& path, Done done) = 0;
    // An effect: PCM played from memory; a compressed file decoded as each channel plays it.
    virtual void loadEffect(const std::string& path, Done done) = 0;
    // A sound clip of the scene asset, by id (timeline sounds).
    virtual void playSceneSound(const std::string& id) = 0;

    // A gain over everything that plays (0 to 1), on top of each channel's own volume,
    // which keeps its value. Applied smoothly, never as a step.
    virtual void setMasterGain(double gain) = 0;
    virtual double masterGain() const = 0;
    // Ramps everything to silence over `ms` and returns once it is silent, so that what
    // stops afterwards stops without a click (the end of the app).
    virtual void fadeOutAll(double ms) = 0;
};

SoundSystem* soundSystem();
void setSoundSystem(SoundSystem* s);

}  // namespace platform
