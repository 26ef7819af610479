#include "platform/desktop/held_loop.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace platform::desktop {

HeldLoop::Shared HeldLoop::hold(std::vector<std::int16_t> interleaved, int channels) {
    auto s = std::make_shared<Samples>();
    interleaved.shrink_to_fit();
    for (std::int16_t v : interleaved) s->peak = std::max(s->peak, std::abs(int(v)));
    s->data = std::move(interleaved);
    s->channels = std::max(1, channels);
    return s;
}

HeldLoop::HeldLoop(Shared samples, std::int64_t startFrame, int passes)
    : samples_(std::move(samples)),
      start_(std::clamp<std::int64_t>(startFrame, 0, std::max<std::int64_t>(0, samples_->frames() - 1))),
      pos_(start_), passesLeft_(passes < 1 ? -1 : passes - 1) {}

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
