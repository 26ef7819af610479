#pragma once
// Lam-alef ligatures over display-order text, and removal of no-break spaces.
#include <cstddef>
#include <string>
#include <string_view>

namespace com::zentrova {

class UnicodeLaCorrector {
public:
    static std::string laCorrection(std::string_view text);
    // In place; the text only gets shorter.
    static void laCorrection(std::u32string& text);
    // In place over text[0, n); returns the new length.
    static std::size_t laCorrection(char32_t* text, std::size_t n);
};

}  // namespace com::zentrova
