#pragma once
// Turns logical-order Arabic and Persian text into joined presentation forms in
// display order, for a text engine that draws characters left to right without
// joining. One character is one Unicode code point.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "com/zentrova/UnicodeTable.h"

namespace com::zentrova {

class Unicode {
public:
    // numCorrection adds the digit entries (a lone Arabic-Indic digit shows as ASCII).
    explicit Unicode(bool numCorrection = true);

    // Converted text. Ill-formed UTF-8 comes through as U+FFFD.
    std::string toUnicode(std::string_view text);
    std::u32string toUnicode(std::u32string_view text);

    // The pre-pass alone: alef + madda joined, farsi yeh as yeh, ZWNJ, RLM and
    // NOT SIGN as spaces.
    std::string farsiCorrection(std::string_view text) const;
    std::u32string farsiCorrection(std::u32string_view text) const;
    void farsiCorrection(std::u32string_view text, std::u32string& out) const;

    const std::map<char32_t, TableEntry>& table() const { return table_; }
    bool isLtr(char32_t c) const { return c < kTableEnd ? flat_[c].ltr : false; }
    JoinClass joinClass(char32_t c) const { return c < kTableEnd ? flat_[c].joining : JoinClass::none; }

    // The exception set of characters below U+0589 that are nonetheless right to left.
    static bool inEstesna(char32_t c);
    // The digits (and the Arabic percent sign) that are left to right.
    static bool inAdad(char32_t c);

private:
    // Direction, joining class and output of every character that can have an entry,
    // worked out once from the table. Above kTableEnd no character has an entry:
    // it is right to left, of class none and passes unchanged.
    struct Info {
        char16_t forms[4];  // indexed by joins-backward | joins-forward << 1
        JoinClass joining;
        bool ltr;
        bool single;  // a one-character entry: replaces a lone LTR run
    };

    // A buffer that grows and is never cleared, reused between calls (the converter
    // is used from one thread).
    class Scratch {
    public:
        char32_t* get(std::size_t n);

    private:
        std::unique_ptr<char32_t[]> data_;
        std::size_t size_ = 0;
    };

    // In place; returns the new length.
    static std::size_t prePass(char32_t* text, std::size_t n);
    // Fills out[0, n) with the display order of text[0, n).
    void shape(const char32_t* text, std::size_t n, char32_t* out) const;

    std::map<char32_t, TableEntry> table_;
    std::vector<Info> flat_;
    Scratch in_, out_;
};

}  // namespace com::zentrova
