// arabic_convert [-d] [-a]: reads UTF-8 text from standard input and writes each line
// converted for display, as the app shows it.
//   -d  write digits as Extended Arabic-Indic digits
//   -a  convert all of the input as one text (line breaks included), as a text field does
#include <cstring>
#include <iostream>
#include <iterator>
#include <string>

#include "com/zentrova/UnicodeStatic.h"

using com::zentrova::UnicodeStatic;

int main(int argc, char** argv) {
    bool digits = false, whole = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-d") == 0) {
            digits = true;
        } else if (std::strcmp(argv[i], "-a") == 0) {
            whole = true;
        } else {
            std::cerr << "usage: arabic_convert [-d] [-a] < text\n";
            return 2;
        }
    }
    std::ios::sync_with_stdio(false);
    if (whole) {
        std::string all((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
        std::cout << UnicodeStatic::convert(all, false, digits);
        return 0;
    }
    std::string line;
    while (std::getline(std::cin, line)) {
        bool cr = !line.empty() && line.back() == '\r';
        if (cr) line.pop_back();
        std::cout << UnicodeStatic::convert(line, false, digits) << (cr ? "\r\n" : "\n");
    }
    return 0;
}
