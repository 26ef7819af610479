#pragma once
// The app's entry to the text converter: one shared converter, created on first use,
// and an optional cache of converted texts in a local store.
#include <string>
#include <string_view>

namespace platform { class LocalStore; }

namespace com::zentrova {

class Unicode;

class UnicodeStatic {
public:
    // The store that backs the cache, and the key of the cache map in it.
    static inline const std::string tempID = "unicodTextTemp";
    static inline const std::string tempKey = "unicodetemp";

    // Both off in the app: convert always converts.
    static inline bool deactiveConvertor = false;  // on: texts come back unchanged
    static inline bool detectArabicScript = false;  // on: only texts with Arabic letters are converted

    // Converted text in display order. useCash looks the text up in (and adds it to)
    // the store's cache; arabicNumber writes ASCII digits of the result as Extended
    // Arabic-Indic digits.
    static std::string convert(std::string_view text, bool useCash = false, bool arabicNumber = false);
    // An absent text (nullptr) gives the empty text.
    static std::string convert(const char* text, bool useCash = false, bool arabicNumber = false);

private:
    friend struct UnicodeStaticAccess;  // tests re-run the set-up against their own store

    // Creates the converter and opens the cache store, once (again when forced).
    static void firstSetUp(bool forceToSetUp = false);

    static Unicode* converter_;
    static platform::LocalStore* store_;
};

}  // namespace com::zentrova
