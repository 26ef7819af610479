#pragma once
// The entry class: global settings read by every controller, and the device profile
// (UI language, platform class, aspect class) fixed once at start.
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace scene { class Stage; }
namespace quorvel::control { class stageContentControl; }

// What the platform tells about the device.
struct DeviceFacts {
    std::string osDescription;  // e.g. "Linux 6.1", "iPhone OS 17.2", "Android 14"
    int screenWidth = 1080;     // pixels, as the device reports them
    int screenHeight = 1920;
    std::string language = "en";  // UI language code ("ko", "en", "zh-TW", ...)
};

class SolutionMain {
public:
    // --- global settings
    static quorvel::control::stageContentControl* stageContentObj;
    static scene::Stage* StageObj;
    static std::string themeName;
    static std::string defaultLan;
    static std::string programOs;
    static std::string stageRateStr;
    static std::map<std::string, std::vector<std::string>> themeEffectObject;
    static std::map<std::string, std::string> minStrLanAry;
    static int lockMusicTimeMinLimit;
    static bool RewardVideoHaveTo_State;
    static bool premium_mode;
    static bool rewardContainRemoveBannerState;
    static bool bannerVisible;
    static bool size_test_mode;
    static int timerInterval;
    static bool ytube_mode;
    static std::string version, version1, version2;
    static std::string cookieName;
    static std::string cookieNameNotice;
    // The maker's server the version file is fetched from (https); "" sends no request.
    static std::string updateUrl;
    // The desktop's pages: this edition's (review, update) and the other edition's. No phone
    // store is opened on a desktop; "" leaves the answer that would open the page out.
    static std::string desktopPage, desktopOtherPage;

    // The host is a desktop (its system, not the layout class: a 3:4 portrait monitor lays
    // out as a tablet and is still a desktop): no adverts, no banner, no phone stores.
    static bool desktopHost;
    static bool desktop() { return desktopHost; }
    // The screen the device reported (pixels), kept from the start.
    static int screenWidth, screenHeight;
    // A desktop screen of 4:3 or wider: the landscape layout.
    static bool landscape() {
        return desktop() && screenHeight > 0 && static_cast<long long>(screenWidth) * 3 >= static_cast<long long>(screenHeight) * 4;
    }

    // The whole start-up: settings, device profile, the stage content (which loads the
    // scene and creates the controllers), window and input. The only entry point.
    static void FsolutionMain(const DeviceFacts& facts, scene::Stage& stage);
    // Releases the stage content and every controller (before the platform goes away).
    static void Fshutdown();
    // Window and input: full screen, keep awake, Back key exits, 30 frames a second.
    static void FsetEvent();

    // Settings take their start values; the store names are formed from the theme.
    static void FsetSettings(const std::string& theme = "rerede");
    // Language, platform class and aspect class from the device (start-up steps 2 to 8).
    static void FsetDeviceProfile(const DeviceFacts& facts);

    // Pieces of the profile, usable on their own.
    static std::string languageFor(const std::string& deviceLanguage);
    static int aspectHundredths(int width, int height);  // whole part of H/W*100
    static std::string platformClassFor(const std::string& osDescription);
    static std::string aspectClassFor(int hundredths, const std::string& platformClass);

    // The platform's Back key code.
    static constexpr int kBackKey = 16777238;

    // Reads the version file's text and opens the update letter when a newer version is out.
    static void FversionCheck(const std::string& body);

private:
    static void FmainLoaded();
    static void FupdateRequest();
    static void FformStoreNames();
};
