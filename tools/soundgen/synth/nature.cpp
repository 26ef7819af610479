#include "nature.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "dsp.h"
#include "loop_buffer.h"

namespace soundgen {

namespace {

constexpr int kRate = 44100;

double logUniform(Rng& rng, double lo, double hi) { return std::exp(rng.uniform(std::log(lo), std::log(hi))); }

// A short decaying noise burst through a resonant band pass: a crack, tick or drop hit.
std::vector<float> resonantClick(Rng& rng, double freq, double q, double decayMs, double lengthMs) {
  const std::size_t n = std::size_t(lengthMs * 1e-3 * kRate) + 1;
  std::vector<float> out(n);
  Svf f;
  f.set(freq, q, kRate);
  const double decay = std::exp(-1000.0 / (decayMs * kRate));
  double env = 1.0, peak = 1e-9;
  for (std::size_t i = 0; i < n; ++i) {
    const double x = rng.bipolar() * env;
    env *= decay;
    out[i] = float(f.tick(x).band);
    peak = std::max(peak, double(std::fabs(out[i])));
  }
  // Fade the last millisecond so a truncated ring never clicks.
  const std::size_t tail = std::min<std::size_t>(n, kRate / 1000);
  for (std::size_t i = 0; i < tail; ++i) out[n - 1 - i] *= float(double(i) / double(tail));
  for (auto& s : out) s = float(s / peak);
  return out;
}

// A gas bubble's ring: a sine whose pitch rises as it decays.
std::vector<float> bubble(double f0, double tauMs, double rise) {
  const double tau = tauMs * 1e-3;
  const std::size_t n = std::size_t(5 * tau * kRate) + 1;
  std::vector<float> out(n);
  double phase = 0;
  const double attack = 0.0007;
  for (std::size_t i = 0; i < n; ++i) {
    const double t = double(i) / kRate;
    const double f = f0 * (1.0 + rise * t / tau);
    phase += 2 * std::numbers::pi * f / kRate;
    const double env = std::exp(-t / tau) * std::min(1.0, t / attack) * (1.0 - double(i) / double(n));
    out[i] = float(std::sin(phase) * env);
  }
  return out;
}

// Pink-ish noise (three-pole approximation) from white noise.
class Pinkener {
 public:
  double tick(double w) {
    b0_ = 0.99765 * b0_ + w * 0.0990460;
    b1_ = 0.96300 * b1_ + w * 0.2965164;
    b2_ = 0.57000 * b2_ + w * 1.0526913;
    return (b0_ + b1_ + b2_ + w * 0.1848) * 0.25;
  }

 private:
  double b0_ = 0, b1_ = 0, b2_ = 0;
};

struct Loop {
  Rng rng;
  LoopBuffer buf;
  std::size_t n;
  Loop(const Params& p, double defaultSeconds)
      : rng(std::uint64_t(p.get("seed", 1))), buf(kRate, p.get("seconds", defaultSeconds)), n(buf.length()) {}
};

// A quiet stereo noise bed under a loop: filtered noise that repeats with the loop, its
// level moving slowly between lo and hi through `knots` points.
void addNoiseBed(Loop& L, Rng& rng, int knots, double lo, double hi, double cutoff, double q, double gain,
                 double Svf::Out::*tap) {
  LoopNoise nl(rng, L.n), nr(rng, L.n);
  LoopCurve level(rng, L.n, knots, lo, hi);
  Svf fl, fr;
  fl.set(cutoff, q, kRate);
  fr.set(cutoff, q, kRate);
  L.buf.addBed(1.0, [&](long t) {
    const double g = gain * level.at(t);
    return std::pair{g * (fl.tick(nl.at(t)).*tap), g * (fr.tick(nr.at(t)).*tap)};
  });
}

}  // namespace

Audio makeFire(const Params& p) {
  Loop L(p, 40);
  auto& rng = L.rng;
  const double secs = double(L.n) / kRate;

  // Low roar: noise under two low passes, its level moved by a slow and a quick flicker curve.
  {
    LoopNoise nl(rng, L.n), nr(rng, L.n);
    LoopCurve slow(rng, L.n, int(secs / 2), 0.45, 1.0);
    LoopCurve flicker(rng, L.n, int(secs * 7), 0.6, 1.0);
    LoopCurve breath(rng, L.n, int(secs / 3), 0.0, 1.0);
    Svf l1, l2, r1, r2, bl, br;
    const double cut = p.get("roar_cutoff", 420);
    for (Svf* f : {&l1, &r1}) f->set(cut, 0.7, kRate);
    for (Svf* f : {&l2, &r2}) f->set(cut * 0.7, 0.6, kRate);
    for (Svf* f : {&bl, &br}) f->set(1600, 0.6, kRate);
    const double roar = p.get("roar_gain", 1.0), breathGain = p.get("breath_gain", 0.05);
    L.buf.addBed(2.0, [&](long t) {
      const double a = roar * slow.at(t) * flicker.at(t);
      const double b = breathGain * breath.at(t) * breath.at(t);
      const double l = a * l2.tick(l1.tick(nl.at(t)).low).low + b * bl.tick(nl.at(t + 7919)).band;
      const double r = a * r2.tick(r1.tick(nr.at(t)).low).low + b * br.tick(nr.at(t + 7919)).band;
      return std::pair{l, r};
    });
  }

  // Crackles: tiny cracks, often in small clusters, their rate rising and falling in bursts.
  {
    LoopCurve burst(rng, L.n, int(secs * 1.5), 0.0, 1.0);
    const double base = p.get("crackle_rate", 10), gain = p.get("crackle_gain", 0.25);
    const auto times = poissonTimes(rng, L.n, kRate, base * 2.2, [&](double t) {
      const double c = std::clamp(burst.at(t), 0.0, 1.0);
      return base * (0.25 + 1.95 * c * c);
    });
    for (long t : times) {
      const int cluster = rng.uniform() < 0.7 ? 1 : 2 + int(rng.uniform() * 4);
      const double pan = rng.uniform(-0.6, 0.6);
      for (int k = 0; k < cluster; ++k) {
        const long at = t + long(k == 0 ? 0 : rng.uniform(0.002, 0.03) * kRate);
        const auto c = resonantClick(rng, logUniform(rng, 1500, 8000), rng.uniform(1.5, 5), rng.uniform(0.2, 1.4), 6);
        L.buf.add(at, c, gain * dbToGain(-rng.uniform(0, 30)), pan + rng.uniform(-0.1, 0.1));
      }
    }
  }

  // Pops: a lower, ringing knock with a short sizzle behind it.
  {
    const double rate = p.get("pop_rate", 0.3), gain = p.get("pop_gain", 0.4);
    for (long t : poissonTimes(rng, L.n, kRate, rate, [&](double) { return rate; })) {
      const double pan = rng.uniform(-0.5, 0.5);
      const auto knock = resonantClick(rng, logUniform(rng, 260, 900), rng.uniform(4, 8), rng.uniform(6, 18), 90);
      L.buf.add(t, knock, gain * dbToGain(-rng.uniform(0, 9)), pan);
      std::vector<float> sizzle(std::size_t(0.35 * kRate));
      Svf hp;
      hp.set(3500, 0.7, kRate);
      const double tau = rng.uniform(0.05, 0.14);
      for (std::size_t i = 0; i < sizzle.size(); ++i) {
        const double time = double(i) / kRate;
        sizzle[i] = float(hp.tick(rng.bipolar()).high * std::exp(-time / tau) * std::min(1.0, time / 0.004));
      }
      L.buf.add(t + long(0.004 * kRate), sizzle, gain * 0.12, pan);
      if (rng.uniform() < 0.6)
        for (int k = 0, m = 2 + int(rng.uniform() * 5); k < m; ++k) {
          const auto c = resonantClick(rng, logUniform(rng, 2000, 7000), 2.5, rng.uniform(0.2, 0.9), 5);
          L.buf.add(t + long(rng.uniform(0.02, 0.25) * kRate), c, gain * 0.3 * dbToGain(-rng.uniform(0, 15)), pan);
        }
    }
  }

  // Now and then a soft hiss of escaping sap.
  {
    const double rate = p.get("hiss_rate", 0.06), gain = p.get("hiss_gain", 0.02);
    for (long t : poissonTimes(rng, L.n, kRate, rate, [&](double) { return rate; })) {
      const double len = rng.uniform(0.6, 1.6);
      std::vector<float> h(std::size_t(len * kRate));
      Svf bp;
      bp.set(rng.uniform(3500, 6000), 1.2, kRate);
      for (std::size_t i = 0; i < h.size(); ++i) {
        const double s = std::sin(std::numbers::pi * double(i) / double(h.size()));
        h[i] = float(bp.tick(rng.bipolar()).band * s * s);
      }
      L.buf.add(t, h, gain, rng.uniform(-0.4, 0.4));
    }
  }
  return L.buf.audio();
}

namespace {

// Attack-decay shape: rises linearly over `attack` seconds, then decays with time constant `decay`.
double attackDecay(double t, double attack, double decay) {
  if (t < 0) return 0;
  return t < attack ? t / attack : std::exp(-(t - attack) / decay);
}

// One step into dry snow: a heel crunch and a toe crunch, each a dense cloud of tiny cracks.
std::vector<float> snowStep(Rng& rng, const Params& p, bool brightFoot) {
  const double length = rng.uniform(0.26, 0.36);
  const std::size_t n = std::size_t((length + 0.02) * kRate);
  std::vector<float> out(n, 0.0f);
  const double toeAt = rng.uniform(0.42, 0.55) * length;
  const double heelWeight = 1.0, toeWeight = rng.uniform(0.5, 0.8);
  auto density = [&](double t) {
    return heelWeight * attackDecay(t, 0.018, 0.055) + toeWeight * attackDecay(t - toeAt, 0.03, 0.06);
  };
  const double maxGrains = p.get("grain_density", 2200);
  const double fLo = brightFoot ? 900 : 750, fHi = brightFoot ? 6500 : 5200;
  double t = 0;
  for (;;) {
    t += rng.exponential(1.0 / maxGrains);
    if (t >= length) break;
    const double d = density(t);
    if (rng.uniform() > d) continue;
    // A few grains are much louder than most (heavy-tailed sizes).
    const double size = std::min(p.get("grain_peak", 6.0), std::pow(1.0 - rng.uniform(), -1.0 / 2.2));
    const auto g = resonantClick(rng, logUniform(rng, fLo, fHi), rng.uniform(1.2, 3.0), rng.uniform(0.12, 0.7), 3);
    const std::size_t at = std::size_t(t * kRate);
    const double amp = 0.05 * size * std::sqrt(d);
    for (std::size_t i = 0; i < g.size() && at + i < n; ++i) out[at + i] += float(g[i] * amp);
  }
  // The snow pack's soft thump under the heel.
  {
    Svf lp;
    lp.set(p.get("thump_cutoff", 140), 0.8, kRate);
    const double gain = p.get("thump_gain", 0.6);
    for (std::size_t i = 0; i < n; ++i) {
      const double time = double(i) / kRate;
      out[i] += float(gain * lp.tick(rng.bipolar()).low * attackDecay(time, 0.008, 0.045));
    }
  }
  // Distant steps lose their top end.
  OnePole top;
  top.setLowpass(brightFoot ? 8000 : 6500, kRate);
  for (auto& s : out) s = float(top.tick(s));
  const std::size_t fade = kRate / 100;
  for (std::size_t i = 0; i < fade; ++i) out[n - 1 - i] *= float(double(i) / double(fade));
  return out;
}

}  // namespace

Audio makeFootsteps(const Params& p) {
  Loop L(p, 36);
  auto& rng = L.rng;
  const double secs = double(L.n) / kRate;
  const double gain = p.get("step_gain", 1.0);
  // A steady walk: the pace drifts slowly around its mean and every step lands a little off
  // it. The gaps are scaled to fill the loop exactly, with an even count, so the last step
  // leads into the first one foot after the other and the seam keeps the gait.
  const double pace = p.get("step_interval", 0.66), drift = p.get("pace_drift", 0.1);
  LoopCurve paceCurve(rng, L.n, std::max(3, int(secs / 6)), 1.0 - drift, 1.0 + drift);
  std::size_t count = std::size_t(std::lround(secs / pace));
  count += count % 2;
  std::vector<double> gaps;
  double sum = 0, at = 0;
  for (std::size_t k = 0; k < count; ++k) {
    const double g = paceCurve.at(at / secs * double(L.n)) * std::exp(rng.normal() * p.get("step_jitter", 0.05));
    gaps.push_back(g);
    sum += g;
    at += pace;
  }
  LoopCurve near(rng, L.n, std::max(3, int(secs / 5)), -2.5, 1.0);  // the walker a little nearer or farther
  double t = rng.uniform(0, pace);
  for (std::size_t k = 0; k < count; ++k) {
    const bool right = k % 2 == 1;
    const auto s = snowStep(rng, p, right);
    const double level = dbToGain(near.at(t * kRate) + rng.uniform(-1.5, 1.5));
    L.buf.add(long(t * kRate), s, gain * (right ? 0.9 : 1.0) * level, right ? 0.12 : -0.12);
    t += secs * gaps[k] / sum;
  }
  // The quiet of a snowy night under the steps: a soft wind through the trees and the faint
  // hiss of falling snow, both moving slowly, so no gap between steps is dead.
  addNoiseBed(L, rng, std::max(3, int(secs / 4)), 0.55, 1.0, 420, 0.45, p.get("wind_gain", 0.05), &Svf::Out::band);
  addNoiseBed(L, rng, std::max(3, int(secs / 3)), 0.6, 1.0, 2500, 0.4, p.get("snow_hiss_gain", 0.01), &Svf::Out::band);
  return L.buf.audio();
}

Audio makeRiver(const Params& p) {
  Loop L(p, 45);
  auto& rng = L.rng;
  const double secs = double(L.n) / kRate;

  // Rush: pink noise in three bands, each moving slowly on its own.
  {
    LoopNoise nl(rng, L.n), nr(rng, L.n);
    LoopCurve low(rng, L.n, int(secs / 3), 0.6, 1.0), mid(rng, L.n, int(secs / 2.5), 0.55, 1.0),
        high(rng, L.n, int(secs / 2), 0.3, 1.0), centre(rng, L.n, int(secs / 4), 0.75, 1.3);
    struct Chain {
      Pinkener pink;
      Svf lo, md, hi;
    } cl, cr;
    for (Chain* c : {&cl, &cr}) {
      c->lo.set(260, 0.6, kRate);
      c->hi.set(3800, 0.6, kRate);
    }
    const double gl = p.get("rush_low", 1.0), gm = p.get("rush_mid", 0.9), gh = p.get("rush_high", 0.35);
    L.buf.addBed(2.0, [&](long t) {
      const double c = centre.at(t);
      auto run = [&](Chain& ch, double w) {
        const double x = ch.pink.tick(w);
        ch.md.set(950 * c, 0.45, kRate);
        return gl * low.at(t) * ch.lo.tick(x).low + gm * mid.at(t) * ch.md.tick(x).band +
               gh * high.at(t) * ch.hi.tick(x).high;
      };
      const double l = run(cl, nl.at(t)), r = run(cr, nr.at(t));
      return std::pair{l, r};
    });
  }

  // Babble: many small bubbles near the surface.
  {
    LoopCurve busy(rng, L.n, int(secs), 0.3, 1.6);
    const double rate = p.get("bubble_rate", 35), gain = p.get("bubble_gain", 0.05);
    for (long t : poissonTimes(rng, L.n, kRate, rate * 1.7, [&](double at) { return rate * busy.at(at); })) {
      const double f0 = logUniform(rng, 350, 1500);
      const double tau = 2.5 + 9.0 * (450.0 / f0);
      const auto b = bubble(f0, tau, rng.uniform(0.15, 0.45));
      L.buf.add(t, b, gain * dbToGain(-rng.uniform(0, 18)) * std::sqrt(450.0 / f0), rng.uniform(-0.7, 0.7));
    }
  }

  // Glugs: deeper, slower bubbles where the water folds under.
  {
    const double rate = p.get("glug_rate", 0), gain = p.get("glug_gain", 0.3);
    for (long t : poissonTimes(rng, L.n, kRate, rate, [&](double) { return rate; })) {
      const int run = 1 + int(rng.uniform() * 3);
      const double pan = rng.uniform(-0.6, 0.6);
      long at = t;
      for (int k = 0; k < run; ++k) {
        const double f0 = logUniform(rng, 160, 420);
        const auto b = bubble(f0, rng.uniform(18, 40), rng.uniform(0.3, 0.8));
        L.buf.add(at, b, gain * dbToGain(-rng.uniform(0, 8)), pan + rng.uniform(-0.1, 0.1));
        at += long(rng.uniform(0.05, 0.16) * kRate);
      }
    }
  }

  // Water over stones: a few fixed places where it trickles, each a quick run of small
  // bubbles that swells and thins on its own slow curve.
  {
    const int stones = int(p.get("stones", 0));
    const double gain = p.get("stone_gain", 0.2);
    for (int k = 0; k < stones; ++k) {
      const double pan = rng.uniform(-0.8, 0.8), pitch = logUniform(rng, 700, 1800);
      LoopCurve flow(rng, L.n, int(secs / 2) + 2, -0.6, 1.0);
      const double rate = rng.uniform(12, 30);
      for (long t : poissonTimes(rng, L.n, kRate, rate, [&](double at) { return rate * std::max(0.0, flow.at(at)); })) {
        const double f0 = pitch * std::exp(rng.normal() * 0.25);
        const auto b = bubble(f0, 1.5 + 4.0 * (900.0 / f0), rng.uniform(0.1, 0.35));
        L.buf.add(t, b, gain * dbToGain(-rng.uniform(0, 12)), pan);
      }
    }
  }

  // Gurgle: a narrow band that wanders, coming and going.
  {
    LoopNoise nz(rng, L.n);
    LoopCurve pitch(rng, L.n, int(secs * 3), 0.7, 1.6), amount(rng, L.n, int(secs), -0.4, 1.0);
    Svf g;
    const double gain = p.get("gurgle_gain", 0.12);
    L.buf.addBed(1.0, [&](long t) {
      g.set(420 * pitch.at(t), 6, kRate);
      const double a = std::max(0.0, amount.at(t));
      const double y = gain * a * a * g.tick(nz.at(t)).band;
      return std::pair{y * 0.8, y * 1.0};
    });
  }
  return L.buf.audio();
}

Audio makeRain(const Params& p) {
  Loop L(p, 40);
  auto& rng = L.rng;
  const double secs = double(L.n) / kRate;

  // The soft bed of far-off rain.
  {
    LoopNoise nl(rng, L.n), nr(rng, L.n);
    LoopCurve level(rng, L.n, int(secs / 4), 0.8, 1.0);
    struct Chain {
      Pinkener pink;
      Svf hp, lp;
    } cl, cr;
    for (Chain* c : {&cl, &cr}) {
      c->hp.set(280, 0.7, kRate);
      c->lp.set(p.get("bed_cutoff", 5200), 0.7, kRate);
    }
    const double gain = p.get("bed_gain", 1.0);
    L.buf.addBed(2.0, [&](long t) {
      auto run = [&](Chain& c, double w) { return c.lp.tick(c.hp.tick(c.pink.tick(w)).high).low; };
      const double g = gain * level.at(t);
      return std::pair{g * run(cl, nl.at(t)), g * run(cr, nr.at(t))};
    });
  }

  // Patter: many small drops all around.
  {
    LoopCurve heavy(rng, L.n, int(secs / 3), 0.8, 1.2);
    const double rate = p.get("patter_rate", 140), gain = p.get("patter_gain", 0.05);
    for (long t : poissonTimes(rng, L.n, kRate, rate * 1.25, [&](double at) { return rate * heavy.at(at); })) {
      const auto c = resonantClick(rng, logUniform(rng, 2500, 9000), rng.uniform(0.8, 2.0), rng.uniform(0.1, 0.6), 4);
      L.buf.add(t, c, gain * std::exp(0.6 * rng.normal()) * 0.6, rng.uniform(-0.85, 0.85));
    }
  }

  // Nearer drops on leaves, some of them landing in a puddle.
  {
    const double rate = p.get("near_rate", 4), gain = p.get("near_gain", 0.1);
    for (long t : poissonTimes(rng, L.n, kRate, rate, [&](double) { return rate; })) {
      const double pan = rng.uniform(-0.7, 0.7);
      const auto c = resonantClick(rng, logUniform(rng, 900, 3000), rng.uniform(3, 6), rng.uniform(2, 8), 30);
      L.buf.add(t, c, gain * dbToGain(-rng.uniform(0, 10)), pan);
    }
    const double puddles = p.get("puddle_rate", 5), pg = p.get("puddle_gain", 0.04);
    for (long t : poissonTimes(rng, L.n, kRate, puddles, [&](double) { return puddles; })) {
      const auto b = bubble(logUniform(rng, 1200, 3500), rng.uniform(3, 8), rng.uniform(0.2, 0.6));
      L.buf.add(t, b, pg * dbToGain(-rng.uniform(0, 12)), rng.uniform(-0.7, 0.7));
    }
  }

  // Drops on wood (a short hollow knock), near and far; nearer ones louder and brighter.
  {
    const double rate = p.get("wood_rate", 0), gain = p.get("wood_gain", 0.1);
    for (long t : poissonTimes(rng, L.n, kRate, rate, [&](double) { return rate; })) {
      const double near = rng.uniform();
      const auto k = resonantClick(rng, logUniform(rng, 500, 1300) * (0.8 + 0.4 * near), rng.uniform(6, 12),
                                   rng.uniform(4, 14), 60);
      L.buf.add(t, k, gain * dbToGain(-18 * (1 - near) - rng.uniform(0, 4)), rng.uniform(-0.8, 0.8));
    }
  }

  // Drops on snow: soft, dull pats with no ring.
  {
    const double rate = p.get("snow_rate", 0), gain = p.get("snow_gain", 0.1);
    for (long t : poissonTimes(rng, L.n, kRate, rate, [&](double) { return rate; })) {
      std::vector<float> pat(std::size_t(0.03 * kRate));
      Svf lp;
      lp.set(logUniform(rng, 500, 1400), 0.7, kRate);
      const double tau = rng.uniform(0.004, 0.01);
      for (std::size_t i = 0; i < pat.size(); ++i) {
        const double time = double(i) / kRate;
        pat[i] = float(lp.tick(rng.bipolar()).low * std::exp(-time / tau) * std::min(1.0, time / 0.0015));
      }
      L.buf.add(t, pat, gain * dbToGain(-rng.uniform(0, 16)), rng.uniform(-0.9, 0.9));
    }
  }

  // A slow drip from a gutter, off to one side.
  {
    const double every = p.get("drip_interval", 1.45), gain = p.get("drip_gain", 0.05);
    const int drips = int(std::lround(secs / every));
    for (int k = 0; k < drips; ++k) {
      const long t = long((double(k) / drips + rng.uniform(-0.2, 0.2) / drips) * double(L.n));
      const auto b = bubble(rng.uniform(1350, 1600), rng.uniform(18, 28), 0.25);
      L.buf.add(t, b, gain * dbToGain(-rng.uniform(0, 4)), 0.4);
    }
  }
  return L.buf.audio();
}

namespace {

double smoothstep(double a, double b, double x) {
  const double t = std::clamp((x - a) / (b - a), 0.0, 1.0);
  return t * t * (3 - 2 * t);
}

}  // namespace

Audio makeWaves(const Params& p) {
  Loop L(p, 48);
  auto& rng = L.rng;
  const double secs = double(L.n) / kRate;

  // Swell arrival times: irregular gaps scaled to fill the loop exactly; every swell has its
  // own size, approach and wash, so no period shows.
  const int waves = int(p.get("waves", 5));
  const double spreadLo = p.get("gap_min", 0.55), spreadHi = p.get("gap_max", 1.6);
  std::vector<double> gaps;
  for (int i = 0; i < waves; ++i) gaps.push_back(rng.uniform(spreadLo, spreadHi));
  double sum = 0;
  for (double g : gaps) sum += g;
  double at = rng.uniform(0, secs / waves);
  const double breakRise = p.get("break_rise", 0.45);
  for (int w = 0; w < waves; ++w) {
    const double strength = rng.uniform(0.45, 1.0), swellLevel = p.get("swell_level", 0.3);
    const double approach = rng.uniform(3.4, 5.6), wash = rng.uniform(7.5, 11.0);
    const double rise = breakRise * rng.uniform(0.8, 1.6);
    const double washTau = rng.uniform(1.8, 3.2);
    const double pan = rng.uniform(-0.3, 0.3);
    const std::size_t len = std::size_t((approach + wash) * kRate);
    std::vector<float> l(len), r(len);
    Svf fl, fr, hl, hr;
    hl.set(2500, 0.7, kRate);
    hr.set(2500, 0.7, kRate);
    for (std::size_t i = 0; i < len; ++i) {
      const double t = double(i) / kRate;
      const double swellIn = smoothstep(0, approach, t);
      const double after = t - approach;
      // The crest breaks softly: its roar grows over a few tenths of a second, then runs back.
      const double crash = after < 0 ? 0 : smoothstep(0, 2.5 * rise, after) * std::exp(-after / washTau);
      const double swell = swellLevel * swellIn * (after < 0 ? 1.0 : std::exp(-after / 1.2));
      const double end = 1.0 - smoothstep(approach + wash - 1.5, approach + wash, t);
      const double amp = strength * (swell + crash) * end;
      if (i % 16 == 0) {
        const double cut = 250 + 650 * swellIn + 3600 * crash * (0.6 + 0.4 * strength);
        fl.set(cut, 0.6, kRate);
        fr.set(cut * 0.95, 0.6, kRate);
      }
      const double nl = rng.bipolar(), nr = rng.bipolar();
      const double fizz = 0.25 * crash;  // the hiss of foam as the water runs back
      l[i] = float(amp * (fl.tick(nl).low + fizz * hl.tick(nl).high) * (1 - 0.3 * pan));
      r[i] = float(amp * (fr.tick(nr).low + fizz * hr.tick(nr).high) * (1 + 0.3 * pan));
    }
    L.buf.add(long((at - approach) * kRate), l, r, p.get("wave_gain", 1.0));
    // Foam crackle: tiny bubbles bursting while the wash runs back.
    const double foam = p.get("foam_rate", 250), fg = p.get("foam_gain", 0.015);
    for (double t = approach; t < approach + wash; t += rng.exponential(1.0 / foam)) {
      const double after = t - approach;
      const double d = smoothstep(0, 2.5 * rise, after) * std::exp(-after / (washTau * 0.8));
      if (rng.uniform() > d) continue;
      const auto c = resonantClick(rng, logUniform(rng, 3000, 9000), 1.5, rng.uniform(0.1, 0.4), 3);
      L.buf.add(long((at - approach + t) * kRate), c, fg * strength * dbToGain(-rng.uniform(0, 15)),
                pan + rng.uniform(-0.6, 0.6));
    }
    at += secs * gaps[std::size_t(w)] / sum;
  }

  // Under it all a low, distant surf.
  addNoiseBed(L, rng, int(secs / 5), 0.6, 1.0, 180, 0.6, p.get("bed_gain", 0.25), &Svf::Out::low);
  return L.buf.audio();
}

Audio makeNatureLoop(const std::string& name, const Params& p) {
  Audio a;
  if (name == "fire") a = makeFire(p);
  else if (name == "footPrint") a = makeFootsteps(p);
  else if (name == "river") a = makeRiver(p);
  else if (name == "rain") a = makeRain(p);
  else if (name == "wave") a = makeWaves(p);
  else throw std::runtime_error("unknown nature sound " + name);
  // No rumble under any loop: it takes headroom and makes small speakers flap.
  highPassLoop(a, p.get("highpass_hz", kLoopHighPassHz));
  return a;
}

}  // namespace soundgen
