/*
 * Supplies the conversion tests with single code points as char32_t constants and with Text, a
 * UTF-32 string in which each code point is one element. Unshaped letters and their presentation
 * forms have separate constants, so a test can spell its input and its expected output apart.
 */
#pragma once
// Code points used by the conversion tests, named as the letters are.
#include <string>

namespace arabic_test {

inline constexpr char32_t HAMZA = 0x0621, ALEF_MADDA = 0x0622, ALEF_HAMZA = 0x0623, WAW_HAMZA = 0x0624,
                          ALEF_HAMZA_BELOW = 0x0625, YEH_HAMZA = 0x0626, ALEF = 0x0627, BEH = 0x0628,
                          TEH_MARBUTA = 0x0629, DAL = 0x062F, SEEN = 0x0633, TATWEEL = 0x0640, KAF = 0x0643,
                          LAM = 0x0644, MEEM = 0x0645, HEH = 0x0647, WAW = 0x0648, ALEF_MAKSURA = 0x0649,
                          YEH = 0x064A, KHAH = 0x062E, FARSI_YEH = 0x06CC;
inline constexpr char32_t FATHATAN = 0x064B, DAMMATAN = 0x064C, FATHA = 0x064E, DAMMA = 0x064F, SHADDA = 0x0651,
                          MADDA_ABOVE = 0x0653;
inline constexpr char32_t ZWNJ = 0x200C, RLM = 0x200F, NOT_SIGN = 0x00AC, NBSP = 0x00A0, LF = 0x000A, CR = 0x000D;
inline constexpr char32_t AR_COMMA = 0x060C, AR_QUESTION = 0x061F, AR_PERCENT = 0x066A, LAQUO = 0x00AB,
                          RAQUO = 0x00BB;
// Only the zeros are named because each set of digits is consecutive: AR_DIGIT_0 + 5 is 0x0665.
inline constexpr char32_t AR_DIGIT_0 = 0x0660, FA_DIGIT_0 = 0x06F0;
inline constexpr char32_t MOON = 0x1F319;  // outside the BMP

// Presentation forms that come up often.
inline constexpr char32_t BEH_ISO = 0xFE8F, BEH_FIN = 0xFE90, BEH_INI = 0xFE91, BEH_MED = 0xFE92;
// Joining forms run isolated, final, initial, medial, so SEEN_INI is SEEN_ISO + 2.
inline constexpr char32_t SEEN_ISO = 0xFEB1, SEEN_INI = 0xFEB3, MEEM_ISO = 0xFEE1;
inline constexpr char32_t ALEF_ISO = 0xFE8D, ALEF_FIN = 0xFE8E, LAM_INI = 0xFEDF, LAM_MED = 0xFEE0;

using Text = std::u32string;

}  // namespace arabic_test
