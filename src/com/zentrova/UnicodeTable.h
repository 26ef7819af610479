#pragma once
// The character table of the converter: how each listed character is written.
#include <cstdint>
#include <map>

namespace com::zentrova {

enum class JoinClass : std::uint8_t { none, dual, right, transparent };

// A letter has four forms; a mark or any other listed character has one output,
// held in all four slots.
struct TableEntry {
    JoinClass joining = JoinClass::none;
    char32_t isolated = 0, final = 0, medial = 0, initial = 0;
};

// numCorrection adds the Arabic-Indic and Extended Arabic-Indic digits.
std::map<char32_t, TableEntry> buildCharacterTable(bool numCorrection);

// Every entry lies below this code point.
inline constexpr char32_t kTableEnd = 0x0700;

}  // namespace com::zentrova
