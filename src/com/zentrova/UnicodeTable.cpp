#include "com/zentrova/UnicodeTable.h"

namespace com::zentrova {

namespace {

using T = std::map<char32_t, TableEntry>;

void dual(T& t, char32_t c, char32_t iso, char32_t fin, char32_t med, char32_t ini) {
    t[c] = {JoinClass::dual, iso, fin, med, ini};
}

// Right-joining letters: medial equals final, initial equals isolated (never selected).
void right(T& t, char32_t c, char32_t iso, char32_t fin) { t[c] = {JoinClass::right, iso, fin, fin, iso}; }

void single(T& t, char32_t c, char32_t out, JoinClass j = JoinClass::none) { t[c] = {j, out, out, out, out}; }

}  // namespace

std::map<char32_t, TableEntry> buildCharacterTable(bool numCorrection) {
    T t;
    // Standard presentation forms: isolated, final, medial, initial.
    dual(t, 0x0628, 0xFE8F, 0xFE90, 0xFE92, 0xFE91);  // beh
    dual(t, 0x062A, 0xFE95, 0xFE96, 0xFE98, 0xFE97);  // teh
    dual(t, 0x062B, 0xFE99, 0xFE9A, 0xFE9C, 0xFE9B);  // theh
    dual(t, 0x062C, 0xFE9D, 0xFE9E, 0xFEA0, 0xFE9F);  // jeem
    dual(t, 0x062D, 0xFEA1, 0xFEA2, 0xFEA4, 0xFEA3);  // hah
    dual(t, 0x062E, 0xFEA5, 0xFEA6, 0xFEA8, 0xFEA7);  // khah
    dual(t, 0x0633, 0xFEB1, 0xFEB2, 0xFEB4, 0xFEB3);  // seen
    dual(t, 0x0634, 0xFEB5, 0xFEB6, 0xFEB8, 0xFEB7);  // sheen
    dual(t, 0x0635, 0xFEB9, 0xFEBA, 0xFEBC, 0xFEBB);  // sad
    dual(t, 0x0636, 0xFEBD, 0xFEBE, 0xFEC0, 0xFEBF);  // dad
    dual(t, 0x0637, 0xFEC1, 0xFEC2, 0xFEC4, 0xFEC3);  // tah
    dual(t, 0x0638, 0xFEC5, 0xFEC6, 0xFEC8, 0xFEC7);  // zah
    dual(t, 0x0639, 0xFEC9, 0xFECA, 0xFECC, 0xFECB);  // ain
    dual(t, 0x063A, 0xFECD, 0xFECE, 0xFED0, 0xFECF);  // ghain
    dual(t, 0x0641, 0xFED1, 0xFED2, 0xFED4, 0xFED3);  // feh
    dual(t, 0x0642, 0xFED5, 0xFED6, 0xFED8, 0xFED7);  // qaf
    dual(t, 0x0644, 0xFEDD, 0xFEDE, 0xFEE0, 0xFEDF);  // lam
    dual(t, 0x0645, 0xFEE1, 0xFEE2, 0xFEE4, 0xFEE3);  // meem
    dual(t, 0x0646, 0xFEE5, 0xFEE6, 0xFEE8, 0xFEE7);  // noon
    dual(t, 0x067E, 0xFB56, 0xFB57, 0xFB59, 0xFB58);  // peh
    dual(t, 0x0686, 0xFB7A, 0xFB7B, 0xFB7D, 0xFB7C);  // tcheh
    dual(t, 0x06A9, 0xFB8E, 0xFB8F, 0xFB91, 0xFB90);  // keheh
    dual(t, 0x06AF, 0xFB92, 0xFB93, 0xFB95, 0xFB94);  // gaf

    right(t, 0x0622, 0xFE81, 0xFE82);  // alef with madda above
    right(t, 0x0623, 0xFE83, 0xFE84);  // alef with hamza above
    right(t, 0x0624, 0xFE85, 0xFE86);  // waw with hamza above
    right(t, 0x0625, 0xFE87, 0xFE88);  // alef with hamza below
    right(t, 0x0627, 0xFE8D, 0xFE8E);  // alef
    right(t, 0x062F, 0xFEA9, 0xFEAA);  // dal
    right(t, 0x0630, 0xFEAB, 0xFEAC);  // thal
    right(t, 0x0631, 0xFEAD, 0xFEAE);  // reh
    right(t, 0x0632, 0xFEAF, 0xFEB0);  // zain
    right(t, 0x0648, 0xFEED, 0xFEEE);  // waw
    right(t, 0x0698, 0xFB8A, 0xFB8B);  // jeh
    right(t, 0x06C0, 0xFBA4, 0xFBA5);  // heh with yeh above

    // Letters with forms of their own.
    dual(t, 0x0647, 0x0647, 0xFEEA, 0xFEEC, 0xFEEB);  // heh
    dual(t, 0x0629, 0xFE93, 0xFE94, 0xFEEC, 0xFEEB);  // teh marbuta, heh when joined forward
    for (char32_t yeh : {0x064A, 0x0649, 0x06CC}) dual(t, yeh, 0xFBFC, 0xFBFD, 0xFEF4, 0xFBFE);
    dual(t, 0x06CE, 0x06CE, 0xFBFD, 0xFEF4, 0xFBFE);  // yeh with small v
    dual(t, 0x0643, 0xFB8E, 0xFB8F, 0xFB91, 0xFB90);  // kaf, keheh forms
    dual(t, 0x06B5, 0x06B5, 0xFEDE, 0xFEE0, 0xFEDF);  // lam with small v
    dual(t, 0x0626, 0x0621, 0xFE8A, 0xFE8C, 0xFE8B);  // yeh with hamza above
    dual(t, 0x0640, 0x0640, 0x0640, 0x0640, 0x0640);  // tatweel
    right(t, 0x0695, 0x0695, 0xFEAE);                 // reh with small v below, reh final
    right(t, 0x06C6, 0x06C6, 0xFEEE);                 // oe, waw final

    // Combining marks: transparent.
    for (char32_t m : {0x064B, 0x064D, 0x064E, 0x064F, 0x0650, 0x0651, 0x0652})
        single(t, m, m, JoinClass::transparent);
    single(t, 0x064C, 0xE824, JoinClass::transparent);  // dammatan, private-use glyph

    // Punctuation: one replacement each.
    single(t, 0x061F, 0x061F);
    single(t, 0x00AB, 0x00BB);
    single(t, 0x00BB, 0x00AB);
    single(t, '[', ']');
    single(t, ']', '[');
    single(t, '(', ')');
    single(t, ')', '(');
    single(t, ',', 0x060C);
    single(t, 0x066A, '%');

    if (numCorrection) {
        for (char32_t d = 0; d < 10; ++d) {
            single(t, 0x0660 + d, U'0' + d);
            single(t, 0x06F0 + d, U'0' + d);
        }
    }
    return t;
}

}  // namespace com::zentrova
