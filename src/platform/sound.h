#pragma once
// Sound playback: one music stream and effect channels. Ends are delivered on the main
// loop. Volumes run from 0; a value below 0 is silence; effect volumes above 1 are a
// gain limited so it cannot clip.
#include <functional>
#include <memory>
#include <string>

namespace platform {

class SoundChannel {
public:
    virtual ~SoundChannel() = default;
    virtual void stop() = 0;
    virtual double positionMs() const = 0;
    virtual void setVolume(double v) = 0;
    virtual double volume() const = 0;
    // Called on the main loop when the channel has played to its end (not after stop()).
    std::function<void()> onEnd;
};

class Sound {
public:
    virtual ~Sound() = default;
    virtual double lengthMs() const = 0;
    // Plays from `startMs`, `loops` times in all (1 = once).
    virtual std::shared_ptr<SoundChannel> play(double startMs = 0, int loops = 1) = 0;
};

class SoundSystem {
public:
    virtual ~SoundSystem() = default;
    // Loads a file by path; `done` runs on the main loop with the sound, or nullptr on failure.
    virtual void load(const std::string& path, std::function<void(std::shared_ptr<Sound>)> done) = 0;
    // Plays a sound clip of the scene asset by its id.
    virtual void playSceneSound(const std::string& id) = 0;
};

SoundSystem* soundSystem();
void setSoundSystem(SoundSystem* s);

}  // namespace platform
