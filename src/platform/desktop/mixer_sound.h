#pragma once
// Sound on the desktop through SDL2_mixer: one streamed music channel, effect channels
// (PCM held in memory, compressed loops decoded whole at load) with a clip-limited gain above
// volume 1, and the scene asset's sound clips.
// Ends arrive on the audio thread and are posted to the main loop.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/sound.h"

struct Mix_Chunk;

namespace platform::desktop {

class MixerSound : public SoundSystem {
public:
    // Bytes of a scene sound by id (nullptr when the asset has none).
    using SceneSoundBytes = std::function<const std::vector<std::uint8_t>*(const std::string& id)>;

    explicit MixerSound(SceneSoundBytes sceneSounds);
    ~MixerSound() override;
    // Opens the audio device (a silent one when there is none). False when even that fails.
    bool open();
    // Stops every sound at once (the device stays open).
    void silence();

    void loadMusic(const std::string& path, Done done) override;
    void loadEffect(const std::string& path, Done done) override;
    void playSceneSound(const std::string& id) override;
    void setMasterGain(double gain) override;
    double masterGain() const override;
    void fadeOutAll(double ms) override;

    class Music;
    class Effect;
    class MusicChannel;
    class EffectChannel;

private:
    struct Loader;
    static std::shared_ptr<Sound> loadEffectFile(const std::string& path, int freq, int channels);
    std::unique_ptr<Loader> loader_;
    SceneSoundBytes sceneSounds_;
    std::map<std::string, Mix_Chunk*> sceneChunks_;
    bool open_ = false;
};

}  // namespace platform::desktop
