#include "platform/desktop/mixer_sound.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/main_queue.h"

namespace platform::desktop {

namespace {

constexpr int kChannels = 32;

// Per mixer channel: who plays there now (a generation) and the gain above 1.
struct Slot {
    std::atomic<unsigned> generation{0};
    std::atomic<float> gain{1.0f};
};
std::array<Slot, kChannels> g_slots;
std::atomic<unsigned> g_musicGeneration{0};

// The effect that applies a gain above 1 on a channel (audio thread).
void gainEffect(int channel, void* stream, int len, void*) {
    if (channel < 0 || channel >= kChannels) return;
    const float g = g_slots[channel].gain.load(std::memory_order_relaxed);
    if (g == 1.0f) return;
    auto* s = static_cast<Sint16*>(stream);
    for (int i = 0, n = len / 2; i < n; ++i) s[i] = static_cast<Sint16>(std::clamp(s[i] * g, -32768.0f, 32767.0f));
}

std::function<void(int, unsigned)> g_onChannelEnd;
std::function<void(unsigned)> g_onMusicEnd;

void channelFinished(int channel) {
    if (channel < 0 || channel >= kChannels || !g_onChannelEnd) return;
    g_onChannelEnd(channel, g_slots[channel].generation.load());
}
void musicFinished() {
    if (g_onMusicEnd) g_onMusicEnd(g_musicGeneration.load());
}

double clampVolume(double v, double hi) { return v < 0 ? 0 : std::min(v, hi); }

}  // namespace

// ----- channels

class MixerSound::EffectChannel : public SoundChannel, public std::enable_shared_from_this<EffectChannel> {
public:
    EffectChannel(int channel, unsigned generation, Mix_Chunk* owned, double start, double length, float peak)
        : channel_(channel), generation_(generation), owned_(owned), start_(start), length_(length), peak_(peak),
          begun_(SDL_GetTicks64()) {}
    ~EffectChannel() override { release(); }
    void stop() override {
        if (!playing_) return;
        playing_ = false;
        g_slots[channel_].generation.fetch_add(1);  // the finish callback of this halt is stale
        Mix_HaltChannel(channel_);
        release();
    }
    bool playing() const override { return playing_; }
    double positionMs() const override {
        const double pass = std::max(1.0, length_ - start_);
        return start_ + std::fmod(double(SDL_GetTicks64() - begun_), pass);
    }
    void setVolume(double v) override {
        volume_ = clampVolume(v, 2);
        if (!playing_) return;
        // Up to 1 the mixer's volume; above it a gain, no larger than the sound's headroom.
        const double gain = volume_ > 1 ? std::min(volume_, 1.0 / std::max(peak_, 1e-6f)) : 1;
        g_slots[channel_].gain.store(static_cast<float>(std::max(1.0, gain)));
        Mix_Volume(channel_, static_cast<int>(std::lround(std::min(volume_, 1.0) * MIX_MAX_VOLUME)));
    }
    double volume() const override { return volume_; }
    void finished(unsigned generation) {
        if (!playing_ || generation != generation_) return;
        playing_ = false;
        release();
        auto fn = onEnd;  // the handler may replace itself
        if (fn) fn();
    }
    int channel() const { return channel_; }

private:
    void release() {
        if (owned_) {
            Mix_FreeChunk(owned_);
            owned_ = nullptr;
        }
    }
    int channel_;
    unsigned generation_;
    Mix_Chunk* owned_;  // the tail of a sound played from an offset
    double start_, length_;
    float peak_;
    Uint64 begun_;
    bool playing_ = true;
    double volume_ = 1;
};

class MixerSound::MusicChannel : public SoundChannel {
public:
    MusicChannel(Mix_Music* m, unsigned generation) : music_(m), generation_(generation) {}
    void stop() override {
        if (!playing_) return;
        playing_ = false;
        g_musicGeneration.fetch_add(1);
        Mix_HaltMusic();
    }
    bool playing() const override { return playing_; }
    double positionMs() const override {
        double p = Mix_GetMusicPosition(music_);
        return p < 0 ? 0 : p * 1000.0;
    }
    void setVolume(double v) override {
        volume_ = clampVolume(v, 1);
        if (playing_) Mix_VolumeMusic(static_cast<int>(std::lround(volume_ * MIX_MAX_VOLUME)));
    }
    double volume() const override { return volume_; }
    void finished(unsigned generation) {
        if (!playing_ || generation != generation_) return;
        playing_ = false;
        auto fn = onEnd;
        if (fn) fn();
    }
    void superseded() { playing_ = false; }

private:
    Mix_Music* music_;
    unsigned generation_;
    bool playing_ = true;
    double volume_ = 1;
};

// Channels that may still deliver an end, by mixer channel; the music channel apart.
namespace {
std::array<std::weak_ptr<MixerSound::EffectChannel>, kChannels> g_effectChannels;
std::array<std::shared_ptr<MixerSound::EffectChannel>, kChannels> g_keepPlaying;  // unheld channels play on
std::weak_ptr<MixerSound::MusicChannel> g_musicChannel;
}  // namespace

// ----- sounds

class MixerSound::Music : public Sound {
public:
    explicit Music(Mix_Music* m) : music_(m) {}
    ~Music() override {
        if (auto ch = g_musicChannel.lock()) ch->stop();
        Mix_FreeMusic(music_);
    }
    double lengthMs() const override {
        double d = Mix_MusicDuration(music_);
        return d < 0 ? 0 : d * 1000.0;
    }
    std::shared_ptr<SoundChannel> play(double startMs, int loops) override {
        if (auto old = g_musicChannel.lock()) old->stop();
        const unsigned gen = g_musicGeneration.fetch_add(1) + 1;
        auto ch = std::make_shared<MusicChannel>(music_, gen);
        g_musicChannel = ch;
        Mix_VolumeMusic(MIX_MAX_VOLUME);
        if (Mix_FadeInMusicPos(music_, std::max(1, loops), 0, std::max(0.0, startMs) / 1000.0) != 0) {
            std::fprintf(stderr, "lullora: music did not start: %s\n", Mix_GetError());
            ch->superseded();
        }
        return ch;
    }

private:
    Mix_Music* music_;
};

class MixerSound::Effect : public Sound {
public:
    Effect(Mix_Chunk* c, float peak) : chunk_(c), peak_(peak) {}
    ~Effect() override {
        // Channels playing this chunk stop before it goes.
        for (int i = 0; i < kChannels; ++i)
            if (Mix_GetChunk(i) == chunk_ && Mix_Playing(i)) {
                if (auto ch = g_effectChannels[i].lock()) ch->stop();
                else Mix_HaltChannel(i);
            }
        Mix_FreeChunk(chunk_);
    }
    double lengthMs() const override { return bytesToMs(chunk_->alen); }
    std::shared_ptr<SoundChannel> play(double startMs, int loops) override {
        int freq = 44100, channels = 2;
        Uint16 format = AUDIO_S16SYS;
        Mix_QuerySpec(&freq, &format, &channels);
        const Uint32 frame = static_cast<Uint32>(channels * 2);
        Uint32 offset = static_cast<Uint32>(std::max(0.0, startMs) / 1000.0 * freq) * frame;
        Mix_Chunk* play = chunk_;
        Mix_Chunk* tail = nullptr;
        if (offset > 0) {
            if (offset >= chunk_->alen) offset = chunk_->alen - std::min(chunk_->alen, frame);
            tail = Mix_QuickLoad_RAW(chunk_->abuf + offset, chunk_->alen - offset);
            play = tail;
        }
        const int c = Mix_PlayChannel(-1, play, loops < 1 ? -1 : loops - 1);
        if (c < 0 || c >= kChannels) {
            if (tail) Mix_FreeChunk(tail);
            std::fprintf(stderr, "lullora: no free sound channel: %s\n", Mix_GetError());
            return std::make_shared<EffectChannel>(0, ~0u, nullptr, startMs, lengthMs(), peak_);
        }
        const unsigned gen = g_slots[c].generation.fetch_add(1) + 1;
        g_slots[c].gain.store(1.0f);
        auto ch = std::make_shared<EffectChannel>(c, gen, tail, startMs, lengthMs(), peak_);
        Mix_Volume(c, MIX_MAX_VOLUME);
        g_effectChannels[c] = ch;
        g_keepPlaying[c] = ch;
        return ch;
    }

private:
    static double bytesToMs(Uint32 bytes) {
        int freq = 44100, channels = 2;
        Uint16 format = AUDIO_S16SYS;
        Mix_QuerySpec(&freq, &format, &channels);
        return 1000.0 * bytes / (double(freq) * channels * 2);
    }
    Mix_Chunk* chunk_;
    float peak_;
};

// ----- the system

MixerSound::MixerSound(SceneSoundBytes sceneSounds) : sceneSounds_(std::move(sceneSounds)) {}

MixerSound::~MixerSound() {
    g_onChannelEnd = nullptr;
    g_onMusicEnd = nullptr;
    if (!open_) return;
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    for (auto& k : g_keepPlaying) k.reset();
    for (auto& [id, c] : sceneChunks_) Mix_FreeChunk(c);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool MixerSound::open() {
    auto tryOpen = [] {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 4096) == 0) return true;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    };
    open_ = tryOpen();
    if (!open_) {
        std::fprintf(stderr, "lullora: no sound device (%s); playing silently\n", SDL_GetError());
        SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
        open_ = tryOpen();
    }
    if (!open_) return false;
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
    Mix_AllocateChannels(kChannels);
    for (int i = 0; i < kChannels; ++i) Mix_RegisterEffect(i, gainEffect, nullptr, nullptr);
    g_onChannelEnd = [](int channel, unsigned gen) {
        mainQueue().post([channel, gen] {
            auto ch = g_effectChannels[channel].lock();
            g_keepPlaying[channel].reset();
            if (ch) ch->finished(gen);
        });
    };
    g_onMusicEnd = [](unsigned gen) {
        mainQueue().post([gen] {
            if (auto ch = g_musicChannel.lock()) ch->finished(gen);
        });
    };
    Mix_ChannelFinished(channelFinished);
    Mix_HookMusicFinished(musicFinished);
    return true;
}

void MixerSound::loadMusic(const std::string& path, Done done) {
    std::shared_ptr<Sound> sound;
    if (open_)
        if (Mix_Music* m = Mix_LoadMUS(path.c_str())) sound = std::make_shared<Music>(m);
    if (!sound) std::fprintf(stderr, "lullora: cannot load music %s: %s\n", path.c_str(), Mix_GetError());
    mainQueue().post([done = std::move(done), sound] { done(sound); });
}

void MixerSound::loadEffect(const std::string& path, Done done) {
    std::shared_ptr<Sound> sound;
    if (open_)
        if (Mix_Chunk* c = Mix_LoadWAV(path.c_str())) {
            // The loudest sample decides how much gain the sound can take without clipping.
            int peak = 1;
            auto* s = reinterpret_cast<const Sint16*>(c->abuf);
            for (Uint32 i = 0, n = c->alen / 2; i < n; ++i) peak = std::max(peak, std::abs(int(s[i])));
            sound = std::make_shared<Effect>(c, peak / 32768.0f);
        }
    if (!sound) std::fprintf(stderr, "lullora: cannot load sound %s: %s\n", path.c_str(), Mix_GetError());
    mainQueue().post([done = std::move(done), sound] { done(sound); });
}

void MixerSound::playSceneSound(const std::string& id) {
    if (!open_) return;
    Mix_Chunk*& chunk = sceneChunks_[id];
    if (!chunk) {
        const std::vector<std::uint8_t>* bytes = sceneSounds_ ? sceneSounds_(id) : nullptr;
        if (!bytes || bytes->empty()) return;
        chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size())), 1);
        if (!chunk) return;
    }
    const int c = Mix_PlayChannel(-1, chunk, 0);
    if (c >= 0 && c < kChannels) {
        g_slots[c].generation.fetch_add(1);
        g_slots[c].gain.store(1.0f);
        Mix_Volume(c, MIX_MAX_VOLUME);
    }
}

}  // namespace platform::desktop
