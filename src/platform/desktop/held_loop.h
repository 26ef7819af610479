#pragma once
// A loop decoded whole and held in memory in the mixer's format, played pass after pass from
// a start position. Made and freed on the main thread; filled on the audio thread only.
#include <cstdint>
#include <memory>
#include <vector>

namespace platform::desktop {

class HeldLoop {
public:
    // The samples of one pass, shared by every channel that plays them.
    struct Samples {
        std::vector<std::int16_t> data;
        int channels = 1;
        int peak = 0;  // the loudest sample, of 32768
        std::int64_t frames() const { return static_cast<std::int64_t>(data.size()) / channels; }
    };
    using Shared = std::shared_ptr<const Samples>;
    // Interleaved samples of `channels` channels.
    static Shared hold(std::vector<std::int16_t> interleaved, int channels);

    // `passes` < 1 repeats until the channel stops; every pass starts at `startFrame`.
    HeldLoop(Shared samples, std::int64_t startFrame, int passes);

    // Writes `frames` frames, after the last pass silence; returns how many were sound.
    int fill(std::int16_t* out, int frames);
    // True once, after the last pass has been written.
    bool takeEnd();

private:
    Shared samples_;
    std::int64_t start_, pos_;
    int passesLeft_;  // after the current one; < 0: forever
    bool ended_ = false, endTaken_ = false;
};

}  // namespace platform::desktop
