// Where a recording falls silent and where it sounds again, and whether it does so on a
// ramp or with a cut.
//
//   audioedges FILE.raw    a raw 44.1 kHz 16-bit stereo recording
//
// An edge is where sound meets at least 20 ms of digital silence, or the end of the file.
// For each edge it prints the level next to it (the peak 25 to 45 ms away), the peak of the
// half millisecond at the edge and of the 3 ms there, and exits 1 when one is a cut: the
// half millisecond above a quarter of the level, or the 3 ms above 0.6 of it (a fall or
// rise faster than about 5 ms). The file must end in silence. Edges next to a level under
// 300 (of 32767) say nothing and are only printed.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kMs = 44;  // frames per millisecond, near enough

// The louder channel of each frame.
std::vector<int> readPeaks(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::vector<int> out;
    std::int16_t fr[2];
    while (f.read(reinterpret_cast<char*>(fr), sizeof fr)) out.push_back(std::max(std::abs(int(fr[0])), std::abs(int(fr[1]))));
    return out;
}

int peak(const std::vector<int>& s, long from, long to) {
    int p = 0;
    for (long i = std::max(0L, from); i < std::min(long(s.size()), to); ++i) p = std::max(p, s[std::size_t(i)]);
    return p;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: audioedges FILE.raw\n");
        return 2;
    }
    const std::vector<int> s = readPeaks(argv[1]);
    const long n = long(s.size());
    long last = -1;
    for (long i = 0; i < n; ++i)
        if (s[std::size_t(i)]) last = i;
    if (last < 0) {
        std::printf("no sound at all\n");
        return 1;
    }
    // Edges: (frame, +1 for a rise, -1 for a fall).
    std::vector<std::pair<long, int>> edges;
    for (long i = 0; i < n;) {
        if (s[std::size_t(i)]) {
            ++i;
            continue;
        }
        long j = i;
        while (j < n && !s[std::size_t(j)]) ++j;
        if (j - i >= 20 * kMs || j == n) {
            if (i > 0) edges.push_back({i - 1, -1});
            if (j < n) edges.push_back({j, +1});
        }
        i = j;
    }
    int bad = 0;
    if (last == n - 1) {
        std::printf("the recording ends while it sounds (last 10 ms peak %d)\n", peak(s, n - 10 * kMs, n));
        ++bad;
    }
    for (const auto& [at, dir] : edges) {
        const int level = dir < 0 ? peak(s, at - 45 * kMs, at - 25 * kMs) : peak(s, at + 25 * kMs, at + 45 * kMs);
        const int edge = dir < 0 ? peak(s, at - kMs / 2, at + 1) : peak(s, at, at + kMs / 2);
        const int near = dir < 0 ? peak(s, at - 3 * kMs, at + 1) : peak(s, at, at + 3 * kMs);
        const bool judged = level >= 300;
        const bool cut = judged && (edge * 4 > level || near * 10 > level * 6);
        std::printf("%s at %8.3f s: level %5d, last 0.5 ms %5d, 3 ms %5d%s\n", dir < 0 ? "fall" : "rise",
                    double(at) / 44100, level, edge, near, cut ? "  CUT" : judged ? "" : "  (too quiet to judge)");
        bad += cut;
    }
    return bad ? 1 : 0;
}
