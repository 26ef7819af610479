// The UI language from a POSIX locale name.
#include <gtest/gtest.h>

#include "platform/device.h"

// The language is the part before "_", "." or "@", in lower case. Chinese is split: TW, HK and
// Hant give zh-TW, others zh. C, POSIX and an empty name fall back to English.
TEST(Device, LanguageFromLocale) {
    struct Case { const char* locale; const char* lang; };
    const Case cases[] = {
        {"ko_KR.UTF-8", "ko"}, {"en_US.UTF-8", "en"}, {"fr_FR@euro", "fr"}, {"ar_EG.UTF-8", "ar"},
        {"zh_CN.UTF-8", "zh"}, {"zh_SG", "zh"}, {"zh_TW.UTF-8", "zh-TW"}, {"zh_HK", "zh-TW"},
        {"zh_Hant_TW", "zh-TW"}, {"pt_BR.UTF-8", "pt"}, {"C", "en"}, {"POSIX", "en"}, {"", "en"},
        {"C.UTF-8", "en"}, {"ja", "ja"}, {"ES_es", "es"},
    };
    for (auto& c : cases) EXPECT_EQ(platform::languageFromLocale(c.locale), c.lang) << c.locale;
}

// Holds only on a Linux system.
TEST(Device, OsDescriptionNamesTheSystem) { EXPECT_NE(platform::osDescription().find("Linux"), std::string::npos); }
