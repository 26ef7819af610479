#pragma once
// Comparing draw output with stored goldens: draw-list dumps (text with numbers compared
// within a tolerance) and PNG screenshots (per-channel difference, share of differing
// pixels). With LULLORA_REBASELINE=1 the goldens are rewritten instead, and each rewrite
// is printed.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "render/image.h"

namespace render::golden {

struct Result {
    bool ok = false;
    std::string message;  // what differs, or what was rewritten
};

bool rebaselining();

// Lines must match; number tokens may differ by up to `tolerance`.
Result compareText(const std::string& actual, const std::string& goldenPath, double tolerance = 0.01);

struct PngTolerance {
    int channel = 8;       // a pixel differs when a channel differs by more than this
    double share = 0.002;  // share of differing pixels allowed
};
// On a mismatch the actual image is written next to the working directory as
// <golden name>.actual.png for a look.
Result comparePng(const Image& actual, const std::string& goldenPath, PngTolerance tol = {});

// An image owned in memory (what a PNG file holds).
struct OwnedImage {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;  // premultiplied ARGB, stride = width * 4
    Image view() const { return {width, height, width * 4, pixels.data()}; }
};
std::optional<OwnedImage> readPng(const std::string& path);
bool writePng(const Image& image, const std::string& path);

// Pixels whose channels differ by more than `channel`.
long countDiffering(const Image& a, const Image& b, int channel);

}  // namespace render::golden
