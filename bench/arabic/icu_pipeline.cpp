/*
 * Turns logical-order text into shaped, visually ordered text through ICU. The UTF-8 overload
 * decodes into in_, hands that to the UTF-16 overload, and encodes the result into out8_. The
 * buffers and the bidi object are reused between calls, so a returned reference holds its text
 * only until the next run on the same object.
 */
#include "icu_pipeline.h"

#include <unicode/ubidi.h>
#include <unicode/ushape.h>
#include <unicode/ustring.h>

#include <stdexcept>

namespace arabic_bench {

namespace {
void check(UErrorCode e, const char* what) {
    // ICU warnings are not failures, so an unterminated but complete result passes.
    if (U_FAILURE(e)) throw std::runtime_error(std::string(what) + ": " + u_errorName(e));
}
UChar* u(std::u16string& s) { return reinterpret_cast<UChar*>(s.data()); }
}  // namespace

IcuPipeline::IcuPipeline() : bidi_(ubidi_open()) {}
IcuPipeline::~IcuPipeline() { ubidi_close(bidi_); }

const std::u16string& IcuPipeline::run(std::u16string_view text) {
    UErrorCode e = U_ZERO_ERROR;
    const auto n = static_cast<int32_t>(text.size());
    shaped_.resize(text.size() * 2 + 16);
    int32_t len = u_shapeArabic(reinterpret_cast<const UChar*>(text.data()), n, u(shaped_),
                                static_cast<int32_t>(shaped_.size()),
                                U_SHAPE_LETTERS_SHAPE | U_SHAPE_LENGTH_GROW_SHRINK, &e);
    check(e, "u_shapeArabic");
    // ICU keeps a pointer to this text instead of copying it, so shaped_ must stay untouched until
    // the reordered text is written.
    ubidi_setPara(bidi_, u(shaped_), len, UBIDI_RTL, nullptr, &e);
    check(e, "ubidi_setPara");
    out_.resize(static_cast<std::size_t>(len) * 2 + 16);
    int32_t outLen = ubidi_writeReordered(bidi_, u(out_), static_cast<int32_t>(out_.size()), UBIDI_DO_MIRRORING, &e);
    check(e, "ubidi_writeReordered");
    out_.resize(static_cast<std::size_t>(outLen));
    return out_;
}

const std::string& IcuPipeline::run(std::string_view text) {
    UErrorCode e = U_ZERO_ERROR;
    // UTF-8 never decodes to more UTF-16 units than it has bytes; the extra unit leaves room for a
    // terminator.
    in_.resize(text.size() + 1);
    int32_t n = 0;
    u_strFromUTF8(u(in_), static_cast<int32_t>(in_.size()), &n, text.data(), static_cast<int32_t>(text.size()), &e);
    check(e, "u_strFromUTF8");
    const std::u16string& shown = run(std::u16string_view(in_.data(), static_cast<std::size_t>(n)));
    // One UTF-16 unit needs at most three UTF-8 bytes; a surrogate pair needs four for its two
    // units.
    out8_.resize(shown.size() * 3 + 1);
    int32_t m = 0;
    u_strToUTF8(out8_.data(), static_cast<int32_t>(out8_.size()), &m, reinterpret_cast<const UChar*>(shown.data()),
                static_cast<int32_t>(shown.size()), &e);
    check(e, "u_strToUTF8");
    out8_.resize(static_cast<std::size_t>(m));
    return out8_;
}

}  // namespace arabic_bench
