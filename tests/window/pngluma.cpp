// pngluma FILE.png: prints the picture's mean luminance (Rec. 709 weights, 0 to 255).
#include <cstdio>

#include "support/golden.h"

// Averages the weighted red, green and blue of a decoded PNG's pixels and prints the mean with two
// decimals.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: pngluma FILE.png\n");
        return 2;
    }
    auto im = render::golden::readPng(argv[1]);
    if (!im || im->pixels.empty()) {
        std::fprintf(stderr, "pngluma: cannot read %s\n", argv[1]);
        return 2;
    }
    double sum = 0;
    // Colours are premultiplied and alpha is ignored, so transparent pixels count as dark.
    for (std::uint32_t p : im->pixels)
        sum += 0.2126 * ((p >> 16) & 0xff) + 0.7152 * ((p >> 8) & 0xff) + 0.0722 * (p & 0xff);
    std::printf("%.2f\n", sum / static_cast<double>(im->pixels.size()));
    return 0;
}
