#pragma once
// A compressed sound decoded pass after pass from a start position, in the mixer's format
// (signed 16-bit, the device's rate and channels); decode() gives one whole pass.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

struct mpg123_handle_struct;
struct _SDL_AudioStream;

namespace platform::desktop {

class LoopStream {
public:
    using Bytes = std::shared_ptr<const std::vector<std::uint8_t>>;

    // One whole pass, interleaved; nothing when the bytes are not a sound this decoder reads.
    static std::optional<std::vector<std::int16_t>> decode(const Bytes& bytes, int rate, int channels);

    // `passes` < 1 repeats until the channel stops. Nothing when the bytes do not open.
    static std::unique_ptr<LoopStream> open(Bytes bytes, int rate, int channels, double startMs, int passes);
    ~LoopStream();
    LoopStream(const LoopStream&) = delete;
    LoopStream& operator=(const LoopStream&) = delete;

    // Writes `frames` frames, after the last pass silence; returns how many were sound.
    int fill(std::int16_t* out, int frames);
    // True once, after the last pass has been written.
    bool takeEnd();

private:
    LoopStream() = default;
    bool start();
    bool decodeSome();

    Bytes bytes_;
    std::size_t pos_ = 0;  // read position in bytes_
    mpg123_handle_struct* mh_ = nullptr;
    _SDL_AudioStream* convert_ = nullptr;
    int outFrameBytes_ = 4;
    long startSample_ = 0;  // in the file's own rate
    int passesLeft_ = 0;    // after the current one; < 0: forever
    std::size_t passBytes_ = 0;
    bool flushed_ = false, ended_ = false, endTaken_ = false;
    std::vector<unsigned char> scratch_;

    friend struct LoopStreamIo;
};

}  // namespace platform::desktop
