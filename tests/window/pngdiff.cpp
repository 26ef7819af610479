// pngdiff A.png B.png [channel] [share]: exit 0 when the images match within the tolerance.
#include <cstdio>
#include <cstdlib>

#include "support/golden.h"

// Exits with 0 for a match, 1 when sizes or too many pixels differ, and 2 for bad usage or an
// unreadable image, so a script can tell a mismatch from a failed run.
int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: pngdiff A.png B.png [channel] [share]\n");
        return 2;
    }
    auto a = render::golden::readPng(argv[1]);
    auto b = render::golden::readPng(argv[2]);
    if (!a || !b) {
        std::fprintf(stderr, "pngdiff: cannot read %s\n", !a ? argv[1] : argv[2]);
        return 2;
    }
    if (a->width != b->width || a->height != b->height) {
        std::fprintf(stderr, "pngdiff: sizes differ: %dx%d and %dx%d\n", a->width, a->height, b->width, b->height);
        return 1;
    }
    // The defaults equal those of PngTolerance. Text that isn't a number reads as 0, the strictest
    // setting.
    const int channel = argc > 3 ? std::atoi(argv[3]) : 8;
    // A fraction, not a percentage: 0.002 allows 0.2%.
    const double share = argc > 4 ? std::atof(argv[4]) : 0.002;
    const long n = render::golden::countDiffering(a->view(), b->view(), channel);
    const double got = double(n) / (double(a->width) * a->height);
    std::printf("pngdiff: %ld of %d pixels differ (%.4f%%; allowed %.4f%%)\n", n, a->width * a->height, got * 100,
                share * 100);
    return got <= share ? 0 : 1;
}
