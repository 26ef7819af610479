#pragma once
// ICU's way to the same display text: letter shaping with length change, then
// reordering to visual order with mirroring, right-to-left paragraphs.
#include <string>
#include <string_view>

struct UBiDi;

namespace arabic_bench {

class IcuPipeline {
public:
    IcuPipeline();
    ~IcuPipeline();
    IcuPipeline(const IcuPipeline&) = delete;
    IcuPipeline& operator=(const IcuPipeline&) = delete;

    // UTF-16 in, UTF-16 out.
    const std::u16string& run(std::u16string_view text);
    // UTF-8 in, UTF-8 out (with ICU's own conversions).
    const std::string& run(std::string_view text);

private:
    UBiDi* bidi_;
    std::u16string in_, shaped_, out_;
    std::string out8_;
};

}  // namespace arabic_bench
