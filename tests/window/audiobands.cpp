// Third-octave band levels of recorded audio, to see sounds appear and go.
//
//   audiobands bands FILE.raw T0 T1           band levels (dB) of seconds T0..T1 of a raw
//                                             44.1 kHz 16-bit stereo recording
//   audiobands file SOUND                     band levels of a sound file (decoded by SDL2_mixer)
//   audiobands steps FILE.raw MARKS DIR       the effects switched at the marks: for each step,
//                                             the level change in the effect's own loudest bands
//
// MARKS lines: "<effect>_on|<effect>_off|start|end <byte offset in FILE.raw>". DIR holds
// <effect>.mp3. `steps` prints one line per step and exits 1 when a switch-on does not
// raise, or a switch-off does not lower, the effect's bands by at least 3 dB.
#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr int kFft = 4096;

std::vector<double> centres() {
    std::vector<double> c;
    for (int i = -12; i <= 12; ++i) c.push_back(1000.0 * std::pow(2.0, i / 3.0));  // 63 Hz .. 16 kHz
    return c;
}

void fft(std::vector<std::complex<double>>& a) {
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        const double ang = -2 * M_PI / double(len);
        const std::complex<double> wl(std::cos(ang), std::sin(ang));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> w(1);
            for (size_t k = 0; k < len / 2; ++k) {
                auto u = a[i + k], v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                w *= wl;
            }
        }
    }
}

// Mean power per third-octave band of mono samples (full scale = 1).
std::vector<double> bandPower(const std::vector<float>& x) {
    const auto c = centres();
    std::vector<double> power(kFft / 2, 0);
    int frames = 0;
    std::vector<std::complex<double>> buf(kFft);
    for (size_t start = 0; start + kFft <= x.size(); start += kFft / 2, ++frames) {
        for (int i = 0; i < kFft; ++i) {
            const double w = 0.5 - 0.5 * std::cos(2 * M_PI * i / (kFft - 1));
            buf[i] = x[start + i] * w;
        }
        fft(buf);
        for (int k = 0; k < kFft / 2; ++k) power[k] += std::norm(buf[k]);
    }
    std::vector<double> bands(c.size(), 1e-20);
    if (!frames) return bands;
    for (size_t b = 0; b < c.size(); ++b) {
        const double lo = c[b] / std::pow(2.0, 1 / 6.0), hi = c[b] * std::pow(2.0, 1 / 6.0);
        for (int k = 1; k < kFft / 2; ++k) {
            const double f = double(k) * kRate / kFft;
            if (f >= lo && f < hi) bands[b] += power[k] / frames / (kFft * kFft / 4.0);
        }
    }
    return bands;
}

double db(double p) { return 10 * std::log10(std::max(p, 1e-20)); }

std::vector<float> readRaw(const std::string& path, double t0, double t1) {
    std::ifstream f(path, std::ios::binary);
    const std::streamoff from = std::streamoff(t0 * kRate) * 4;
    f.seekg(from);
    std::vector<float> out;
    std::int16_t fr[2];
    const size_t want = size_t((t1 - t0) * kRate);
    while (out.size() < want && f.read(reinterpret_cast<char*>(fr), sizeof fr)) out.push_back((fr[0] + fr[1]) / 65536.0f);
    return out;
}

std::vector<float> decode(const std::string& path) {
    std::vector<float> out;
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (SDL_Init(SDL_INIT_AUDIO) != 0 || Mix_OpenAudio(kRate, AUDIO_S16SYS, 2, 4096) != 0) return out;
    Mix_Init(MIX_INIT_MP3);
    if (Mix_Chunk* c = Mix_LoadWAV(path.c_str())) {
        auto* s = reinterpret_cast<const Sint16*>(c->abuf);
        for (Uint32 i = 0; i + 1 < c->alen / 2; i += 2) out.push_back((s[i] + s[i + 1]) / 65536.0f);
        Mix_FreeChunk(c);
    }
    Mix_CloseAudio();
    SDL_Quit();
    return out;
}

void printBands(const std::vector<double>& b) {
    const auto c = centres();
    for (size_t i = 0; i < b.size(); ++i) std::printf("%s%.0f:%.1f", i ? " " : "", c[i], db(b[i]));
    std::printf("\n");
}

int steps(const std::string& raw, const std::string& marksPath, const std::string& dir) {
    // A mark: the output written when the switch was asked for, and when the app had done it.
    struct Mark { std::string label; double t, done; };
    std::vector<Mark> marks;
    std::ifstream m(marksPath);
    std::string label;
    long long asked, done;
    while (m >> label >> asked >> done) marks.push_back({label, asked / double(kRate * 4), done / double(kRate * 4)});
    if (marks.size() < 3) return 2;
    // Each segment: from 0.3 s after a switch was done to the next one's asking: what the
    // output holds between, however late a loaded machine carried the switch out.
    std::vector<std::vector<double>> seg;
    for (size_t i = 0; i + 1 < marks.size(); ++i)
        seg.push_back(bandPower(readRaw(raw, marks[i].done + 0.3, marks[i + 1].t - 0.05)));
    std::map<std::string, std::vector<double>> ref;
    int bad = 0;
    for (size_t i = 1; i + 1 < marks.size(); ++i) {
        const std::string& l = marks[i].label;
        const auto cut = l.rfind('_');
        if (cut == std::string::npos) continue;
        const std::string effect = l.substr(0, cut);
        const bool on = l.substr(cut + 1) == "on";
        if (!ref.count(effect)) ref[effect] = bandPower(decode(dir + "/" + effect + ".mp3"));
        const auto& r = ref[effect];
        const auto& before = seg[i - 1];
        const auto& after = seg[i];
        // The three bands where the effect stands out most over what else plays (the rest
        // of the mix without it: before a switch-on, after a switch-off).
        const auto& rest = on ? before : after;
        std::vector<size_t> idx(r.size());
        for (size_t k = 0; k < idx.size(); ++k) idx[k] = k;
        std::sort(idx.begin(), idx.end(), [&](size_t a, size_t b) { return db(r[a]) - db(rest[a]) > db(r[b]) - db(rest[b]); });
        double change = 0;
        for (int k = 0; k < 3; ++k) change += db(after[idx[k]]) - db(before[idx[k]]);
        change /= 3;
        // Shape: the added (or removed) power against the effect's own spectrum, in dB.
        std::vector<double> a, b;
        for (size_t k = 0; k < r.size(); ++k) {
            const double d = on ? after[k] - before[k] : before[k] - after[k];
            if (d > 0 && db(r[k]) > db(*std::max_element(r.begin(), r.end())) - 40) {
                a.push_back(db(d));
                b.push_back(db(r[k]));
            }
        }
        double corr = 0;
        if (a.size() > 3) {
            double ma = 0, mb = 0;
            for (size_t k = 0; k < a.size(); ++k) ma += a[k], mb += b[k];
            ma /= a.size(), mb /= b.size();
            double sab = 0, saa = 0, sbb = 0;
            for (size_t k = 0; k < a.size(); ++k)
                sab += (a[k] - ma) * (b[k] - mb), saa += (a[k] - ma) * (a[k] - ma), sbb += (b[k] - mb) * (b[k] - mb);
            corr = sab / std::sqrt(std::max(saa * sbb, 1e-20));
        }
        const auto c = centres();
        std::printf("step %-14s at %6.2f s: bands %.0f/%.0f/%.0f Hz %+5.1f dB, shape match %.2f over %zu bands\n",
                    l.c_str(), marks[i].t, c[idx[0]], c[idx[1]], c[idx[2]], change, corr, a.size());
        if ((on && change < 3) || (!on && change > -3)) ++bad;
    }
    // The music alone at the start and at the end.
    double total0 = 0, totalN = 0;
    for (double p : seg.front()) total0 += p;
    for (double p : seg.back()) totalN += p;
    std::printf("music alone: %.1f dB at the start, %.1f dB at the end\n", db(total0), db(totalN));
    return bad ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "bands" && argc == 5) {
        printBands(bandPower(readRaw(argv[2], std::atof(argv[3]), std::atof(argv[4]))));
        return 0;
    }
    if (mode == "file" && argc == 3) {
        printBands(bandPower(decode(argv[2])));
        return 0;
    }
    if (mode == "steps" && argc == 5) return steps(argv[2], argv[3], argv[4]);
    std::fprintf(stderr, "usage: audiobands bands FILE.raw T0 T1 | file SOUND | steps FILE.raw MARKS DIR\n");
    return 2;
}
