// The device profile: UI language, platform class and aspect class from the device facts.
#include <gtest/gtest.h>

#include "SolutionMain.h"

namespace {

// One device and what the profile makes of it. The first four fields are handed to
// FsetDeviceProfile, which takes them as os, w, h, lang and not in the order here; the want fields
// are compared with the three statics read after the call.
struct Case {
    int w, h;
    const char* os;
    const char* lang;
    const char* wantLan;
    const char* wantOs;
    const char* wantRate;
};

// The class goes by height over width with the decimals after the second cut off: 2340 / 1080 =
// 2.1666 counts as 2.16. Close values do not share a class: 2.14 and 2.16 give 9:19.5 on Android,
// while 2.15 between them falls back to 9:16. At 2.16 the system decides again: an Android class,
// an iPhone class, or none on a desktop.
const Case kCases[] = {
    {1080, 1920, "Android 14", "ko", "ko", "android", "9:16"},
    {1080, 1920, "Android 14", "pt", "en", "android", "9:16"},       // unsupported language
    {1080, 1920, "Android 14", "zh-TW", "en", "android", "9:16"},    // a region part is not a key
    {1536, 2048, "Windows 11", "fr", "fr", "iPad", "3:4"},           // 4:3 is always an iPad
    {1536, 2048, "Android 12", "ja", "ja", "iPad", "3:4"},
    {1000, 1431, "Android 14", "en", "en", "android", "9:16"},       // r 1.43: any other value
    {1000, 2150, "Android 14", "en", "en", "android", "9:16"},       // r 2.15
    {1000, 2140, "Android 14", "en", "en", "android", "9:19.5_android"},
    {1080, 2340, "Android 14", "en", "en", "android", "9:19.5_android"},  // 2.1666 -> 2.16
    {1170, 2532, "iPhone OS 17", "en", "en", "iPhone", "9:19.5_iPhone"},  // 2.1641 -> 2.16
    {1000, 2160, "Windows 11", "en", "en", "windows", ""},           // 2.16 on a desktop: no class
    {1920, 1080, "Android 14", "en", "en", "android", "9:16"},       // landscape 0.56
    {1080, 2160, "Android 14", "ar", "ar", "android", "9:18"},
    {1080, 2214, "Android 14", "es", "es", "android", "9:18.5"},     // exactly 2.05
    {1080, 2280, "Android 14", "it", "it", "android", "9:19"},
    {1080, 2400, "Android 14", "zh", "zh", "android", "9:20"},
    {1080, 2520, "Android 14", "en", "en", "android", "9:21"},
    {1080, 2640, "Android 14", "en", "en", "android", "9:22"},
    {1080, 1920, "iPhone iPad", "en", "en", "iPhone", "9:16"},       // iPhone is tested first
    {1080, 1920, "iPad OS", "en", "en", "iPad", "9:16"},
    {1080, 1920, "Mac OS X 14", "en", "en", "windows", "9:16"},
    {1080, 1920, "Linux 6.1.0-18-amd64", "en", "en", "windows", "9:16"},  // a Linux desktop
    {1080, 1920, "", "en", "en", "windows", "9:16"},
};

TEST(DeviceProfile, TableOfDevices) {
    for (const Case& c : kCases) {
        // The results are statics of SolutionMain, shared by all rows, so both calls are made
        // again for each row, the settings first.
        SolutionMain::FsetSettings("rerede");
        SolutionMain::FsetDeviceProfile({c.os, c.w, c.h, c.lang});
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " " + c.os + " " + c.lang);
        EXPECT_EQ(SolutionMain::defaultLan, c.wantLan);
        EXPECT_EQ(SolutionMain::programOs, c.wantOs);
        EXPECT_EQ(SolutionMain::stageRateStr, c.wantRate);
    }
}

TEST(DeviceProfile, ThemeSettingsAndStoreNames) {
    struct T { const char* theme; bool reward; const char* cookie; const char* notice; size_t effects; };
    const T themes[] = {
        {"rerede", true, "rerede_RewardData_075", "rerede_notice_001", 3},
        {"ori", true, "ori_RewardData_075", "ori_notice_001", 3},
        {"spring", false, "spring_RewardData_075", "spring_notice_001", 2},
    };
    for (const T& t : themes) {
        SolutionMain::FsetSettings(t.theme);
        SolutionMain::premium_mode = true;  // a preset only survives where the feature exists
        SolutionMain::FsetDeviceProfile({"Linux", 1080, 1920, "en"});
        EXPECT_EQ(SolutionMain::RewardVideoHaveTo_State, t.reward) << t.theme;
        // The preset true has to be dropped for spring, which has no reward feature, and kept for
        // the other two themes, so one expected flag serves both checks.
        EXPECT_EQ(SolutionMain::premium_mode, t.reward) << t.theme;
        EXPECT_EQ(SolutionMain::cookieName, t.cookie);
        EXPECT_EQ(SolutionMain::cookieNameNotice, t.notice);
        EXPECT_EQ(SolutionMain::themeEffectObject[t.theme].size(), t.effects);
    }
    // The loop ended on spring, so the settings go back to rerede before the effect list and the
    // general values are read.
    SolutionMain::FsetSettings("rerede");
    EXPECT_EQ(SolutionMain::themeEffectObject["rerede"], (std::vector<std::string>{"fire", "footPrint", "river"}));
    EXPECT_EQ(SolutionMain::minStrLanAry.size(), 8u);
    EXPECT_EQ(SolutionMain::minStrLanAry["fr"], "minute");
    EXPECT_EQ(SolutionMain::lockMusicTimeMinLimit, 1440);
    EXPECT_EQ(SolutionMain::timerInterval, 5000);
    EXPECT_FALSE(SolutionMain::size_test_mode);
    EXPECT_TRUE(SolutionMain::bannerVisible);
    EXPECT_TRUE(SolutionMain::rewardContainRemoveBannerState);
}

}  // namespace
