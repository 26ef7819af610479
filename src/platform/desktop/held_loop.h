#pragma once
// A loop decoded whole and held in memory in the mixer's format, played pass after pass from
// a start position. Made and freed on the main thread; filled on the audio thread only.
#include <algorithm>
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
    // Hands on the next `frames` frames in place, span by span: use(samples, atFrame, n) for
    // frames atFrame .. atFrame + n of the block; after the last pass nothing. Returns how
    // many frames were sound.
    template <class Use>
    int read(int frames, Use&& use);
    // True once, after the last pass has been written.
    bool takeEnd();

private:
    Shared samples_;
    std::int64_t start_, pos_;
    int passesLeft_;  // after the current one; < 0: forever
    bool ended_ = false, endTaken_ = false;
};

template <class Use>
int HeldLoop::read(int frames, Use&& use) {
    const std::int64_t total = samples_->frames();
    const std::int16_t* src = samples_->data.data();
    const int ch = samples_->channels;
    int done = 0;
    while (done < frames && !ended_ && total > 0) {
        if (pos_ >= total) {
            if (passesLeft_ == 0) {
                ended_ = true;
                break;
            }
            if (passesLeft_ > 0) --passesLeft_;
            pos_ = start_;
        }
        const int n = static_cast<int>(std::min<std::int64_t>(frames - done, total - pos_));
        use(src + pos_ * ch, done, n);
        pos_ += n;
        done += n;
    }
    if (total <= 0) ended_ = true;
    return done;
}

}  // namespace platform::desktop
