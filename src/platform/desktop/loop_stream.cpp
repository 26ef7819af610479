/*
 * Decodes a compressed sound held in memory with mpg123 and converts it through an SDL audio
 * stream to the caller's rate and channels. open() has to learn the file's format before it can
 * build the converter and work out the start sample. After that fill() drains the converter and
 * calls decodeSome() when it runs dry; decodeSome() also starts the next pass or flushes the
 * converter at the end. decode() collects a single pass over the same path.
 */
#include "platform/desktop/loop_stream.h"

#include <SDL.h>
#include <mpg123.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace platform::desktop {

// The decoder reads the bytes in memory through these.
struct LoopStreamIo {
    // Copies no more than what is left; at the end it returns 0, which mpg123 takes as the end of
    // the input.
    static mpg123_ssize_t read(void* h, void* buf, size_t n) {
        auto* s = static_cast<LoopStream*>(h);
        const std::size_t left = s->bytes_->size() - std::min(s->pos_, s->bytes_->size());
        n = std::min(n, left);
        std::memcpy(buf, s->bytes_->data() + s->pos_, n);
        s->pos_ += n;
        return static_cast<mpg123_ssize_t>(n);
    }
    // Accepts targets from 0 up to and including the size, so the decoder can seek to the end to
    // learn the length. A refused seek leaves the position unchanged.
    static off_t seek(void* h, off_t offset, int whence) {
        auto* s = static_cast<LoopStream*>(h);
        const off_t size = static_cast<off_t>(s->bytes_->size());
        const off_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<off_t>(s->pos_) : size;
        const off_t to = base + offset;
        if (to < 0 || to > size) return -1;
        s->pos_ = static_cast<std::size_t>(to);
        return to;
    }
};

namespace {

bool decoderReady() {
    static const bool ready = mpg123_init() == MPG123_OK;
    return ready;
}

constexpr int kScratchBytes = 16384;

}  // namespace

// Each early return after the object exists relies on the destructor, which frees only the handles
// made so far.
std::unique_ptr<LoopStream> LoopStream::open(Bytes bytes, int rate, int channels, double startMs, int passes) {
    if (!bytes || bytes->empty() || rate <= 0 || channels <= 0 || !decoderReady()) return nullptr;
    std::unique_ptr<LoopStream> s(new LoopStream);
    s->bytes_ = std::move(bytes);
    s->outFrameBytes_ = 2 * channels;
    s->passesLeft_ = passes < 1 ? -1 : passes - 1;
    int err = 0;
    s->mh_ = mpg123_new(nullptr, &err);
    if (!s->mh_) return nullptr;
    mpg123_param(s->mh_, MPG123_ADD_FLAGS, MPG123_GAPLESS | MPG123_QUIET, 0);
    // Signed 16-bit at the file's own rate and channels; SDL converts to the device's.
    mpg123_format_none(s->mh_);
    const long* rates = nullptr;
    size_t count = 0;
    mpg123_rates(&rates, &count);
    for (size_t i = 0; i < count; ++i) mpg123_format(s->mh_, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    // The callbacks get this object's raw address as their handle, so it must not move while the
    // decoder is open.
    if (mpg123_replace_reader_handle(s->mh_, LoopStreamIo::read, LoopStreamIo::seek, nullptr) != MPG123_OK ||
        mpg123_open_handle(s->mh_, s.get()) != MPG123_OK)
        return nullptr;
    long fileRate = 0;
    int fileChannels = 0, enc = 0;
    if (mpg123_getformat(s->mh_, &fileRate, &fileChannels, &enc) != MPG123_OK || fileRate <= 0) return nullptr;
    mpg123_format_none(s->mh_);
    mpg123_format(s->mh_, fileRate, fileChannels, MPG123_ENC_SIGNED_16);  // no format changes later
    s->convert_ = SDL_NewAudioStream(AUDIO_S16SYS, static_cast<Uint8>(fileChannels), static_cast<int>(fileRate),
                                     AUDIO_S16SYS, static_cast<Uint8>(channels), rate);
    if (!s->convert_) return nullptr;
    // Counted in the file's rate because the seek happens before conversion: 1500 ms at 44100 Hz
    // is sample 66150. A negative start becomes 0.
    s->startSample_ = std::lround(std::max(0.0, startMs) / 1000.0 * static_cast<double>(fileRate));
    if (!s->start()) return nullptr;
    s->scratch_.resize(kScratchBytes);
    return s;
}

LoopStream::~LoopStream() {
    if (convert_) SDL_FreeAudioStream(convert_);
    if (mh_) {
        mpg123_close(mh_);
        mpg123_delete(mh_);
    }
}

// To the start of a pass.
bool LoopStream::start() { return mpg123_seek(mh_, startSample_, SEEK_SET) >= 0; }

// Moves one block of decoded samples into the converter; false when nothing more comes.
bool LoopStream::decodeSome() {
    if (flushed_) return false;
    size_t done = 0;
    const int r = mpg123_read(mh_, scratch_.data(), scratch_.size(), &done);
    // Bytes are passed on before the status is looked at, so those that arrive with a final status
    // are kept.
    if (done > 0) {
        SDL_AudioStreamPut(convert_, scratch_.data(), static_cast<int>(done));
        passBytes_ += done;
    }
    if (r == MPG123_OK || r == MPG123_NEW_FORMAT) return true;
    // A pass that gave nothing would repeat forever: it ends the sound.
    if (r == MPG123_DONE && passesLeft_ != 0 && passBytes_ > 0 && start()) {
        // With three passes this counts 2, 1, 0 and the third pass is the last; -1 stays as it is
        // and repeats forever.
        if (passesLeft_ > 0) --passesLeft_;
        passBytes_ = 0;
        return true;  // the next pass follows without a gap (the converter keeps its state)
    }
    // Reached after the last pass, but also on a decoding error or a failed restart. The flush
    // releases samples the converter still holds back, and returning true lets fill() collect
    // them.
    SDL_AudioStreamFlush(convert_);
    flushed_ = true;
    return true;
}

int LoopStream::fill(std::int16_t* out, int frames) {
    auto* dst = reinterpret_cast<unsigned char*>(out);
    int want = frames * outFrameBytes_;
    while (want > 0) {
        const int got = SDL_AudioStreamGet(convert_, dst, want);
        if (got > 0) {
            dst += got;
            want -= got;
            continue;
        }
        if (!decodeSome()) break;
        if (flushed_ && SDL_AudioStreamAvailable(convert_) == 0) break;
    }
    // Bytes are missing only when the sound ran out. If it ends exactly with the buffer, ended_ is
    // set by the next call, which returns 0.
    if (want > 0) {
        std::memset(dst, 0, static_cast<std::size_t>(want));
        ended_ = true;
    }
    return frames - want / outFrameBytes_;
}

bool LoopStream::takeEnd() {
    if (!ended_ || endTaken_) return false;
    endTaken_ = true;
    return true;
}

std::optional<std::vector<std::int16_t>> LoopStream::decode(const Bytes& bytes, int rate, int channels) {
    auto s = open(bytes, rate, channels, 0, 1);
    if (!s) return std::nullopt;
    std::vector<std::int16_t> out;
    // The decoder's own count of the pass, at the mixer's rate: one allocation.
    long fileRate = 0;
    int fileChannels = 0, enc = 0;
    // The length is in frames at the file's rate, so 441000 at 44100 Hz reserves 480000 + 4096
    // frames for a 48000 Hz mixer. Without a known length the vector simply grows.
    if (const off_t n = mpg123_length(s->mh_);
        n > 0 && mpg123_getformat(s->mh_, &fileRate, &fileChannels, &enc) == MPG123_OK && fileRate > 0)
        out.reserve(static_cast<std::size_t>(double(n) * rate / fileRate + 4096) * channels);
    constexpr int kBlock = 4096;
    std::vector<std::int16_t> block(static_cast<std::size_t>(kBlock) * channels);
    while (!s->ended_) {
        const int got = s->fill(block.data(), kBlock);
        // Only the frames that were sound are kept, not the silence that pads the last block.
        out.insert(out.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(got) * channels);
    }
    return out;
}

}  // namespace platform::desktop
