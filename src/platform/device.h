#pragma once
// Device facts of a desktop: the OS description and the UI language from the locale.
#include <string>

namespace platform {

// e.g. "Linux 6.1.0-18-amd64 x86_64".
std::string osDescription();
// The UI language of a POSIX locale name: the primary language in lower case;
// Chinese in a Traditional-script locale (zh_TW, zh_HK, zh_MO, zh_Hant) is "zh-TW";
// "C", "POSIX" or nothing is "en".
std::string languageFromLocale(const std::string& locale);
// From LC_ALL, LC_MESSAGES, LANG in that order.
std::string localeLanguage();

}  // namespace platform
