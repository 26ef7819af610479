// Planar float audio buffer shared by the generators and the checks.
#pragma once
#include <cstddef>
#include <vector>

namespace soundgen {

struct Audio {
  int rate = 44100;
  std::vector<std::vector<float>> ch;  // one vector per channel, equal lengths

  Audio() = default;
  Audio(int sampleRate, int channels, std::size_t frames)
      : rate(sampleRate), ch(channels, std::vector<float>(frames, 0.0f)) {}

  int channels() const { return static_cast<int>(ch.size()); }
  std::size_t frames() const { return ch.empty() ? 0 : ch[0].size(); }
  double seconds() const { return rate > 0 ? double(frames()) / rate : 0.0; }
  void scale(double gain) {
    for (auto& c : ch)
      for (auto& s : c) s = float(s * gain);
  }
};

}  // namespace soundgen
