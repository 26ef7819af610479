/*
 * Checks rendered output against stored files and reports the outcome as a Result. compareText()
 * goes line by line through sameLine(), which splits lines into tokens so that numbers may drift
 * while text may not. comparePng() loads the golden with readPng(), requires equal sizes and then
 * judges the share of pixels that countDiffering() finds. Both ask rebaselining() first, and when
 * it is on they overwrite the golden and compare nothing.
 */
#include "support/golden.h"

#include <cairo.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace render::golden {
namespace {

// A final newline adds no extra line, so "a" and "a\n" both give one line, and an empty string
// gives none.
std::vector<std::string> lines(const std::string& s) {
    std::vector<std::string> out;
    std::istringstream in(s);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

// Splits a line into text and numbers: "a=1.50 b" -> {"a=", 1.5, " b"}.
struct Token {
    bool number;
    std::string text;
    double value;
};
std::vector<Token> tokens(const std::string& l) {
    std::vector<Token> out;
    size_t i = 0;
    while (i < l.size()) {
        const char* start = l.c_str() + i;
        // A minus sign starts a number only when a digit follows, so "x-1" gives "x" and -1, while
        // "a-b" stays one text token. This also means strtod consumes at least one character and
        // the loop moves on.
        const bool numStart = std::isdigit(static_cast<unsigned char>(l[i])) ||
                              (l[i] == '-' && i + 1 < l.size() && std::isdigit(static_cast<unsigned char>(l[i + 1])));
        if (numStart) {
            char* end = nullptr;
            const double v = std::strtod(start, &end);
            const size_t n = static_cast<size_t>(end - start);
            out.push_back({true, l.substr(i, n), v});
            i += n;
            continue;
        }
        // Text characters gather in one token until a number interrupts them, so text tokens are
        // never adjacent.
        if (out.empty() || out.back().number) out.push_back({false, "", 0});
        out.back().text += l[i++];
    }
    return out;
}

bool sameLine(const std::string& a, const std::string& b, double tol) {
    if (a == b) return true;
    const auto ta = tokens(a), tb = tokens(b);
    if (ta.size() != tb.size()) return false;
    for (size_t i = 0; i < ta.size(); ++i) {
        if (ta[i].number != tb[i].number) return false;
        // The 1e-9 absorbs rounding at the limit: 1.01 - 1.00 comes out slightly above 0.01 in
        // doubles and would otherwise fail a tolerance of 0.01.
        if (ta[i].number ? std::fabs(ta[i].value - tb[i].value) > tol + 1e-9 : ta[i].text != tb[i].text) return false;
    }
    return true;
}

// An empty file gives an empty string; nullopt means the file could not be opened.
std::optional<std::string> readFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return std::nullopt;
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// A successful rewrite counts as ok, so a rebaselining run passes, with the message telling what
// changed.
Result rewritten(const std::string& path, bool written) {
    if (!written) return {false, "cannot write golden " + path};
    std::fprintf(stderr, "golden: rebaselined %s\n", path.c_str());
    return {true, "rebaselined " + path};
}

std::string missing(const std::string& path) {
    return "no golden at " + path + " (run with LULLORA_REBASELINE=1 to write it)";
}

}  // namespace

bool rebaselining() {
    const char* v = std::getenv("LULLORA_REBASELINE");
    return v && std::strcmp(v, "1") == 0;
}

Result compareText(const std::string& actual, const std::string& goldenPath, double tolerance) {
    if (rebaselining()) {
        std::ofstream f(goldenPath, std::ios::binary);
        f << actual;
        return rewritten(goldenPath, static_cast<bool>(f));
    }
    const auto stored = readFile(goldenPath);
    if (!stored) return {false, missing(goldenPath)};
    const auto a = lines(actual), e = lines(*stored);
    std::string diff;
    int shown = 0;
    // Runs to the longer of the two texts, so missing and surplus lines count as differences.
    // Lines are paired by position: one inserted line can make all later ones differ, and the
    // report stops after 12.
    for (size_t i = 0; i < std::max(a.size(), e.size()) && shown < 12; ++i) {
        const std::string* x = i < a.size() ? &a[i] : nullptr;
        const std::string* y = i < e.size() ? &e[i] : nullptr;
        if (x && y && sameLine(*x, *y, tolerance)) continue;
        diff += "line " + std::to_string(i + 1) + ":\n  expected: " + (y ? *y : "<none>") +
                "\n  actual:   " + (x ? *x : "<none>") + "\n";
        ++shown;
    }
    if (diff.empty()) return {true, ""};
    return {false, "draw list differs from " + goldenPath + "\n" + diff};
}

std::optional<OwnedImage> readPng(const std::string& path) {
    cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
    // On failure cairo returns a surface in an error state instead of null, so it is still
    // destroyed.
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return std::nullopt;
    }
    // Normalise whatever format the file came in to ARGB32.
    OwnedImage img;
    img.width = cairo_image_surface_get_width(s);
    img.height = cairo_image_surface_get_height(s);
    img.pixels.resize(static_cast<size_t>(img.width) * img.height);
    // dst draws straight into img.pixels, so the vector must not be resized while dst exists. The
    // stride of width * 4 is the one view() reports.
    cairo_surface_t* dst = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(img.pixels.data()),
                                                               CAIRO_FORMAT_ARGB32, img.width, img.height,
                                                               img.width * 4);
    cairo_t* cr = cairo_create(dst);
    // SOURCE copies colour and alpha as they are instead of blending them over dst.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, s, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    // Flushing completes any pending drawing before the pixels are used directly.
    cairo_surface_flush(dst);
    cairo_surface_destroy(dst);
    cairo_surface_destroy(s);
    return img;
}

// The stride is in bytes. The const_cast is there for cairo's signature; writing the PNG only
// reads the pixels.
bool writePng(const Image& image, const std::string& path) {
    if (!image.pixels || image.width <= 0 || image.height <= 0) return false;
    cairo_surface_t* s = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(image.pixels)), CAIRO_FORMAT_ARGB32, image.width,
        image.height, image.stride);
    const bool ok = cairo_surface_write_to_png(s, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(s);
    return ok;
}

// Both images must have the same size, since b is read at a's coordinates. With channel = 8,
// values 16 and 24 still match and 16 and 25 do not.
long countDiffering(const Image& a, const Image& b, int channel) {
    long n = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const std::uint32_t p = a.at(x, y), q = b.at(x, y);
            for (int sh = 0; sh < 32; sh += 8)
                if (std::abs(static_cast<int>((p >> sh) & 0xff) - static_cast<int>((q >> sh) & 0xff)) > channel) {
                    ++n;
                    // One channel is enough; leaving here counts the pixel once.
                    break;
                }
        }
    return n;
}

Result comparePng(const Image& actual, const std::string& goldenPath, PngTolerance tol) {
    if (rebaselining()) return rewritten(goldenPath, writePng(actual, goldenPath));
    const auto stored = readPng(goldenPath);
    if (!stored) return {false, missing(goldenPath)};
    // Without a slash, npos + 1 wraps to 0 and the whole path is the name. "shots/menu.png" gives
    // "menu.png.actual.png" in the working directory.
    std::string base = goldenPath.substr(goldenPath.find_last_of('/') + 1);
    const std::string actualPath = base + ".actual.png";
    if (stored->width != actual.width || stored->height != actual.height) {
        writePng(actual, actualPath);
        return {false, "size " + std::to_string(actual.width) + "x" + std::to_string(actual.height) + " differs from " +
                           goldenPath + " (" + std::to_string(stored->width) + "x" + std::to_string(stored->height) +
                           "); actual written to " + actualPath};
    }
    const long diff = countDiffering(actual, stored->view(), tol.channel);
    // In a 100x100 image with a share of 0.002, 20 differing pixels pass and 21 fail.
    const double share = static_cast<double>(diff) / (static_cast<double>(actual.width) * actual.height);
    if (share <= tol.share) return {true, ""};
    writePng(actual, actualPath);
    char msg[200];
    std::snprintf(msg, sizeof msg, "%ld pixels (%.3f%%) differ by more than %d from ", diff, share * 100, tol.channel);
    // The path is appended outside msg, so its length can't cut the message short.
    return {false, msg + goldenPath + "; actual written to " + actualPath};
}

}  // namespace render::golden
