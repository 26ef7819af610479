/*
 * Finds a sound file's duration from its headers and frames, without playing it. audioLengthMs
 * reads the first four bytes and picks a route: RIFF goes to a walk over the chunks of the stream
 * already open, while an ID3 tag or an MPEG frame sync goes to mpg123, which reads the path afresh
 * through the two stdio callbacks. Both routes give milliseconds, and input that neither can read
 * comes back as nullopt.
 */
#include "platform/common/audio_length.h"

#include <mpg123.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <vector>

namespace platform {

namespace {

std::uint32_t le32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24); }
std::uint16_t le16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

std::optional<double> wavLength(std::ifstream& in) {
    unsigned char head[12];
    if (!in.read(reinterpret_cast<char*>(head), 12) || std::memcmp(head, "RIFF", 4) || std::memcmp(head + 8, "WAVE", 4))
        return std::nullopt;
    std::uint32_t byteRate = 0;
    // Looking at 64 chunks at most bounds the walk on a malformed file. The fmt chunk must come
    // before data, since it supplies the byte rate.
    for (int guard = 0; guard < 64; ++guard) {
        unsigned char ck[8];
        if (!in.read(reinterpret_cast<char*>(ck), 8)) return std::nullopt;
        const std::uint32_t size = le32(ck + 4);
        if (!std::memcmp(ck, "fmt ", 4)) {
            unsigned char fmt[16];
            if (size < 16 || !in.read(reinterpret_cast<char*>(fmt), 16)) return std::nullopt;
            byteRate = le32(fmt + 8);
            if (le16(fmt + 2) == 0) return std::nullopt;
            // Chunks are padded to an even length that their size field leaves out: an 18-byte fmt
            // skips 2 more bytes here, and an unknown 5-byte chunk skips 6 below.
            in.seekg(size - 16 + (size & 1), std::ios::cur);
        } else if (!std::memcmp(ck, "data", 4)) {
            if (!byteRate) return std::nullopt;
            // At 176400 bytes a second, 88200 bytes of data give 500 ms.
            return 1000.0 * size / byteRate;
        } else {
            in.seekg(size + (size & 1), std::ios::cur);
        }
    }
    return std::nullopt;
}

// The decoder reads through a buffered file: its scan reads every frame's header on its own
// (two small reads a frame, thousands of system calls a track on its own reader).
ssize_t readFile(void* f, void* buf, size_t n) {
    const size_t got = std::fread(buf, 1, n, static_cast<std::FILE*>(f));
    return got == 0 && std::ferror(static_cast<std::FILE*>(f)) ? -1 : static_cast<ssize_t>(got);
}
// mpg123 wants the new offset back, as lseek gives it; fseeko reports only success, hence the
// ftello.
off_t seekFile(void* f, off_t at, int whence) {
    auto* file = static_cast<std::FILE*>(f);
    return fseeko(file, at, whence) == 0 ? ftello(file) : -1;
}

std::optional<double> mp3Length(const std::string& path) {
    static const bool ready = mpg123_init() == MPG123_OK;
    if (!ready) return std::nullopt;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return std::nullopt;
    std::setvbuf(file, nullptr, _IOFBF, 64 * 1024);
    int err = 0;
    mpg123_handle* h = mpg123_new(nullptr, &err);
    if (!h) {
        std::fclose(file);
        return std::nullopt;
    }
    std::optional<double> out;
    // Gapless leaves the encoder's padding out of the length when the file's tag records it. The
    // full scan below replaces an estimate with a count of the frames.
    mpg123_param(h, MPG123_ADD_FLAGS, MPG123_GAPLESS | MPG123_QUIET, 0);
    long rate = 0;
    int channels = 0, enc = 0;
    if (mpg123_replace_reader_handle(h, readFile, seekFile, nullptr) == MPG123_OK &&
        mpg123_open_handle(h, file) == MPG123_OK && mpg123_getformat(h, &rate, &channels, &enc) == MPG123_OK &&
        mpg123_scan(h) == MPG123_OK) {
        off_t samples = mpg123_length(h);
        if (samples > 0 && rate > 0) out = 1000.0 * static_cast<double>(samples) / rate;
    }
    // The handle reads from the file, so it goes first; no cleanup callback was given, so the file
    // is still ours to close.
    mpg123_close(h);
    mpg123_delete(h);
    std::fclose(file);
    return out;
}

}  // namespace

std::optional<double> audioLengthMs(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    char magic[4] = {};
    in.read(magic, 4);
    in.seekg(0);
    // seekg leaves gcount as the read set it, so this still rejects files shorter than four bytes.
    if (in.gcount() != 4) return std::nullopt;
    if (!std::memcmp(magic, "RIFF", 4)) return wavLength(in);
    // An mp3 starts with its tag or a frame header; the decoder would find frames in anything.
    const auto b0 = static_cast<unsigned char>(magic[0]), b1 = static_cast<unsigned char>(magic[1]);
    // A frame header starts with eleven set bits: FF FB passes, because FB & E0 is E0.
    if (std::memcmp(magic, "ID3", 3) && !(b0 == 0xFF && (b1 & 0xE0) == 0xE0)) return std::nullopt;
    return mp3Length(path);
}

}  // namespace platform
