/*
 * Measures a sound by how its level and its energy per frequency behave over time. The spectral
 * figures share one path: blockSpectra windows a block, fft transforms it in place, and a callback
 * sums or lists the bin powers. The envelope analysis works on block levels alone and needs no
 * transform. Nothing is kept between calls.
 */
#include "spectrum.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace soundgen {

namespace {

// In-place radix-2 transform without scaling; the size must be a power of two, since both the
// reordering and the doubling passes halve it down to 1.
void fft(std::vector<std::complex<double>>& a) {
  const std::size_t n = a.size();
  // j counts in bit-reversed order beside i. With n = 8, i = 1 gives j = 4 and swaps; at i = 4, j
  // is 1 and i < j fails, so the pair is not swapped back.
  for (std::size_t i = 1, j = 0; i < n; ++i) {
    std::size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (std::size_t len = 2; len <= n; len <<= 1) {
    const double ang = -2 * std::numbers::pi / double(len);
    const std::complex<double> wl(std::cos(ang), std::sin(ang));
    for (std::size_t i = 0; i < n; i += len) {
      std::complex<double> w(1);
      for (std::size_t k = 0; k < len / 2; ++k) {
        const auto u = a[i + k], v = a[i + k + len / 2] * w;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
        w *= wl;
      }
    }
  }
}

// Power spectra of Hann-windowed blocks of the channel mix (or of one channel), one callback
// per block.
template <class Fn>
void blockSpectra(const Audio& audio, std::size_t size, std::size_t hop, Fn&& fn, int channel = -1) {
  std::vector<double> window(size);
  for (std::size_t i = 0; i < size; ++i) window[i] = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * double(i) / double(size));
  std::vector<std::complex<double>> buf(size);
  std::vector<double> power(size / 2);
  const double k = channel >= 0 ? 1.0 : 1.0 / std::max(1, audio.channels());
  // Only whole blocks count: samples left at the end are dropped, and audio shorter than one block
  // never reaches the callback.
  for (std::size_t at = 0; at + size <= audio.frames(); at += hop) {
    for (std::size_t i = 0; i < size; ++i) {
      double s = 0;
      if (channel >= 0) s = audio.ch[std::size_t(channel)][at + i];
      else
        for (const auto& c : audio.ch) s += c[at + i];
      buf[i] = s * k * window[i];
    }
    fft(buf);
    // Bin b lies at b * rate / size Hz. The upper half of a real signal's spectrum mirrors the
    // lower, so it is left out.
    for (std::size_t b = 0; b < size / 2; ++b) power[b] = std::norm(buf[b]);
    fn(power);
  }
}

// Sorts its own copy and rounds the rank down without interpolating: 10 values at q = 0.9 give
// index 8.
double percentile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::size_t(q * double(v.size() - 1))];
}

}  // namespace

Periodicity envelopePeriodicity(const Audio& audio) {
  Periodicity out;
  const std::size_t block = std::size_t(audio.rate * 0.025), n = block ? audio.frames() / block : 0;
  if (n < 8) return out;
  std::vector<double> env(n, 0.0);
  for (std::size_t b = 0; b < n; ++b) {
    double sum = 0;
    for (const auto& c : audio.ch)
      for (std::size_t i = b * block; i < (b + 1) * block; ++i) sum += double(c[i]) * c[i];
    env[b] = std::sqrt(sum / double(block * audio.ch.size()));
  }
  double mean = 0;
  for (double v : env) mean += v;
  mean /= double(n);
  double var = 0;
  for (double& v : env) {
    v -= mean;
    var += v * v;
  }
  // A constant envelope has no variance to divide by, so the defaults stand.
  if (var <= 0) return out;
  auto ac = [&](std::size_t lag) {
    double s = 0;
    for (std::size_t i = 0; i < n; ++i) s += env[i] * env[(i + lag) % n];
    return s / var;
  };
  // If the curve never drops below 0.2, lag ends at n / 2 + 1, the search below does not run and
  // peak stays -1. Lags past half the loop would only mirror the shorter ones.
  std::size_t lag = 1;
  while (lag <= n / 2 && ac(lag) >= 0.2) ++lag;
  out.smoothSeconds = double(lag * block) / audio.rate;
  out.peak = -1;
  for (; lag <= n / 2; ++lag) {
    const double v = ac(lag);
    if (v > out.peak) {
      out.peak = v;
      out.peakSeconds = double(lag * block) / audio.rate;
    }
  }
  return out;
}

HighBand highBand(const Audio& audio) {
  const std::size_t size = 2048;
  // First bin at or above 16 kHz: 744 at 44100 Hz. At 32000 Hz or less no bin qualifies and the
  // shares are -120.
  const std::size_t from = std::size_t(std::ceil(16000.0 * double(size) / audio.rate));
  std::vector<double> shares;
  blockSpectra(audio, size, size, [&](const std::vector<double>& p) {
    double total = 0, high = 0;
    for (std::size_t b = 1; b < p.size(); ++b) {
      total += p[b];
      if (b >= from) high += p[b];
    }
    if (total < 1e-9) return;  // silence says nothing about the band
    shares.push_back(high > 0 ? std::max(-120.0, 10 * std::log10(high / total)) : -120.0);
  });
  HighBand h;
  if (shares.empty()) return h;
  h.p10 = percentile(shares, 0.10);
  h.p90 = percentile(shares, 0.90);
  h.max = *std::max_element(shares.begin(), shares.end());
  return h;
}

double energyShareBelow(const Audio& audio, double hz) {
  const std::size_t size = 8192;
  const std::size_t edge = std::size_t(std::ceil(hz * double(size) / audio.rate));
  double below = 0, total = 0;
  // Channels are measured one by one, so content in opposite phase does not cancel as it would in
  // a mix.
  for (int c = 0; c < audio.channels(); ++c)
    blockSpectra(
        audio, size, size / 2,
        [&](const std::vector<double>& p) {
          for (std::size_t b = 0; b < p.size(); ++b) {
            total += p[b];
            if (b < edge) below += p[b];
          }
        },
        c);
  return total > 0 ? below / total : 0;
}

std::vector<double> averageSpectrum(const Audio& audio) {
  const std::size_t size = 8192;
  std::vector<double> sum(size / 2, 0.0);
  blockSpectra(audio, size, size / 2, [&](const std::vector<double>& p) {
    for (std::size_t b = 0; b < p.size(); ++b) sum[b] += p[b];
  });
  std::vector<double> bands;
  const double step = std::pow(2.0, 1.0 / 6);
  // The band edges do not depend on the sample rate, so two results line up index by index.
  for (double lo = 50; lo * step <= 16000 * 1.001; lo *= step) {
    const std::size_t a = std::size_t(lo * double(size) / audio.rate);
    // Keeps at least one bin per band: at 96000 Hz the first band's edges both truncate to bin 4.
    const std::size_t b = std::max(a + 1, std::size_t(lo * step * double(size) / audio.rate));
    double e = 0;
    for (std::size_t i = a; i < b && i < sum.size(); ++i) e += sum[i];
    // The mean per bin keeps wider bands from reading higher; the tiny offset turns silence into
    // -200 dB.
    bands.push_back(10 * std::log10(e / double(b - a) + 1e-20));
  }
  return bands;
}

// Subtracting the means cancels a constant dB offset, such as that from a louder or longer sound.
// Flat or too short input gives 0.
double spectrumSimilarity(const std::vector<double>& a, const std::vector<double>& b) {
  const std::size_t n = std::min(a.size(), b.size());
  if (n < 2) return 0;
  double ma = 0, mb = 0;
  for (std::size_t i = 0; i < n; ++i) {
    ma += a[i];
    mb += b[i];
  }
  ma /= double(n);
  mb /= double(n);
  double sab = 0, saa = 0, sbb = 0;
  for (std::size_t i = 0; i < n; ++i) {
    sab += (a[i] - ma) * (b[i] - mb);
    saa += (a[i] - ma) * (a[i] - ma);
    sbb += (b[i] - mb) * (b[i] - mb);
  }
  return saa > 0 && sbb > 0 ? sab / std::sqrt(saa * sbb) : 0;
}

}  // namespace soundgen
