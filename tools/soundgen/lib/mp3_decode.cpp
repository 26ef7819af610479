/*
 * Decodes an mp3 through libmpg123 into one float vector per channel, then opens the file a second
 * time to look for the LAME tag in its raw bytes. Failures end up as text in the info struct, and
 * the decoder handle is released on every return path after its creation.
 */
#include "mp3_decode.h"

#include <mpg123.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace soundgen {

namespace {

bool firstFrameHasLameTag(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  std::vector<unsigned char> head(4096);
  // The search covers the first 4096 bytes; an ID3 block that runs past them gives false.
  const std::size_t got = std::fread(head.data(), 1, head.size(), f);
  std::fclose(f);
  head.resize(got);
  std::size_t start = 0;
  if (got > 10 && std::memcmp(head.data(), "ID3", 3) == 0) {
    // The ID3v2 size has 7 bits per byte and leaves out its own 10-byte header: 0, 0, 2, 1 means
    // 257, so the audio starts at 267.
    start = 10 + ((head[6] & 0x7f) << 21 | (head[7] & 0x7f) << 14 | (head[8] & 0x7f) << 7 | (head[9] & 0x7f));
  }
  // An MPEG audio frame starts with 11 set bits.
  if (start + 4 > got || head[start] != 0xff || (head[start + 1] & 0xe0) != 0xe0) return false;
  // The tag sits inside the first frame, right after the side information.
  auto find = [&](const char* word) {
    // The side information differs in length with MPEG version and channel mode, so the word is
    // searched for rather than read at a fixed offset.
    for (std::size_t i = start; i + 4 <= std::min(got, start + 200); ++i)
      if (std::memcmp(&head[i], word, 4) == 0) return long(i);
    return -1L;
  };
  long tag = find("Xing");
  if (tag < 0) tag = find("Info");
  if (tag < 0) return false;
  // The encoder name follows 120 bytes of header: word, flags, frame count and byte count (4
  // each), a 100-byte seek table and 4 bytes of quality.
  return std::size_t(tag) + 124 <= got && std::memcmp(&head[std::size_t(tag) + 120], "LAME", 4) == 0;
}

}  // namespace

Audio decodeMp3(const std::string& path, Mp3Info* info) {
  Mp3Info local;
  Mp3Info& out = info ? *info : local;
  out = Mp3Info{};
  Audio audio;
  int err = MPG123_OK;
  mpg123_handle* h = mpg123_new(nullptr, &err);
  if (!h) {
    out.error = "mpg123_new failed";
    return audio;
  }
  mpg123_param(h, MPG123_FLAGS, MPG123_GAPLESS | MPG123_FORCE_FLOAT | MPG123_QUIET, 0.0);
  if (mpg123_open(h, path.c_str()) != MPG123_OK) {
    out.error = "cannot open " + path;
    mpg123_delete(h);
    return audio;
  }
  long rate = 0;
  int channels = 0, encoding = 0;
  if (mpg123_getformat(h, &rate, &channels, &encoding) != MPG123_OK || encoding != MPG123_ENC_FLOAT_32) {
    out.error = "no float format for " + path;
    mpg123_close(h);
    mpg123_delete(h);
    return audio;
  }
  out.taggedFrames = long(mpg123_length(h));
  audio.rate = int(rate);
  audio.ch.assign(channels, {});
  std::vector<unsigned char> buf(1 << 16);
  for (;;) {
    std::size_t done = 0;
    const int r = mpg123_read(h, buf.data(), buf.size(), &done);
    const float* s = reinterpret_cast<const float*>(buf.data());
    // done counts bytes, and the samples are interleaved by channel.
    const std::size_t frames = done / sizeof(float) / std::size_t(channels);
    for (std::size_t i = 0; i < frames; ++i)
      for (int c = 0; c < channels; ++c) audio.ch[c].push_back(s[i * channels + c]);
    // Checked after the samples are stored, because the final read can deliver data together with
    // MPG123_DONE.
    if (r == MPG123_DONE) break;
    if (r != MPG123_OK && r != MPG123_NEW_FORMAT) {
      // The message is taken from the handle, so it must be fetched before mpg123_delete.
      out.error = std::string("decode error: ") + mpg123_strerror(h);
      break;
    }
  }
  mpg123_close(h);
  mpg123_delete(h);
  out.hasLameTag = firstFrameHasLameTag(path);
  out.ok = out.error.empty() && audio.frames() > 0;
  return audio;
}

}  // namespace soundgen
