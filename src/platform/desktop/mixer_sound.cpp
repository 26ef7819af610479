#include "platform/desktop/mixer_sound.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "platform/desktop/desktop_identity.h"
#include "platform/desktop/held_loop.h"
#include "platform/desktop/loop_stream.h"
#include "platform/main_queue.h"

namespace platform::desktop {

namespace {

constexpr int kChannels = 32;

// Per mixer channel: who plays there now (a generation) and its gain. Effects play at the
// mixer's full volume; their whole volume is this gain, which moves to its target over a
// few milliseconds so that no start, stop or volume step clicks.
struct Slot {
    std::atomic<unsigned> generation{0};
    std::atomic<float> target{1.0f};
    std::atomic<float> startAt{-1.0f};  // >= 0: the next block starts from this gain
    float current = 1.0f;               // audio thread only
    float rampTo = 1.0f, step = 0.0f;   // audio thread only: the running ramp
    // A decoded loop, added to the mix after the music's gain while its channel plays (the
    // channel itself plays a muted carrier: the mixer neither copies nor mixes it).
    std::atomic<HeldLoop*> source{nullptr};
};
std::array<Slot, kChannels> g_slots;
std::atomic<unsigned> g_musicGeneration{0};
// Gain change per sample frame for the whole range (set when the device opens); every
// change, however small, takes the ramp's whole time.
std::atomic<float> g_rampStep{1.0f / 265};
std::atomic<int> g_outChannels{2};
constexpr int kRampMs = 6;
constexpr int kBufferFrames = 4096;
// A stopped channel halts after this many ms: by then the mixer has run its ramp to silence
// (the halt is checked once per buffer, before the buffer is mixed).
std::atomic<int> g_stopMs{2 * kRampMs + 200};

void postEndOfStream(int channel, unsigned generation);

// The slot's gain target for the block about to be mixed, its ramp set up (audio thread).
float blockTarget(Slot& slot) {
    const float start = slot.startAt.exchange(-1.0f, std::memory_order_acq_rel);
    if (start >= 0) slot.current = start;
    const float target = slot.target.load(std::memory_order_relaxed);
    if (target != slot.rampTo || start >= 0) {
        slot.rampTo = target;
        slot.step = std::max(std::fabs(target - slot.current), 1e-3f) * g_rampStep.load(std::memory_order_relaxed);
    }
    return target;
}

inline Sint16 clip(int v) { return static_cast<Sint16>(std::clamp(v, -32768, 32767)); }
inline int scaled(int x, int gi) { return (x * gi + 16384) >> 15; }

// out += src * gi / 32768, clipped; in blocks of a fixed length the compiler makes vector code of.
void addScaled(Sint16* __restrict out, const Sint16* __restrict src, int n, int gi) {
    constexpr int kBlock = 32;
    int i = 0;
    for (; i + kBlock <= n; i += kBlock)
        for (int k = 0; k < kBlock; ++k) out[i + k] = clip(out[i + k] + scaled(src[i + k], gi));
    for (; i < n; ++i) out[i] = clip(out[i] + scaled(src[i], gi));
}

// Frames `n` of `src` at the slot's gain, moving along its ramp toward `target`, go into
// `out`: in place of it (src == out) or added to it, clipped. Fixed point throughout.
template <bool kAdd>
void applyGain(Slot& slot, float target, Sint16* out, const Sint16* src, int n, int channels) {
    float g = slot.current;
    int f = 0;
    // The ramp, frame by frame, until the gain has reached its target ...
    for (; f < n && g != target; ++f) {
        g = target > g ? std::min(target, g + slot.step) : std::max(target, g - slot.step);
        const int gi = static_cast<int>(g * 32768.0f + 0.5f);
        for (int c = 0; c < channels; ++c) {
            const int i = f * channels + c;
            out[i] = clip((kAdd ? out[i] : 0) + scaled(src[i], gi));
        }
    }
    slot.current = g;
    // ... then the steady gain.
    const int gi = static_cast<int>(g * 32768.0f + 0.5f);
    const int from = f * channels, to = n * channels;
    if (!kAdd) {
        if (gi == 32768) return;
        for (int i = from; i < to; ++i) out[i] = clip(scaled(src[i], gi));
    } else if (gi != 0) {
        addScaled(out + from, src + from, to - from, gi);
    }
}

// A channel's sound the mixer mixes (audio thread), on signed 16-bit samples: the
// channel's gain applies in place.
void channelGain(int channel, void* stream, int len) {
    if (channel < 0 || channel >= kChannels) return;
    Slot& slot = g_slots[channel];
    const float target = blockTarget(slot);
    if (slot.current == target && target == 1.0f) return;
    const int channels = std::max(1, g_outChannels.load(std::memory_order_relaxed));
    auto* s = static_cast<Sint16*>(stream);
    applyGain<false>(slot, target, s, s, len / (2 * channels), channels);
}

// The held loops, each at its channel's gain, added to the mix in one pass each (audio
// thread). A silent one still moves on: it is where it would be when it sounds again.
void mixHeldLoops(Sint16* stream, int len) {
    const int channels = std::max(1, g_outChannels.load(std::memory_order_relaxed));
    const int frames = len / (2 * channels);
    for (int c = 0; c < kChannels; ++c) {
        Slot& slot = g_slots[c];
        HeldLoop* source = slot.source.load(std::memory_order_acquire);
        if (!source) continue;
        const float target = blockTarget(slot);
        const bool silent = slot.current == 0.0f && target == 0.0f;
        source->read(frames, [&](const std::int16_t* src, int at, int n) {
            if (!silent) applyGain<true>(slot, target, stream + static_cast<std::ptrdiff_t>(at) * channels, src, n, channels);
        });
        if (source->takeEnd()) postEndOfStream(c, slot.generation.load());
    }
}

// What the channels add to the buffer being mixed, sample by sample (audio thread only).
// The mixer writes the music first and adds the channels over it, so the post mix can tell
// the music's part from theirs. Each channel's spans come in order from the buffer's start.
std::vector<std::int32_t> g_channelSum;
std::array<int, kChannels> g_channelSumAt{};
int g_channelSumUsed = 0;

void channelEffect(int channel, void* stream, int len, void*) {
    channelGain(channel, stream, len);
    if (channel < 0 || channel >= kChannels) return;
    const auto* s = static_cast<const Sint16*>(stream);
    int& at = g_channelSumAt[channel];
    const int n = std::min(len / 2, std::max(0, static_cast<int>(g_channelSum.size()) - at));
    for (int i = 0; i < n; ++i) g_channelSum[at + i] += s[i];
    at += n;
    g_channelSumUsed = std::max(g_channelSumUsed, at);
}

std::function<void(int, unsigned)> g_onChannelEnd;
std::function<void(unsigned)> g_onMusicEnd;

void channelFinished(int channel) {
    if (channel < 0 || channel >= kChannels) return;
    g_slots[channel].source.store(nullptr);  // a halted channel's loop is heard no more
    if (!g_onChannelEnd) return;
    g_onChannelEnd(channel, g_slots[channel].generation.load());
}
void musicFinished() {
    if (g_onMusicEnd) g_onMusicEnd(g_musicGeneration.load());
}

// The master gain, applied to the whole mix on the audio thread. It moves toward its
// target by at most `step` per sample frame, so a change is a ramp, never a step (the
// mixer's own volumes have 128 levels: too coarse for a fade to silence).
std::atomic<float> g_masterTarget{1.0f};
std::atomic<float> g_masterApplied{1.0f};
std::atomic<float> g_masterStep{1.0f / 4410.0f};  // the whole range in 100 ms at 44.1 kHz
int g_mixChannels = 2;

void masterGainMix(void*, Uint8* stream, int len) {
    const float target = g_masterTarget.load(std::memory_order_relaxed);
    float g = g_masterApplied.load(std::memory_order_relaxed);
    if (g == 1.0f && target == 1.0f) return;
    const float step = g_masterStep.load(std::memory_order_relaxed);
    auto* s = reinterpret_cast<Sint16*>(stream);
    const int ch = std::max(1, g_mixChannels), frames = len / (2 * ch);
    // In fixed point, as the channels' gains (a float rounded per sample cost three times as much).
    for (int f = 0; f < frames; ++f) {
        if (g < target) g = std::min(target, g + step);
        else if (g > target) g = std::max(target, g - step);
        const int gi = static_cast<int>(g * 32768.0f + 0.5f);
        for (int c = 0; c < ch; ++c) {
            Sint16& v = s[f * ch + c];
            v = static_cast<Sint16>((v * gi + 16384) >> 15);
        }
    }
    g_masterApplied.store(g, std::memory_order_relaxed);
}

// The music's own gain (its volume), applied in the post mix to the music's part of the
// buffer (all of it less what the channels added): a volume change, a stop or a start from a
// position is a ramp of a few milliseconds, never a cut. At silence a stop's halt goes to the
// main loop.
constexpr int kMusicRampMs = 10;
constexpr int kExitRampMs = 10;
std::atomic<float> g_musicTarget{1.0f};
std::atomic<float> g_musicApplied{1.0f};
std::atomic<float> g_musicStep{1.0f / 441.0f};  // per frame: the whole range in one ramp
std::atomic<unsigned> g_musicHalt{0};  // the stop whose halt waits for silence; 0: none
unsigned g_musicHaltPosted = 0;        // audio thread only
void haltStoppedMusic(unsigned halt);
// The music falls to silence and then halts; an end it reports meanwhile is stale.
void rampMusicToHalt() {
    g_musicHalt.store(g_musicGeneration.fetch_add(1) + 1);
    g_musicTarget.store(0.0f);
}

void musicGainMix(Uint8* stream, int len) {
    const float target = g_musicTarget.load(std::memory_order_relaxed);
    float g = g_musicApplied.load(std::memory_order_relaxed);
    if (g == 1.0f && target == 1.0f) return;
    // Every change takes the ramp's whole time, however small: the last step of a fade too.
    static float rampTo = 1.0f, step = 0.0f;
    if (target != rampTo) {
        rampTo = target;
        step = std::max(std::fabs(target - g), 1e-3f) * g_musicStep.load(std::memory_order_relaxed);
    }
    auto* s = reinterpret_cast<Sint16*>(stream);
    const int ch = std::max(1, g_mixChannels), frames = len / (2 * ch);
    const int summed = g_channelSumUsed;
    for (int f = 0; f < frames; ++f) {
        if (g < target) g = std::min(target, g + step);
        else if (g > target) g = std::max(target, g - step);
        for (int c = 0; c < ch; ++c) {
            const int i = f * ch + c;
            const int channels = i < summed ? g_channelSum[static_cast<std::size_t>(i)] : 0;
            const float music = static_cast<float>(s[i] - channels);
            s[i] = static_cast<Sint16>(std::clamp(static_cast<int>(std::lround(channels + music * g)), -32768, 32767));
        }
    }
    g_musicApplied.store(g, std::memory_order_relaxed);
    const unsigned halt = g_musicHalt.load();
    if (g == 0.0f && halt != 0 && halt != g_musicHaltPosted) {
        g_musicHaltPosted = halt;
        platform::mainQueue().post([halt] { haltStoppedMusic(halt); });
    }
}

void postMix(void*, Uint8* stream, int len) {
    musicGainMix(stream, len);
    mixHeldLoops(reinterpret_cast<Sint16*>(stream), len);
    masterGainMix(nullptr, stream, len);
    if (g_channelSumUsed > 0) std::fill_n(g_channelSum.begin(), g_channelSumUsed, 0);
    g_channelSumUsed = 0;
    g_channelSumAt.fill(0);
}

double clampVolume(double v, double hi) { return v < 0 ? 0 : std::min(v, hi); }

}  // namespace

// ----- channels

// What the mixer reads while a channel plays, beyond the sound itself: the tail chunk of a
// sound played from an offset, or the held loop a channel reads. Freed once the channel
// has halted.
struct Held {
    Mix_Chunk* tail = nullptr;
    std::unique_ptr<HeldLoop> stream;
    void free(int channel) {
        if (tail) Mix_FreeChunk(tail);
        tail = nullptr;
        if (!stream) return;
        HeldLoop* mine = stream.get();
        g_slots[channel].source.compare_exchange_strong(mine, nullptr);
        stream.reset();
    }
};

class MixerSound::EffectChannel : public SoundChannel, public std::enable_shared_from_this<EffectChannel> {
public:
    EffectChannel(const Effect* from, int channel, unsigned generation, Held held, double start, double length,
                  float headroom)
        : from_(from), channel_(channel), generation_(generation), held_(std::move(held)), start_(start),
          length_(length), headroom_(headroom), begun_(SDL_GetTicks64()) {}
    ~EffectChannel() override { held_.free(channel_); }
    // Ramps to silence, then the mixer halts the channel.
    void stop() override {
        if (!playing_) return;
        playing_ = false;
        const unsigned halt = g_slots[channel_].generation.fetch_add(1) + 1;  // this halt's end is stale
        g_slots[channel_].target.store(0.0f);
        Mix_ExpireChannel(channel_, g_stopMs.load());
        retire(halt);
    }
    // Halts at once (the sound itself is going away).
    void haltNow() {
        if (playing_) g_slots[channel_].generation.fetch_add(1);
        playing_ = false;
        Mix_HaltChannel(channel_);
        held_.free(channel_);
    }
    bool playing() const override { return playing_; }
    double positionMs() const override {
        const double pass = std::max(1.0, length_ - start_);
        return start_ + std::fmod(double(SDL_GetTicks64() - begun_), pass);
    }
    // 0 to 2, as a gain scaled by the sound's headroom, so that 2 reaches at most full level.
    void setVolume(double v) override {
        volume_ = clampVolume(v, 2);
        if (playing_) g_slots[channel_].target.store(static_cast<float>(volume_ * headroom_));
    }
    double volume() const override { return volume_; }
    void finished(unsigned generation) {
        if (!playing_ || generation != generation_) return;
        playing_ = false;
        held_.free(channel_);
        auto fn = onEnd;  // the handler may replace itself
        if (fn) fn();
    }
    const Effect* from() const { return from_; }
    unsigned generation() const { return generation_; }

private:
    // What the mixer still reads during the ramp is freed when the channel has halted.
    void retire(unsigned halt);
    const Effect* from_;
    int channel_;
    unsigned generation_;
    Held held_;
    double start_, length_;
    float headroom_;
    Uint64 begun_;
    bool playing_ = true;
    double volume_ = 1;
};

class MixerSound::MusicChannel : public SoundChannel {
public:
    MusicChannel(Mix_Music* m, unsigned generation) : music_(m), generation_(generation) {}
    // Ramps the music to silence; the post mix then has it halted.
    void stop() override {
        if (!playing_) return;
        playing_ = false;
        rampMusicToHalt();
    }
    bool plays(const Mix_Music* m) const { return music_ == m; }
    bool playing() const override { return playing_; }
    double positionMs() const override {
        double p = Mix_GetMusicPosition(music_);
        return p < 0 ? 0 : p * 1000.0;
    }
    void setVolume(double v) override {
        volume_ = clampVolume(v, 1);
        if (playing_) g_musicTarget.store(static_cast<float>(volume_));  // a ramp, not a step per buffer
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
// What stopped channels still read, with the generation their halt reports.
struct Retired {
    Held held;
    unsigned halt = 0;
};
std::array<Retired, kChannels> g_retired;
// Frees what a halted channel read; `halt` names the halt (any, when absent).
void freeRetired(int channel, std::optional<unsigned> halt = std::nullopt) {
    Retired& r = g_retired[channel];
    if (!halt || r.halt == *halt) r.held.free(channel);
}
// A silent, muted chunk that held loops play over, looping until the channel stops.
std::vector<Uint8> g_carrierBytes;
Mix_Chunk* g_carrier = nullptr;

// A streamed sound has played its last pass: the channel halts on the main loop, which
// delivers its end like any other (unless it was stopped or replaced meanwhile).
void postEndOfStream(int channel, unsigned generation) {
    platform::mainQueue().post([channel, generation] {
        if (g_slots[channel].generation.load() == generation && Mix_Playing(channel)) Mix_HaltChannel(channel);
    });
}
}  // namespace

// A channel that plays nothing (channels are started on the main thread only), with the
// channel effect in place: the mixer drops a channel's effects whenever it halts.
int freeChannel() {
    for (int i = 0; i < kChannels; ++i)
        if (!Mix_Playing(i)) {
            Mix_UnregisterAllEffects(i);
            Mix_RegisterEffect(i, channelEffect, nullptr, nullptr);
            return i;
        }
    return -1;
}

void MixerSound::EffectChannel::retire(unsigned halt) {
    if (!held_.tail && !held_.stream) return;
    // A channel halts before it is played again, so what was retired there before is unread.
    freeRetired(channel_);
    g_retired[channel_].held = std::move(held_);
    g_retired[channel_].halt = halt;
    held_ = Held{};
}

// The music last started, and sounds let go while their stop still ramps: freed once the
// music has halted or another has taken its place (main thread).
namespace {
Mix_Music* g_startedMusic = nullptr;
std::vector<Mix_Music*> g_retiredMusic;
void freeRetiredMusic() {
    for (Mix_Music* m : g_retiredMusic) Mix_FreeMusic(m);
    g_retiredMusic.clear();
}

void haltStoppedMusic(unsigned halt) {
    if (g_musicHalt.load() != halt) return;  // played again meanwhile
    g_musicHalt.store(0);
    Mix_HaltMusic();
    g_startedMusic = nullptr;
    freeRetiredMusic();
}
}  // namespace

// ----- sounds

class MixerSound::Music : public Sound {
public:
    explicit Music(Mix_Music* m) : music_(m) {}
    ~Music() override {
        if (auto ch = g_musicChannel.lock(); ch && ch->plays(music_)) ch->stop();
        // Still sounding (its channel may be gone already): freed once its ramp has ended.
        if (g_startedMusic == music_ && Mix_PlayingMusic()) {
            if (g_musicHalt.load() == 0) rampMusicToHalt();
            g_retiredMusic.push_back(music_);
            return;
        }
        if (g_startedMusic == music_) g_startedMusic = nullptr;
        Mix_FreeMusic(music_);
    }
    double lengthMs() const override {
        double d = Mix_MusicDuration(music_);
        return d < 0 ? 0 : d * 1000.0;
    }
    std::shared_ptr<SoundChannel> play(double startMs, int loops) override {
        if (auto old = g_musicChannel.lock()) old->stop();
        // Starting replaces the old music at once: let an audible one finish its ramp first.
        if (g_musicHalt.load() != 0 && Mix_PlayingMusic()) {
            const Uint64 end = SDL_GetTicks64() + 400;
            while (g_musicApplied.load() > 0.0f && SDL_GetTicks64() < end) SDL_Delay(1);
        }
        g_musicHalt.store(0);
        const unsigned gen = g_musicGeneration.fetch_add(1) + 1;
        auto ch = std::make_shared<MusicChannel>(music_, gen);
        g_musicChannel = ch;
        Mix_VolumeMusic(MIX_MAX_VOLUME);
        if (Mix_FadeInMusicPos(music_, std::max(1, loops), 0, std::max(0.0, startMs) / 1000.0) != 0) {
            std::fprintf(stderr, "lullora: music did not start: %s\n", Mix_GetError());
            ch->superseded();
        }
        g_startedMusic = music_;
        freeRetiredMusic();  // none of them plays now
        // From silence (after a stop) the music ramps in: a start mid-track does not click.
        g_musicTarget.store(1.0f);
        return ch;
    }

private:
    Mix_Music* music_;
};

// An effect: PCM the mixer decoded, or a compressed loop decoded whole at load and held, which
// each channel plays over the silent carrier: nothing is decoded while it plays.
class MixerSound::Effect : public Sound {
public:
    // The gain at volume 1: the whole file, unless it is louder than half of full level.
    Effect(Mix_Chunk* c, float peak) : chunk_(c), headroom_(headroomFor(peak)), lengthMs_(bytesToMs(c->alen)) {}
    explicit Effect(HeldLoop::Shared held)
        : held_(std::move(held)), headroom_(headroomFor(held_->peak / 32768.0f)), lengthMs_(framesToMs(held_->frames())) {}
    ~Effect() override {
        // Channels playing this sound stop before it goes.
        for (int i = 0; i < kChannels; ++i) {
            auto ch = g_effectChannels[i].lock();
            if (ch && ch->from() == this && ch->playing()) ch->haltNow();
            else if (chunk_ && Mix_GetChunk(i) == chunk_ && Mix_Playing(i)) Mix_HaltChannel(i);
        }
        if (chunk_) Mix_FreeChunk(chunk_);
    }
    double lengthMs() const override { return lengthMs_; }
    std::shared_ptr<SoundChannel> play(double startMs, int loops) override {
        int freq = 44100, channels = 2;
        Uint16 format = AUDIO_S16SYS;
        Mix_QuerySpec(&freq, &format, &channels);
        Held held;
        Mix_Chunk* play = chunk_;
        int repeats = loops < 1 ? -1 : loops - 1;
        if (held_) {
            const auto from = std::llround(std::max(0.0, startMs) / 1000.0 * freq);
            held.stream = std::make_unique<HeldLoop>(held_, from, loops);
            play = g_carrier;
            repeats = -1;  // the stream decides when the sound ends
        } else {
            const Uint32 frame = static_cast<Uint32>(channels * 2);
            Uint32 offset = static_cast<Uint32>(std::max(0.0, startMs) / 1000.0 * freq) * frame;
            if (offset > 0) {
                if (offset >= chunk_->alen) offset = chunk_->alen - std::min(chunk_->alen, frame);
                held.tail = Mix_QuickLoad_RAW(chunk_->abuf + offset, chunk_->alen - offset);
                play = held.tail;
            }
        }
        // The channel starts from silence: a free one is primed before it starts. A held loop
        // is mixed in the post mix: its channel has no effect for the mixer to run.
        const int free = (play && (!held_ || held.stream)) ? freeChannel() : -1;
        if (free >= 0) {
            if (held.stream) Mix_UnregisterAllEffects(free);
            g_slots[free].startAt.store(0.0f);
            g_slots[free].target.store(headroom_);
        }
        const int c = free < 0 ? -1 : Mix_PlayChannel(free, play, repeats);
        if (c >= 0 && c < kChannels) g_slots[c].source.store(held.stream.get(), std::memory_order_release);
        if (c < 0 || c >= kChannels) {
            if (held.tail) Mix_FreeChunk(held.tail);
            std::fprintf(stderr, "lullora: no free sound channel: %s\n", Mix_GetError());
            return std::make_shared<EffectChannel>(this, 0, ~0u, Held{}, startMs, lengthMs(), headroom_);
        }
        const unsigned gen = g_slots[c].generation.fetch_add(1) + 1;
        auto ch = std::make_shared<EffectChannel>(this, c, gen, std::move(held), startMs, lengthMs(), headroom_);
        ch->setVolume(1);
        g_effectChannels[c] = ch;
        g_keepPlaying[c] = ch;
        return ch;
    }

private:
    static float headroomFor(float peak) { return std::min(1.0f, 0.4995f / std::max(peak, 1e-6f)); }
    static double framesToMs(std::int64_t frames) {
        int freq = 44100, channels = 2;
        Uint16 format = AUDIO_S16SYS;
        Mix_QuerySpec(&freq, &format, &channels);
        return 1000.0 * static_cast<double>(frames) / std::max(1, freq);
    }
    static double bytesToMs(Uint32 bytes) {
        int freq = 44100, channels = 2;
        Uint16 format = AUDIO_S16SYS;
        Mix_QuerySpec(&freq, &format, &channels);
        return framesToMs(bytes / (channels * 2));
    }
    Mix_Chunk* chunk_ = nullptr;
    HeldLoop::Shared held_;
    float headroom_;
    double lengthMs_;
};

// ----- the system

MixerSound::MixerSound(SceneSoundBytes sceneSounds) : sceneSounds_(std::move(sceneSounds)) {}

MixerSound::~MixerSound() {
    loader_.reset();
    g_onChannelEnd = nullptr;
    g_onMusicEnd = nullptr;
    if (!open_) return;
    Mix_SetPostMix(nullptr, nullptr);
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    g_musicHalt.store(0);
    g_startedMusic = nullptr;
    freeRetiredMusic();
    for (auto& k : g_keepPlaying) k.reset();
    for (int i = 0; i < kChannels; ++i) freeRetired(i);
    for (auto& [id, c] : sceneChunks_) Mix_FreeChunk(c);
    if (g_carrier) Mix_FreeChunk(g_carrier);
    g_carrier = nullptr;
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void MixerSound::silence() {
    if (!open_) return;
    fadeOutAll(kExitRampMs);  // the sound ramps down before it ends
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    SDL_PauseAudio(1);
}

bool MixerSound::open() {
    const QuietSoundLibraries quiet;  // the line below says what happened
    auto tryOpen = [] {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, kBufferFrames) == 0) return true;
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
    int freq = 44100, outChannels = 2;
    Uint16 format = AUDIO_S16SYS;
    Mix_QuerySpec(&freq, &format, &outChannels);
    g_rampStep.store(1000.0f / (float(kRampMs) * std::max(1, freq)));
    g_outChannels.store(outChannels);
    g_stopMs.store(2 * kRampMs + 2 * (1000 * kBufferFrames / std::max(1, freq)) + 10);
    g_mixChannels = outChannels;
    g_masterStep.store(1.0f / (0.1f * static_cast<float>(freq)));
    g_masterTarget.store(1.0f);  // a device opened again after silence() starts at full gain
    g_masterApplied.store(1.0f);
    g_musicStep.store(1000.0f / (float(kMusicRampMs) * std::max(1, freq)));
    // Room for a few buffers of the device's size, whatever it turned out to be.
    g_channelSum.assign(static_cast<std::size_t>(4 * kBufferFrames * std::max(1, outChannels)), 0);
    Mix_SetPostMix(postMix, nullptr);
    for (int i = 0; i < kChannels; ++i) Mix_Volume(i, MIX_MAX_VOLUME);
    g_carrierBytes.assign(static_cast<std::size_t>(kBufferFrames) * 2 * std::max(1, outChannels), 0);
    g_carrier = Mix_QuickLoad_RAW(g_carrierBytes.data(), static_cast<Uint32>(g_carrierBytes.size()));
    if (g_carrier) Mix_VolumeChunk(g_carrier, 0);  // the mixer skips it; the loop it carries is mixed after
    // The end of a halt reaches the main loop later: by then the channel may play again,
    // so only what belongs to that halt is let go.
    g_onChannelEnd = [](int channel, unsigned gen) {
        mainQueue().post([channel, gen] {
            auto ch = g_effectChannels[channel].lock();
            auto& kept = g_keepPlaying[channel];
            if (kept && (!kept->playing() || kept->generation() == gen)) kept.reset();
            freeRetired(channel, gen);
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

namespace {

// A sound file is a regular file of at most this size: a FIFO or a device would block its
// reader for good, a huge file would stall it and fill the memory.
constexpr std::uintmax_t kMaxSoundBytes = 32u << 20;

// Opens `path` for reading if it is such a file (-1 with the reason in `why` if not).
// What is plainly not a regular file is not opened at all (a writer at a FIFO's other end
// would see a reader); the open file is checked again, in case the path changed meanwhile.
int openSoundFile(const std::string& path, std::string& why) {
    struct stat before {};
    if (::stat(path.c_str(), &before) == 0 && !S_ISREG(before.st_mode)) {
        why = "not a regular file";
        return -1;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        why = std::strerror(errno);
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) why = "not a regular file";
    else if (static_cast<std::uintmax_t>(st.st_size) > kMaxSoundBytes)
        why = std::to_string(st.st_size) + " bytes, more than the " + std::to_string(kMaxSoundBytes >> 20) +
              " MiB a sound may have";
    else return fd;
    ::close(fd);
    return -1;
}

}  // namespace

void MixerSound::loadMusic(const std::string& path, Done done) {
    std::shared_ptr<Sound> sound;
    std::string why;
    if (const int fd = openSoundFile(path, why); fd >= 0) {
        ::close(fd);
        if (open_)
            if (Mix_Music* m = Mix_LoadMUS(path.c_str())) sound = std::make_shared<Music>(m);
        if (!sound) why = Mix_GetError();
    }
    if (!sound) std::fprintf(stderr, "lullora: cannot load music %s: %s\n", path.c_str(), why.c_str());
    mainQueue().post([done = std::move(done), sound] { done(sound); });
}

namespace {

// MPEG audio: an ID3 tag or a frame sync at the start.
bool looksCompressed(const std::vector<std::uint8_t>& b) {
    if (b.size() >= 3 && b[0] == 'I' && b[1] == 'D' && b[2] == '3') return true;
    return b.size() >= 2 && b[0] == 0xFF && (b[1] & 0xE0) == 0xE0;
}

// The whole file (nullptr with the reason in `why` when it is not a sound file or unreadable).
std::shared_ptr<const std::vector<std::uint8_t>> readFile(const std::string& path, std::string& why) {
    const int fd = openSoundFile(path, why);
    if (fd < 0) return nullptr;
    auto bytes = std::make_shared<std::vector<std::uint8_t>>();
    std::uint8_t buf[65536];
    ssize_t n = 0;
    while (bytes->size() <= kMaxSoundBytes && (n = ::read(fd, buf, sizeof buf)) > 0) bytes->insert(bytes->end(), buf, buf + n);
    ::close(fd);
    if (n < 0) why = std::strerror(errno);
    else if (bytes->size() > kMaxSoundBytes) why = "grew past the size a sound may have";
    else return bytes;
    return nullptr;
}

}  // namespace

// Effects are read and decoded on a thread of their own: the frame loop runs on while a
// big file loads. Its answers reach the main loop like any other.
struct MixerSound::Loader {
    std::mutex m;
    std::condition_variable wake;
    std::deque<std::function<void()>> jobs;
    bool stopping = false;
    std::thread worker{[this] {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(m);
                wake.wait(lock, [this] { return stopping || !jobs.empty(); });
                if (jobs.empty()) return;
                job = std::move(jobs.front());
                jobs.pop_front();
            }
            job();
        }
    }};
    void add(std::function<void()> job) {
        {
            std::lock_guard lock(m);
            jobs.push_back(std::move(job));
        }
        wake.notify_one();
    }
    ~Loader() {
        {
            std::lock_guard lock(m);
            stopping = true;
        }
        wake.notify_one();
        worker.join();  // what was asked for is still answered
    }
};

void MixerSound::loadEffect(const std::string& path, Done done) {
    int freq = 44100, channels = 2;
    if (open_) {
        Uint16 format = AUDIO_S16SYS;
        Mix_QuerySpec(&freq, &format, &channels);
    }
    if (!loader_) loader_ = std::make_unique<Loader>();
    loader_->add([isOpen = open_, path, freq, channels, done = std::move(done)]() mutable {
        std::shared_ptr<Sound> sound = isOpen ? loadEffectFile(path, freq, channels) : nullptr;
        // The answer holds the only reference: the sound is let go on the main loop.
        mainQueue().post([done = std::move(done), sound = std::move(sound)] { done(sound); });
    });
}

std::shared_ptr<Sound> MixerSound::loadEffectFile(const std::string& path, int freq, int channels) {
    std::shared_ptr<Sound> sound;
    std::string why;
    auto bytes = readFile(path, why);
    if (!bytes) {
        std::fprintf(stderr, "lullora: cannot load sound %s: %s\n", path.c_str(), why.c_str());
        return nullptr;
    }
    if (looksCompressed(*bytes))
        if (auto d = LoopStream::decode(bytes, freq, channels); d && !d->empty())
            sound = std::make_shared<Effect>(HeldLoop::hold(std::move(*d), channels));
    if (!sound)
        if (Mix_Chunk* c = Mix_LoadWAV_RW(SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size())), 1)) {
            // The loudest sample decides how much gain the sound can take without clipping.
            int peak = 1;
            auto* s = reinterpret_cast<const Sint16*>(c->abuf);
            for (Uint32 i = 0, n = c->alen / 2; i < n; ++i) peak = std::max(peak, std::abs(int(s[i])));
            sound = std::make_shared<Effect>(c, peak / 32768.0f);
        }
#if defined(__GLIBC__)
    // Decoding grew and dropped buffers several times the loop's size; give them back.
    if (sound) malloc_trim(0);
#endif
    if (!sound) std::fprintf(stderr, "lullora: cannot load sound %s: %s\n", path.c_str(), Mix_GetError());
    return sound;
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
    const int c = freeChannel();
    if (c < 0) return;
    g_slots[c].source.store(nullptr);
    g_slots[c].generation.fetch_add(1);
    g_slots[c].startAt.store(1.0f);
    g_slots[c].target.store(1.0f);
    Mix_PlayChannel(c, chunk, 0);
}

}  // namespace platform::desktop

namespace platform::desktop {

void MixerSound::setMasterGain(double gain) { g_masterTarget.store(static_cast<float>(std::clamp(gain, 0.0, 1.0))); }

double MixerSound::masterGain() const { return g_masterTarget.load(); }

void MixerSound::fadeOutAll(double ms) {
    g_masterTarget.store(0.0f);
    if (!open_) return;
    int freq = 44100, channels = 2;
    Uint16 format = AUDIO_S16SYS;
    Mix_QuerySpec(&freq, &format, &channels);
    g_masterStep.store(1.0f / static_cast<float>(std::max(1.0, ms / 1000.0 * freq)));
    // The audio thread ramps; wait for it to reach silence, then for the device to play
    // the last mixed buffer (a few of them at most).
    const Uint64 end = SDL_GetTicks64() + static_cast<Uint64>(ms) + 1000;
    while (g_masterApplied.load() > 0.0f && SDL_GetTicks64() < end) SDL_Delay(5);
    SDL_Delay(static_cast<Uint32>(std::lround(2 * 4096 * 1000.0 / std::max(1, freq))));
}

}  // namespace platform::desktop
