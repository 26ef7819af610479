#include "platform/desktop/held_loop.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace platform::desktop {

namespace {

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
    s->at.reserve(static_cast<size_t>(blocks));
    s->first.reserve(static_cast<size_t>(blocks * ch));
    s->width.reserve(static_cast<size_t>(blocks * ch));
    s->bits.reserve(in.size() * 17 / 8 + static_cast<size_t>(blocks) + 8);  // 17 bits at most a difference
    // Bits are appended low first: `acc` holds those not yet written out.
    std::uint64_t acc = 0;
    int held = 0;
    std::size_t total = 0;  // bits written
    for (std::int64_t b = 0; b < blocks; ++b) {
        const std::int64_t f0 = b * kBlockFrames, n = std::min<std::int64_t>(kBlockFrames, s->frameCount - f0);
        s->at.push_back(static_cast<std::uint32_t>(total / 8));
        for (int c = 0; c < ch; ++c) {
            const std::int16_t* x = in.data() + f0 * ch + c;
            std::uint32_t most = 0;
            for (std::int64_t i = 1; i < n; ++i) most |= zigzag(x[i * ch] - x[(i - 1) * ch]);
            const int w = widthOf(most);
            s->first.push_back(x[0]);
            s->width.push_back(static_cast<std::uint8_t>(w));
            for (std::int64_t i = 1; i < n && w > 0; ++i) {
                acc |= static_cast<std::uint64_t>(zigzag(x[i * ch] - x[(i - 1) * ch])) << held;
                held += w;
                total += static_cast<std::size_t>(w);
                while (held >= 8) {
                    s->bits.push_back(static_cast<std::uint8_t>(acc));
                    acc >>= 8;
                    held -= 8;
                }
            }
        }
        // Each block starts on a byte.
        if (held > 0) {
            s->bits.push_back(static_cast<std::uint8_t>(acc));
            total += static_cast<std::size_t>(8 - held);
            acc = 0;
            held = 0;
        }
    }
    s->bits.resize(s->bits.size() + 8, 0);
    s->bits.shrink_to_fit();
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

bool HeldLoop::takeEnd() {
    if (!ended_ || endTaken_) return false;
    endTaken_ = true;
    return true;
}

}  // namespace platform::desktop
