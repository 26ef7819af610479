#pragma once
// A loop decoded whole and held in memory in the mixer's format, played pass after pass from
// a start position. Made and freed on the main thread; filled on the audio thread only.
// The samples are held packed without loss (about two thirds of their 16 bits): in blocks of
// frames, each channel's differences from sample to sample in as few bits as the block's
// largest needs; a block is unpacked as it plays, at a small fraction of what decoding the
// compressed file would cost.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform::desktop {

class HeldLoop {
public:
    static constexpr int kBlockFrames = 64;
    // The samples of one pass, shared by every channel that plays them.
    struct Samples {
        int channels = 1;
        int peak = 0;  // the loudest sample, of 32768
        std::int64_t frameCount = 0;
        // Per block: where its bits start in `bits` (bytes); per block and channel: the first
        // sample and the bits of each difference after it.
        std::vector<std::uint32_t> at;
        std::vector<std::int16_t> first;
        std::vector<std::uint8_t> width;
        std::vector<std::uint8_t> bits;  // with 8 spare bytes at the end for whole-word reads
        std::int64_t frames() const { return frameCount; }
        long bytes() const;  // held, all told
        // Block `b`'s frames, interleaved, into `out` (room for kBlockFrames frames).
        void unpack(std::int64_t b, std::int16_t* out) const;
    };
    using Shared = std::shared_ptr<const Samples>;
    // Interleaved samples of `channels` channels.
    static Shared hold(std::vector<std::int16_t> interleaved, int channels);

    // `passes` < 1 repeats until the channel stops; every pass starts at `startFrame`.
    HeldLoop(Shared samples, std::int64_t startFrame, int passes);

    // Writes `frames` frames, after the last pass silence; returns how many were sound.
    int fill(std::int16_t* out, int frames);
    // Hands on the next `frames` frames, span by span: use(samples, atFrame, n) for frames
    // atFrame .. atFrame + n of the block (the samples valid during the call); after the
    // last pass nothing. Returns how many frames were sound.
    template <class Use>
    int read(int frames, Use&& use);
    // True once, after the last pass has been written.
    bool takeEnd();

private:
    Shared samples_;
    std::int64_t start_, pos_;
    int passesLeft_;  // after the current one; < 0: forever
    bool ended_ = false, endTaken_ = false;
    std::int64_t unpacked_ = -1;       // the block in `block_`
    std::vector<std::int16_t> block_;  // made on the main thread, so the audio thread allocates nothing
};

template <class Use>
int HeldLoop::read(int frames, Use&& use) {
    const std::int64_t total = samples_->frames();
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
        const std::int64_t b = pos_ / kBlockFrames, from = pos_ % kBlockFrames;
        if (b != unpacked_) {
            samples_->unpack(b, block_.data());
            unpacked_ = b;
        }
        const std::int64_t inBlock = std::min<std::int64_t>(kBlockFrames, total - b * kBlockFrames) - from;
        const int n = static_cast<int>(std::min<std::int64_t>(frames - done, inBlock));
        use(block_.data() + from * ch, done, n);
        pos_ += n;
        done += n;
    }
    if (total <= 0) ended_ = true;
    return done;
}

}  // namespace platform::desktop
