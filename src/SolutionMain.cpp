/*
 * Turns the device facts into the global settings the controllers read, then builds the stage
 * content and ties it to the window. FsolutionMain sets the order: the profile, Fshutdown for an
 * earlier run, the new content, the key handler, then the loading. Once the content reports
 * "mainLoaded", the update request follows. The settings are plain statics, so presets have to be
 * written before FsolutionMain, which changes only the store names and what the profile derives.
 */
#include "SolutionMain.h"

#include "clips/behaviours.h"
#include "platform/app_control.h"
#include "quorvel/container/content/mainContent.h"
#include "quorvel/container/content/treeVol.h"
#include "quorvel/control/stageContentControl.h"
#include "scene/stage.h"

quorvel::control::stageContentControl* SolutionMain::stageContentObj = nullptr;
scene::Stage* SolutionMain::StageObj = nullptr;
std::string SolutionMain::themeName = "rerede";
std::string SolutionMain::defaultLan = "en";
std::string SolutionMain::programOs;
std::string SolutionMain::stageRateStr;
bool SolutionMain::desktopHost = false;
namespace {
std::map<std::string, std::vector<std::string>> effectTable() {
    return {
        {"ori", {"fire", "rain", "wave"}},
        {"rerede", {"fire", "footPrint", "river"}},
        {"spring", {"fire", "wave"}},
    };
}
std::map<std::string, std::string> minuteWords() {
    return {
        {"ko", "분"}, {"en", "minutes"}, {"it", "minuti"}, {"zh", "分钟"},
        {"ar", "دقيقة"}, {"ja", "分"}, {"es", "minutos"}, {"fr", "minute"},
    };
}
}  // namespace

// The start values from here on are repeated in FsetSettings; a changed default has to be changed
// in both, or a reset gives another state than a fresh start.
std::map<std::string, std::vector<std::string>> SolutionMain::themeEffectObject = effectTable();
std::map<std::string, std::string> SolutionMain::minStrLanAry = minuteWords();
int SolutionMain::lockMusicTimeMinLimit = 1440;
bool SolutionMain::RewardVideoHaveTo_State = false;
bool SolutionMain::premium_mode = false;
bool SolutionMain::rewardContainRemoveBannerState = true;
bool SolutionMain::bannerVisible = true;
bool SolutionMain::size_test_mode = false;
int SolutionMain::timerInterval = 5000;
bool SolutionMain::ytube_mode = false;
std::string SolutionMain::version, SolutionMain::version1, SolutionMain::version2;
std::string SolutionMain::cookieName = "rerede_RewardData_075";
std::string SolutionMain::cookieNameNotice = "rerede_notice_001";
std::string SolutionMain::updateUrl;
std::string SolutionMain::desktopPage, SolutionMain::desktopOtherPage;
int SolutionMain::screenWidth = 1080, SolutionMain::screenHeight = 1920;

// Clears updateUrl and the desktop pages too, so it has to run before such presets are written,
// not after.
void SolutionMain::FsetSettings(const std::string& theme) {
    stageContentObj = nullptr;
    StageObj = nullptr;
    themeName = theme;
    defaultLan = "en";
    programOs = "";
    desktopHost = false;
    stageRateStr = "";
    themeEffectObject = effectTable();
    minStrLanAry = minuteWords();
    lockMusicTimeMinLimit = 1440;
    RewardVideoHaveTo_State = false;
    premium_mode = false;
    rewardContainRemoveBannerState = true;
    bannerVisible = true;
    size_test_mode = false;
    timerInterval = 5000;
    ytube_mode = false;
    version.clear();
    version1.clear();
    version2.clear();
    updateUrl.clear();
    desktopPage.clear();
    desktopOtherPage.clear();
    FformStoreNames();
}

void SolutionMain::FformStoreNames() {
    cookieName = themeName + "_RewardData_075";
    cookieNameNotice = themeName + "_notice_001";
}

// The keys of minStrLanAry double as the list of supported languages. The whole code has to match:
// "ko" stays, while "zh-TW" is no key and gives "en".
std::string SolutionMain::languageFor(const std::string& deviceLanguage) {
    return minStrLanAry.count(deviceLanguage) ? deviceLanguage : "en";
}

// 1080x1920 gives 192000 / 1080 = 177. A side of zero or less gives 0, which aspectClassFor maps
// to its default. The product is formed in long long, as it may pass int's range.
int SolutionMain::aspectHundredths(int width, int height) {
    if (width <= 0 || height <= 0) return 0;
    // Exact integer arithmetic: the cut toward zero without floating-point error.
    return static_cast<int>(static_cast<long long>(height) * 100 / width);
}

// The first match wins, so the order decides for a text with several names: "iPhone OS 17.2 like
// Mac OS X" is an iPhone. "Linux 6.1" matches none and ends as "windows".
std::string SolutionMain::platformClassFor(const std::string& os) {
    auto has = [&](const char* s) { return os.find(s) != std::string::npos; };
    if (has("iPhone")) return "iPhone";
    if (has("iPad")) return "iPad";
    if (has("Windows")) return "windows";
    if (has("Mac")) return "windows";
    // Phones report "Android"; every other system is a desktop and requests no adverts.
    if (has("Android")) return "android";
    return "windows";
}

// Matches the exact cut value: 1080x2400 gives 222 and so "9:20", while 178 falls to "9:16". Only
// 214 and 216 depend on the platform, and for a desktop they give an empty string.
std::string SolutionMain::aspectClassFor(int r, const std::string& platformClass) {
    switch (r) {
        case 133: return "3:4";
        case 177: return "9:16";
        case 200: return "9:18";
        case 205: return "9:18.5";
        case 211: return "9:19";
        case 214:
        case 216:
            if (platformClass == "android") return "9:19.5_android";
            if (platformClass == "iPhone") return "9:19.5_iPhone";
            return "";
        case 222: return "9:20";
        case 233: return "9:21";
        case 244: return "9:22";
        default: return "9:16";
    }
}

void SolutionMain::FsetDeviceProfile(const DeviceFacts& facts) {
    defaultLan = languageFor(facts.language);
    screenWidth = facts.screenWidth;
    screenHeight = facts.screenHeight;
    const int r = aspectHundredths(facts.screenWidth, facts.screenHeight);
    programOs = platformClassFor(facts.osDescription);
    // Taken before the 3:4 rule below rewrites programOs: a 1200x1600 monitor (133) ends as "iPad"
    // but stays a desktop.
    desktopHost = programOs == "windows";
    stageRateStr = aspectClassFor(r, programOs);
    if (themeName == "ori" || themeName == "rerede") RewardVideoHaveTo_State = true;
    if (!RewardVideoHaveTo_State) premium_mode = false;
    if (stageRateStr == "3:4") programOs = "iPad";
}

namespace {
// Keeps alive the content that stageContentObj points to as a raw pointer, so Fshutdown clears
// both.
std::shared_ptr<quorvel::control::stageContentControl> g_stageContent;
}

void SolutionMain::FsolutionMain(const DeviceFacts& facts, scene::Stage& stage) {
    // The settings hold their start values (or a build's presets); the store names follow the theme.
    FformStoreNames();
    FsetDeviceProfile(facts);
    // Allows a second start: the earlier content and key handler go before new ones are installed.
    Fshutdown();
    // The scene's own clips act by their class names from the first frame they show.
    clips::registerClipBehaviours();
    StageObj = &stage;
    g_stageContent = std::make_shared<quorvel::control::stageContentControl>();
    stageContentObj = g_stageContent.get();
    stage.root().addChild(g_stageContent);
    FsetEvent();
    // Listening starts before FmainContainer, so a "mainLoaded" sent during that call is heard
    // too.
    g_stageContent->addListener("mainLoaded", scene::ListenerKey::of(&g_stageContent, 1ul),
                                [](scene::Event&) { FmainLoaded(); });
    g_stageContent->FmainContainer();
}

void SolutionMain::Fshutdown() {
    // A tree-top drag under way ends as at a release: the volume it shows is stored.
    if (stageContentObj && stageContentObj->mainContentObj && stageContentObj->mainContentObj->treeVolObj)
        stageContentObj->mainContentObj->treeVolObj->FtreeUp();
    platform::app().removeKeyDown(&stageContentObj);
    if (g_stageContent) g_stageContent->removeFromParent();
    g_stageContent.reset();
    stageContentObj = nullptr;
    StageObj = nullptr;
}

void SolutionMain::FmainLoaded() {
    g_stageContent->removeListener("mainLoaded", scene::ListenerKey::of(&g_stageContent, 1ul));
    FupdateRequest();
}

void SolutionMain::FsetEvent() {
    auto& app = platform::app();
    app.setFullScreen(true);
    app.setKeepAwake(true);
    // The key is the address of the static pointer, not its value, so Fshutdown names the same
    // handler whatever stageContentObj holds by then.
    app.onKeyDown(&stageContentObj, [](int code) {
        if (code == kBackKey) platform::app().exit();
    });
}
