/*
 * Packs one decoded pass of 16-bit audio into blocks of sample differences and plays it back from
 * them. hold() first measures each block, then writes its bits; unpack() reverses one block, so
 * both must walk channels, frames and bit positions in the same order. Playback runs through
 * read(), which fill() wraps with a copy and trailing silence; read() moves the position, counts
 * passes and sets the flag that takeEnd() hands out once.
 */
#include "platform/desktop/held_loop.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace platform::desktop {

namespace {

// Folds the sign into the lowest bit, so small differences of either sign stay small: 0, -1, 1, -2
// become 0, 1, 2, 3. Two 16-bit samples differ by at most 65535, so the result fits in 17 bits.
std::uint32_t zigzag(int d) { return (static_cast<std::uint32_t>(d) << 1) ^ static_cast<std::uint32_t>(d >> 31); }
int unzigzag(std::uint32_t z) { return static_cast<int>(z >> 1) ^ -static_cast<int>(z & 1); }

int widthOf(std::uint32_t z) {
    int w = 0;
    while (z >> w) ++w;
    return w;
}

}  // namespace

long HeldLoop::Samples::bytes() const {
    return static_cast<long>(at.size() * sizeof at[0] + first.size() * sizeof first[0] + width.size() + bits.size());
}

HeldLoop::Shared HeldLoop::hold(std::vector<std::int16_t> in, int channels) {
    auto s = std::make_shared<Samples>();
    const int ch = std::max(1, channels);
    s->channels = ch;
    s->frameCount = static_cast<std::int64_t>(in.size()) / ch;
    for (std::int16_t v : in) s->peak = std::max(s->peak, std::abs(int(v)));
    const std::int64_t blocks = (s->frameCount + kBlockFrames - 1) / kBlockFrames;
    auto difference = [&](std::int64_t f, int c) { return zigzag(in[f * ch + c] - in[(f - 1) * ch + c]); };
    // First each block's widths and where its bits start, so that they take one allocation
    // of their size (the samples as decoded are held meanwhile).
    s->at.resize(static_cast<size_t>(blocks));
    s->first.resize(static_cast<size_t>(blocks * ch));
    s->width.resize(static_cast<size_t>(blocks * ch));
    std::size_t bytes = 0;
    for (std::int64_t b = 0; b < blocks; ++b) {
        const std::int64_t f0 = b * kBlockFrames, n = std::min<std::int64_t>(kBlockFrames, s->frameCount - f0);
        s->at[static_cast<size_t>(b)] = static_cast<std::uint32_t>(bytes);
        std::size_t bits = 0;
        for (int c = 0; c < ch; ++c) {
            std::uint32_t most = 0;
            // OR keeps the highest bit that a difference sets, which is all the width depends on:
            // 4 and 3 give 7, three bits as for 4 alone.
            for (std::int64_t i = 1; i < n; ++i) most |= difference(f0 + i, c);
            const size_t k = static_cast<size_t>(b * ch + c);
            // Stored whole, so a block unpacks without the ones before it.
            s->first[k] = in[static_cast<size_t>(f0 * ch + c)];
            s->width[k] = static_cast<std::uint8_t>(widthOf(most));
            bits += static_cast<std::size_t>(s->width[k]) * static_cast<std::size_t>(n - 1);
        }
        bytes += (bits + 7) / 8;  // each block starts on a byte
    }
    s->bits.assign(bytes + 8, 0);  // 8 spare bytes for whole-word reads
    for (std::int64_t b = 0; b < blocks; ++b) {
        const std::int64_t f0 = b * kBlockFrames, n = std::min<std::int64_t>(kBlockFrames, s->frameCount - f0);
        std::uint8_t* out = s->bits.data() + s->at[static_cast<size_t>(b)];
        std::size_t bit = 0;
        for (int c = 0; c < ch; ++c) {
            const int w = s->width[static_cast<size_t>(b * ch + c)];
            for (std::int64_t i = 1; i < n && w > 0; ++i, bit += static_cast<std::size_t>(w)) {
                std::uint64_t word;
                std::memcpy(&word, out + bit / 8, sizeof word);
                // At most 7 bits of shift plus 17 of width, so the value fits the 64-bit word; OR
                // is enough because the buffer starts zeroed.
                word |= static_cast<std::uint64_t>(difference(f0 + i, c)) << (bit % 8);
                std::memcpy(out + bit / 8, &word, sizeof word);
            }
        }
    }
    return s;
}

void HeldLoop::Samples::unpack(std::int64_t b, std::int16_t* out) const {
    const int ch = channels;
    const std::int64_t n = std::min<std::int64_t>(kBlockFrames, frameCount - b * kBlockFrames);
    const std::uint8_t* p = bits.data() + at[static_cast<size_t>(b)];
    std::size_t bit = 0;
    for (int c = 0; c < ch; ++c) {
        const size_t k = static_cast<size_t>(b * ch + c);
        const int w = width[k];
        // Width 0 gives mask 0: the differences read as 0 and the first sample repeats through the
        // block.
        const std::uint32_t mask = (std::uint32_t{1} << w) - 1;
        int v = first[k];
        out[c] = static_cast<std::int16_t>(v);
        for (std::int64_t i = 1; i < n; ++i) {
            std::uint64_t word;
            std::memcpy(&word, p + bit / 8, sizeof word);  // little-endian hosts
            v += unzigzag(static_cast<std::uint32_t>(word >> (bit % 8)) & mask);
            bit += static_cast<std::size_t>(w);
            out[i * ch + c] = static_cast<std::int16_t>(v);
        }
    }
}

// A start beyond the end is clamped to the last frame, so a pass over non-empty samples has
// something to play. Three passes leave 2 after the current one; a count below 1 becomes -1, which
// is not counted down.
HeldLoop::HeldLoop(Shared samples, std::int64_t startFrame, int passes)
    : samples_(std::move(samples)),
      start_(std::clamp<std::int64_t>(startFrame, 0, std::max<std::int64_t>(0, samples_->frames() - 1))),
      pos_(start_), passesLeft_(passes < 1 ? -1 : passes - 1),
      block_(static_cast<size_t>(kBlockFrames * samples_->channels)) {}

int HeldLoop::fill(std::int16_t* out, int frames) {
    const int ch = samples_->channels;
    const int done = read(frames, [out, ch](const std::int16_t* src, int at, int n) {
        std::memcpy(out + static_cast<std::ptrdiff_t>(at) * ch, src, static_cast<std::size_t>(n) * ch * 2);
    });
    if (done < frames)
        std::memset(out + static_cast<std::ptrdiff_t>(done) * ch, 0, static_cast<std::size_t>(frames - done) * ch * 2);
    return done;
}

// A request that stops exactly on the last frame does not set ended_ yet; read() notices on the
// next call, which yields no frames.
bool HeldLoop::takeEnd() {
    if (!ended_ || endTaken_) return false;
    endTaken_ = true;
    return true;
}

}  // namespace platform::desktop
