/*
 * Converts between Audio and 16-bit PCM WAV, each way through a byte buffer of the whole file. The
 * writer lays out the fixed 44-byte header and then the dithered, interleaved samples; the reader
 * walks the chunks and returns at the first data chunk that follows a format chunk. Bytes are put
 * together by hand in little-endian order, so the host's byte order plays no part.
 */
#include "wav_file.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace soundgen {

namespace {

void put16(std::vector<unsigned char>& b, unsigned v) {
  b.push_back(v & 0xff);
  b.push_back((v >> 8) & 0xff);
}
void put32(std::vector<unsigned char>& b, unsigned v) {
  put16(b, v & 0xffff);
  put16(b, v >> 16);
}
unsigned get16(const unsigned char* p) { return p[0] | p[1] << 8; }
unsigned get32(const unsigned char* p) { return get16(p) | get16(p + 2) << 16; }

}  // namespace

std::string writeWav16(const Audio& audio, const std::string& path, unsigned ditherSeed) {
  const unsigned channels = unsigned(audio.channels());
  const unsigned frames = unsigned(audio.frames());
  const unsigned dataBytes = frames * channels * 2;
  std::vector<unsigned char> b;
  b.insert(b.end(), {'R', 'I', 'F', 'F'});
  // The RIFF size counts what follows its own field: 36 more header bytes and the data.
  put32(b, 36 + dataBytes);
  b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  put32(b, 16);
  put16(b, 1);
  put16(b, channels);
  put32(b, unsigned(audio.rate));
  put32(b, unsigned(audio.rate) * channels * 2);
  put16(b, channels * 2);
  put16(b, 16);
  b.insert(b.end(), {'d', 'a', 't', 'a'});
  put32(b, dataBytes);
  // The same seed gives the same file. Adding 1 starts seed 0 at state 1, since a xorshift
  // generator never leaves 0.
  std::uint32_t state = ditherSeed * 2654435761u + 1;
  auto uniform = [&] {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    // The top 24 bits divided by 2^24 give a value from 0 up to, but not including, 1.
    return (state >> 8) * (1.0 / 16777216.0);
  };
  for (unsigned i = 0; i < frames; ++i)
    for (unsigned c = 0; c < channels; ++c) {
      const double x = audio.ch[c][i];
      // Exact silence stays silent; elsewhere triangular dither of one step.
      const double d = x == 0.0 ? 0.0 : uniform() - uniform();
      // Full scale 1.0 maps to 32767; the clamp catches louder samples and dither that would pass
      // the 16-bit range and wrap round.
      const long v = std::clamp(std::lround(x * 32767.0 + d), -32768L, 32767L);
      put16(b, unsigned(v) & 0xffff);
    }
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return "cannot write " + path;
  const bool written = std::fwrite(b.data(), 1, b.size(), f) == b.size();
  // Runs even after a short write, so the file is closed either way.
  const bool closed = std::fclose(f) == 0;
  return written && closed ? "" : "short write to " + path;
}

Audio readWav(const std::string& path, WavInfo* info) {
  WavInfo local;
  WavInfo& out = info ? *info : local;
  out = WavInfo{};
  Audio audio;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    out.error = "cannot open " + path;
    return audio;
  }
  std::vector<unsigned char> b;
  unsigned char tmp[65536];
  for (std::size_t got; (got = std::fread(tmp, 1, sizeof tmp, f)) > 0;) b.insert(b.end(), tmp, tmp + got);
  std::fclose(f);
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) || std::memcmp(b.data() + 8, "WAVE", 4)) {
    out.error = "not a RIFF/WAVE file";
    return audio;
  }
  unsigned channels = 0;
  bool haveFormat = false;
  for (std::size_t at = 12; at + 8 <= b.size();) {
    const unsigned size = get32(&b[at + 4]);
    const std::size_t body = at + 8;
    // A chunk that claims more bytes than the file has ends the walk, which then reports no data
    // chunk.
    if (body + size > b.size()) break;
    if (!std::memcmp(&b[at], "fmt ", 4) && size >= 16) {
      out.formatTag = int(get16(&b[body]));
      channels = get16(&b[body + 2]);
      audio.rate = int(get32(&b[body + 4]));
      out.bitsPerSample = int(get16(&b[body + 14]));
      haveFormat = true;
    } else if (!std::memcmp(&b[at], "data", 4) && haveFormat) {
      // Judged at the data chunk, so formatTag and bitsPerSample are already filled in when the
      // format is refused.
      if (out.formatTag != 1 || out.bitsPerSample != 16 || channels == 0) {
        out.error = "not 16-bit PCM";
        return audio;
      }
      // Rounds down: bytes that do not make a whole frame are dropped.
      const std::size_t frames = size / (2 * channels);
      audio.ch.assign(channels, std::vector<float>(frames));
      for (std::size_t i = 0; i < frames; ++i)
        for (unsigned c = 0; c < channels; ++c) {
          // The cast restores the sign: 0xffff becomes -1. Dividing by 32768 keeps samples from -1
          // to just under 1.
          const auto v = std::int16_t(get16(&b[body + (i * channels + c) * 2]));
          audio.ch[c][i] = float(v / 32768.0);
        }
      out.ok = true;
      return audio;
    }
    // Chunks are padded to even length, so a size of 5 moves on by 6.
    at = body + size + (size & 1);
  }
  out.error = "no data chunk";
  return audio;
}

}  // namespace soundgen
