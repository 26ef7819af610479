/*
 * Encodes an Audio with LAME into memory, overwrites the first frame with the finished info tag,
 * and writes the file in one go. The order matters: settings, lame_init_params, the sample chunks,
 * the flush, then the tag. The output file is opened last, so an encoding error leaves an existing
 * file at that path untouched.
 */
#include "mp3_encode.h"

#include <lame.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace soundgen {

std::string encodeMp3(const Audio& audio, const std::string& path, float vbrQuality, int lowpassHz) {
  if (audio.channels() < 1 || audio.channels() > 2) return "mp3 needs one or two channels";
  // The deleter closes the encoder on each of the early returns below.
  std::unique_ptr<lame_global_flags, decltype(&lame_close)> gf(lame_init(), &lame_close);
  if (!gf) return "lame_init failed";
  // Equal input and output rates keep LAME from choosing a lower output rate and resampling.
  lame_set_in_samplerate(gf.get(), audio.rate);
  lame_set_out_samplerate(gf.get(), audio.rate);
  lame_set_num_channels(gf.get(), audio.channels());
  lame_set_mode(gf.get(), audio.channels() == 2 ? JOINT_STEREO : MONO);
  lame_set_VBR(gf.get(), vbr_default);
  lame_set_VBR_quality(gf.get(), vbrQuality);
  if (lowpassHz > 0) {
    lame_set_lowpassfreq(gf.get(), lowpassHz);
    lame_set_lowpasswidth(gf.get(), 1000);
  }
  lame_set_bWriteVbrTag(gf.get(), 1);
  // An automatic ID3 block would come first in the output, and the tag frame copied to its
  // beginning below would then land in the wrong place.
  lame_set_write_id3tag_automatic(gf.get(), 0);
  if (lame_init_params(gf.get()) < 0) return "lame_init_params failed";

  const std::size_t n = audio.frames();
  const float* left = audio.ch[0].data();
  // Mono passes the same samples for both sides.
  const float* right = audio.channels() == 2 ? audio.ch[1].data() : left;
  std::vector<unsigned char> out;
  std::vector<unsigned char> buf(1 << 20);
  // LAME's worst case is 1.25 bytes per sample plus 7200: 89120 bytes for 65536 frames, well
  // within the 1 MiB buffer.
  const std::size_t chunk = 1 << 16;
  for (std::size_t at = 0; at < n; at += chunk) {
    const int count = int(std::min(chunk, n - at));
    const int bytes = lame_encode_buffer_ieee_float(gf.get(), left + at, right + at, count, buf.data(), int(buf.size()));
    if (bytes < 0) return "lame encode failed";
    out.insert(out.end(), buf.begin(), buf.begin() + bytes);
  }
  const int tail = lame_encode_flush(gf.get(), buf.data(), int(buf.size()));
  if (tail < 0) return "lame flush failed";
  out.insert(out.end(), buf.begin(), buf.begin() + tail);

  // The encoder left a placeholder frame at the start; put the final tag frame there.
  std::vector<unsigned char> tag(8192);
  // Fetched after the flush, when the totals it records are final. A result larger than the buffer
  // is the size needed, with nothing copied.
  const std::size_t tagBytes = lame_get_lametag_frame(gf.get(), tag.data(), tag.size());
  if (tagBytes == 0 || tagBytes > tag.size() || tagBytes > out.size()) return "no LAME tag frame";
  std::copy(tag.begin(), tag.begin() + long(tagBytes), out.begin());

  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return "cannot write " + path;
  const bool written = std::fwrite(out.data(), 1, out.size(), f) == out.size();
  // Closing can fail on data still buffered, so its result counts too.
  const bool closed = std::fclose(f) == 0;
  return written && closed ? "" : "short write to " + path;
}

}  // namespace soundgen
