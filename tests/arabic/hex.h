#pragma once
// Readable code point lists for failure messages.
#include <cstdio>
#include <string>

namespace arabic_test {

inline std::string hex(const std::u32string& t) {
    std::string s;
    char buf[16];
    for (char32_t c : t) {
        std::snprintf(buf, sizeof buf, "%s%04X", s.empty() ? "" : " ", static_cast<unsigned>(c));
        s += buf;
    }
    return "[" + s + "]";
}

}  // namespace arabic_test
