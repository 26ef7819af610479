// Throughput of the converter and of ICU (shaping + reordering) on one generated
// 1 MB mixed corpus, whole and line by line. Prints MB/s and the ratio.
#include <unicode/ustring.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "com/zentrova/Unicode.h"
#include "corpus.h"
#include "icu_pipeline.h"

using arabic_bench::IcuPipeline;
using com::zentrova::Unicode;

namespace {

// A minimum: the generator finishes its last line, so the real size, taken later from the joined
// text, can be somewhat larger.
constexpr std::size_t kCorpusBytes = 1 << 20;
constexpr int kRounds = 15;

// A way to convert the whole corpus once; returns a checksum so nothing is optimised away.
struct Variant {
    const char* name;
    // The value returned is the total output size, in bytes or UTF-16 units depending on the
    // variant, so it is not comparable between variants.
    std::function<std::size_t()> work;
    double best = 0;  // MB/s
};

// Rounds run every variant in turn, so a busy machine slows them alike; the best round counts.
void measure(std::size_t bytes, std::vector<Variant>& variants) {
    // Collects the output sizes of all rounds; testing it after the loops makes the results count
    // as used.
    std::size_t sink = 0;
    for (int r = 0; r < kRounds; ++r) {
        for (auto& v : variants) {
            auto t0 = std::chrono::steady_clock::now();
            sink += v.work();
            double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            // The same UTF-8 byte count is used for each variant, including those fed UTF-16, so
            // the speeds can be divided by each other. For example, 1,048,576 bytes in 0.01 s give
            // about 104.9 MB/s.
            v.best = std::max(v.best, bytes / 1e6 / s);
        }
    }
    if (sink == 0) std::puts("(empty output)");
}

// Converts outside the timed part. A failed conversion gives an empty string instead of an
// exception.
std::u16string toUtf16(const std::string& s) {
    std::u16string out(s.size() + 1, u'\0');
    int32_t n = 0;
    UErrorCode e = U_ZERO_ERROR;
    u_strFromUTF8(reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()), &n, s.data(),
                  static_cast<int32_t>(s.size()), &e);
    out.resize(U_SUCCESS(e) ? static_cast<std::size_t>(n) : 0);
    return out;
}

}  // namespace

int main() {
    const std::vector<std::string> lines = arabic_bench::makeCorpusLines(kCorpusBytes);
    std::string whole;
    // The lines already carry their line feeds, so plain joining gives the same bytes as the
    // separate lines, and one byte count serves both ways of running.
    for (const auto& l : lines) whole += l;
    std::vector<std::u16string> lines16;
    for (const auto& l : lines) lines16.push_back(toUtf16(l));
    const std::u16string whole16 = toUtf16(whole);
    const std::size_t bytes = whole.size();

    Unicode conv;
    // One pipeline serves the three ICU pairs, so its buffers are already grown after the early
    // calls and the best round leaves that growth out.
    IcuPipeline icu;

    // Runs f on each element and adds up the sizes it returns, so a by-line variant yields one
    // number like a whole-text variant.
    auto byLine = [](const auto& list, auto&& f) {
        std::size_t n = 0;
        for (const auto& l : list) n += f(l);
        return n;
    };
    // The lambdas hold references to the texts and converters above, which must outlive this list.
    std::vector<Variant> v{
        {"ours whole", [&] { return conv.toUnicode(std::string_view(whole)).size(); }},
        {"ours lines", [&] { return byLine(lines, [&](const std::string& l) { return conv.toUnicode(std::string_view(l)).size(); }); }},
        {"icu8 whole", [&] { return icu.run(std::string_view(whole)).size(); }},
        {"icu8 lines", [&] { return byLine(lines, [&](const std::string& l) { return icu.run(std::string_view(l)).size(); }); }},
        {"icu16 whole", [&] { return icu.run(std::u16string_view(whole16)).size(); }},
        {"icu16 lines", [&] { return byLine(lines16, [&](const std::u16string& l) { return icu.run(std::u16string_view(l)).size(); }); }},
    };
    measure(bytes, v);
    // Results are read by position, so a variant inserted or moved in the list above needs the
    // same change here.
    const double oursWhole = v[0].best, oursLines = v[1].best, icuWhole = v[2].best, icuLines = v[3].best,
                 icu16Whole = v[4].best, icu16Lines = v[5].best;

    std::printf("corpus: %zu bytes of UTF-8, %zu lines, %zu UTF-16 units\n", bytes, lines.size(), whole16.size());
    std::printf("MB/s below are megabytes of UTF-8 input per second, best of %d interleaved rounds\n\n", kRounds);
    std::printf("%-44s %10s %10s\n", "", "whole", "by line");
    std::printf("%-44s %10.1f %10.1f\n", "converter (UTF-8 in and out)", oursWhole, oursLines);
    std::printf("%-44s %10.1f %10.1f\n", "ICU shape+reorder (UTF-8 in and out)", icuWhole, icuLines);
    std::printf("%-44s %10.1f %10.1f\n", "ICU shape+reorder (UTF-16 only, no UTF-8)", icu16Whole, icu16Lines);
    std::printf("\nratio converter / ICU (UTF-8 in and out):   whole %.2fx, by line %.2fx\n", oursWhole / icuWhole,
                oursLines / icuLines);
    std::printf("ratio converter / ICU (UTF-16 only):        whole %.2fx, by line %.2fx\n", oursWhole / icu16Whole,
                oursLines / icu16Lines);
    return 0;
}
