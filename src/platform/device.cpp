/*
 * Describes the running system from uname and picks a language from the locale variables, falling
 * back to "Linux" and "en" when nothing usable is found.
 */
#include "platform/device.h"

#include <sys/utsname.h>

#include <cctype>
#include <cstdlib>

namespace platform {

std::string osDescription() {
    utsname u{};
    if (uname(&u) != 0) return "Linux";
    return std::string(u.sysname) + " " + u.release + " " + u.machine;
}

std::string languageFromLocale(const std::string& locale) {
    std::string name = locale.substr(0, locale.find_first_of(".@"));
    if (name.empty() || name == "C" || name == "POSIX") return "en";
    std::string lang;
    size_t i = 0;
    while (i < name.size() && std::isalpha(static_cast<unsigned char>(name[i])))
        lang += static_cast<char>(std::tolower(static_cast<unsigned char>(name[i++])));
    if (lang.empty()) return "en";
    // "zh_Hant_HK.UTF-8" has lost ".UTF-8" by now, so the rest is "_Hant_HK" and gives "zh-TW";
    // "zh_CN" stays "zh".
    if (lang == "zh") {
        std::string rest = name.substr(i);
        for (const char* t : {"TW", "HK", "MO", "Hant"})
            if (rest.find(t) != std::string::npos) return "zh-TW";
    }
    return lang;
}

std::string localeLanguage() {
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        // A variable set to an empty string counts as unset.
        if (v && *v) return languageFromLocale(v);
    }
    return "en";
}

}  // namespace platform
