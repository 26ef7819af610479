/*
 * Converts texts through one shared converter and can keep the results in a local store. Each
 * convert call first makes sure that the converter and the store exist, then returns early for
 * empty text or when a switch rules conversion out. Otherwise the result comes from the cache or
 * the converter, and digits are replaced last.
 */
#include "com/zentrova/UnicodeStatic.h"

#include <memory>

#include "com/zentrova/Unicode.h"
#include "com/zentrova/utf8.h"
#include "platform/store.h"

namespace com::zentrova {

namespace {

bool hasArabicLetter(std::string_view text) {
    for (char32_t c : utf8::decode(text)) {
        if ((c >= 0x0600 && c <= 0x06FF) || (c >= 0x0750 && c <= 0x077F) || (c >= 0x08A0 && c <= 0x08FF) ||
            (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF))
            return true;
    }
    return false;
}

// ASCII digits as Extended Arabic-Indic digits (U+06F0..U+06F9, "\xDB\xB0".."\xDB\xB9").
std::string withArabicDigits(const std::string& s) {
    std::string out;
    out.reserve(s.size() + 8);
    // Going byte by byte is enough: the bytes of a multi-byte UTF-8 character are all 0x80 or
    // above, so none looks like a digit. '5' becomes DB B5, which is U+06F5.
    for (char ch : s) {
        if (ch >= '0' && ch <= '9') {
            out.push_back('\xDB');
            out.push_back(static_cast<char>(0xB0 + (ch - '0')));
        } else {
            out.push_back(ch);
        }
    }
    return out;
}

}  // namespace

namespace {
std::unique_ptr<Unicode> g_converter;  // lives until the app ends
}  // namespace

Unicode* UnicodeStatic::converter_ = nullptr;
platform::LocalStore* UnicodeStatic::store_ = nullptr;

void UnicodeStatic::firstSetUp(bool forceToSetUp) {
    if (converter_ && !forceToSetUp) return;
    // A forced set-up destroys the previous converter here, so converter_ has to be pointed at the
    // new one straight after.
    g_converter = std::make_unique<Unicode>(true);
    converter_ = g_converter.get();
    store_ = &platform::stores().open(tempID);
    // Seeds an empty map only when the key is absent, which keeps texts cached earlier.
    if (!store_->read(tempKey)) store_->write(tempKey, platform::TextMap{});
}

std::string UnicodeStatic::convert(std::string_view text, bool useCash, bool arabicNumber) {
    firstSetUp();
    if (text.empty()) return {};
    if (deactiveConvertor) return std::string(text);
    if (detectArabicScript && !hasArabicLetter(text)) return std::string(text);

    std::string result;
    if (useCash) {
        // The cache holds plain results; the digit option is applied after, so a
        // text converted with and without it never shares a wrong entry.
        auto cache = platform::readAs<platform::TextMap>(*store_, tempKey).value_or(platform::TextMap{});
        std::string key(text);
        auto it = cache.find(key);
        if (it != cache.end()) {
            result = it->second;
        } else {
            result = converter_->toUnicode(text);
            cache.emplace(std::move(key), result);
            store_->write(tempKey, std::move(cache));
            store_->flush();
        }
    } else {
        result = converter_->toUnicode(text);
    }
    return arabicNumber ? withArabicDigits(result) : result;
}

std::string UnicodeStatic::convert(const char* text, bool useCash, bool arabicNumber) {
    // Building a string_view from a null pointer is undefined behaviour, hence the check.
    return convert(text ? std::string_view(text) : std::string_view(), useCash, arabicNumber);
}

}  // namespace com::zentrova
