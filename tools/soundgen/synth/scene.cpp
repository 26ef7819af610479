#include "scene.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>

#include "../lib/loudness.h"
#include "../lib/master.h"
#include "dsp.h"

namespace soundgen {

namespace {

constexpr int kRate = 44100;
constexpr double kTwoPi = 2 * std::numbers::pi;

struct Formant {
  double freq, width, gain;
};

// A voice-like tone: harmonics of f0(t) shaped by formant peaks, with breath noise and a little
// roughness (slow amplitude flutter). amp(t) is the loudness contour.
std::vector<float> voiced(double seconds, const std::function<double(double)>& f0, const std::vector<Formant>& formants,
                          const std::function<double(double)>& amp, double breath, double roughness, Rng& rng) {
  const std::size_t n = std::size_t(seconds * kRate);
  std::vector<float> out(n, 0.0f);
  auto envelope = [&](double f) {
    double e = 0;
    for (const auto& fm : formants) {
      const double x = (f - fm.freq) / (fm.width / 2);
      e += fm.gain / (1 + x * x);
    }
    return e;
  };
  double phase = 0;
  Svf b1, b2;
  b1.set(formants[0].freq, 3, kRate);
  b2.set(formants.size() > 1 ? formants[1].freq : formants[0].freq * 2, 3, kRate);
  const double flutterRate = 27 + 6 * rng.uniform();
  for (std::size_t i = 0; i < n; ++i) {
    const double t = double(i) / kRate;
    const double f = f0(t);
    phase += kTwoPi * f / kRate;
    double s = 0;
    for (int k = 1; k * f < 6000; ++k) s += std::sin(k * phase) * envelope(k * f) / std::pow(k, 0.7);
    const double noise = rng.bipolar();
    const double hiss = b1.tick(noise).band + 0.6 * b2.tick(noise).band;
    const double flutter = 1 - roughness * (0.5 + 0.5 * std::sin(kTwoPi * flutterRate * t));
    out[i] = float(amp(t) * (s * flutter + breath * hiss));
  }
  return out;
}

// Soft on and off: a raised-cosine ramp over [start, start + rise], held, and down at the end.
double bump(double t, double start, double rise, double hold, double fall) {
  if (t < start) return 0;
  t -= start;
  if (t < rise) return 0.5 - 0.5 * std::cos(std::numbers::pi * t / rise);
  t -= rise;
  if (t < hold) return 1;
  t -= hold;
  if (t < fall) return 0.5 + 0.5 * std::cos(std::numbers::pi * t / fall);
  return 0;
}

// A struck bar or small bell: partials with their own decays.
void addBell(std::vector<float>& out, double at, double freq, double gain, double decay,
             const std::vector<std::pair<double, double>>& partials) {
  for (std::size_t i = std::size_t(at * kRate); i < out.size(); ++i) {
    const double t = double(i) / kRate - at;
    const double attack = std::min(1.0, t / 0.004);
    double s = 0;
    for (const auto& [ratio, level] : partials)
      s += level * std::sin(kTwoPi * freq * ratio * t) * std::exp(-t * ratio / decay);
    out[i] += float(gain * attack * s);
  }
}

std::vector<float> snowTouch(const Params& p, Rng&) {
  // Two soft glass notes, the upper one a fifth above and a moment later.
  std::vector<float> out(std::size_t(p.get("snow_seconds", 0.9) * kRate), 0.0f);
  const double f = p.get("snow_pitch", 1318.5);
  const std::vector<std::pair<double, double>> glass{{1.0, 1.0}, {2.0, 0.18}, {3.01, 0.06}, {4.2, 0.02}};
  addBell(out, 0.0, f, 1.0, 0.22, glass);
  addBell(out, 0.045, f * 1.4983, 0.45, 0.16, glass);
  return out;
}

// Sleigh bells: many small jingles, each a cluster of inharmonic partials.
void addJingle(std::vector<float>& out, double at, double gain, Rng& rng) {
  for (int k = 0; k < 4; ++k) {
    const double f = rng.uniform(2600, 4200);
    addBell(out, at + rng.uniform(0, 0.03), f, gain * rng.uniform(0.5, 1.0), 0.08,
            {{1.0, 1.0}, {1.47, 0.6}, {2.09, 0.4}, {2.56, 0.25}});
  }
}

std::vector<float> santaSmile(const Params& p, Rng& rng) {
  // "Ho ho ho": three warm syllables, each an aspirated onset into a round "o", pitch falling.
  const double seconds = 1.9;
  std::vector<float> out(std::size_t(seconds * kRate), 0.0f);
  const std::vector<Formant> o{{420, 120, 1.0}, {780, 160, 0.55}, {2450, 300, 0.06}};
  const double base = p.get("santa_pitch", 118);
  for (int k = 0; k < 3; ++k) {
    const double start = 0.05 + 0.36 * k;
    const double len = k == 2 ? 0.5 : 0.26;
    const double top = base * (1.12 - 0.07 * k);
    auto f0 = [&](double t) { return top * (1.0 - 0.12 * t / len); };
    auto amp = [&](double t) { return bump(t, 0.05, 0.06, len - 0.16, 0.1); };
    auto syl = voiced(len + 0.08, f0, o, amp, 0.02, 0.08, rng);
    // The breathy "h" before the vowel.
    Svf h;
    h.set(900, 1.2, kRate);
    for (std::size_t i = 0; i < syl.size(); ++i) {
      const double t = double(i) / kRate;
      syl[i] += float(0.25 * h.tick(rng.bipolar()).band * bump(t, 0.0, 0.03, 0.02, 0.04));
    }
    const std::size_t at = std::size_t(start * kRate);
    const double gain = k == 2 ? 0.9 : 1.0;
    for (std::size_t i = 0; i < syl.size() && at + i < out.size(); ++i) out[at + i] += float(syl[i] * gain);
  }
  // A few sleigh bells shaken behind the laugh.
  const double bells = p.get("santa_bells", 0.06);
  for (double t = 0.1; t < 1.5; t += rng.uniform(0.09, 0.16)) addJingle(out, t, bells * (1.3 - 0.6 * t), rng);
  return out;
}

std::vector<float> seal(const Params&, Rng& rng) {
  // Two short, nasal "arr-oo" calls, the second a little higher.
  const double seconds = 1.05;
  std::vector<float> out(std::size_t(seconds * kRate), 0.0f);
  const std::vector<Formant> nasal{{650, 220, 1.0}, {1250, 260, 0.5}, {2700, 400, 0.12}};
  for (int k = 0; k < 2; ++k) {
    const double len = 0.34;
    const double f = 310 + 40 * k;
    auto f0 = [&](double t) { return f * (1.0 + 0.35 * std::sin(std::numbers::pi * t / len)); };
    auto amp = [&](double t) { return bump(t, 0.0, 0.05, len - 0.15, 0.1); };
    const auto c = voiced(len, f0, nasal, amp, 0.05, 0.35, rng);
    const std::size_t at = std::size_t((0.03 + 0.48 * k) * kRate);
    for (std::size_t i = 0; i < c.size() && at + i < out.size(); ++i) out[at + i] += c[i];
  }
  return out;
}

std::vector<float> bear(const Params&, Rng& rng) {
  // A sleepy, friendly "hmm-hrr": low voice, closed vowel, gentle rumble.
  const double len = 0.95;
  const std::vector<Formant> hum{{320, 140, 1.0}, {650, 200, 0.35}, {2300, 400, 0.03}};
  auto f0 = [&](double t) { return 105 * (1.0 + 0.12 * std::sin(std::numbers::pi * t / len)) * (1 - 0.1 * t); };
  auto amp = [&](double t) { return bump(t, 0.02, 0.15, len - 0.45, 0.28); };
  auto out = voiced(len + 0.05, f0, hum, amp, 0.04, 0.3, rng);
  OnePole lp;
  lp.setLowpass(1800, kRate);
  for (auto& s : out) s = float(lp.tick(s));
  return out;
}

std::vector<float> penguin(const Params&, Rng& rng) {
  // Three bright little honks, the last one longer, with a quick wobble in the pitch.
  const double seconds = 1.0;
  std::vector<float> out(std::size_t(seconds * kRate), 0.0f);
  const std::vector<Formant> honk{{900, 250, 1.0}, {1700, 300, 0.7}, {3000, 500, 0.15}};
  const double lens[3] = {0.12, 0.12, 0.32};
  const double starts[3] = {0.02, 0.2, 0.38};
  for (int k = 0; k < 3; ++k) {
    const double len = lens[k];
    auto f0 = [&](double t) { return (560 + 30 * k) * (1 + 0.06 * std::sin(kTwoPi * 16 * t)) * (1 + 0.1 * t / len); };
    auto amp = [&](double t) { return bump(t, 0.0, 0.025, len - 0.07, 0.045); };
    const auto c = voiced(len, f0, honk, amp, 0.04, 0.2, rng);
    const std::size_t at = std::size_t(starts[k] * kRate);
    for (std::size_t i = 0; i < c.size() && at + i < out.size(); ++i) out[at + i] += c[i];
  }
  return out;
}

}  // namespace

const std::vector<std::string>& sceneSoundNames() {
  static const std::vector<std::string> names{"snow_touch", "santa_smile", "animal_seal", "animal_bear", "animal_peng"};
  return names;
}

Audio makeSceneSound(const std::string& name, const Params& p) {
  std::uint64_t h = 1469598103934665603ull;  // FNV-1a of the name: a fixed seed per sound
  for (char c : name) h = (h ^ std::uint8_t(c)) * 1099511628211ull;
  Rng rng(std::uint64_t(p.get("seed", 7)) ^ h);
  std::vector<float> s;
  if (name == "snow_touch") s = snowTouch(p, rng);
  else if (name == "santa_smile") s = santaSmile(p, rng);
  else if (name == "animal_seal") s = seal(p, rng);
  else if (name == "animal_bear") s = bear(p, rng);
  else if (name == "animal_peng") s = penguin(p, rng);
  else throw std::runtime_error("unknown scene sound " + name);
  Audio a(kRate, 1, s.size());
  a.ch[0] = std::move(s);
  fadeEdges(a, 0.002, 0.03);
  const double peak = samplePeak(a);
  if (peak > 0) a.scale(fromDb(p.get(name + "_peak_db", -12.0)) / peak);
  return a;
}

}  // namespace soundgen
