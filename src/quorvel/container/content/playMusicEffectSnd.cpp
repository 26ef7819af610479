/*
 * Plays the theme's music and keeps the track list, title, clock and buttons in step with it. At
 * start the package's tracks are gathered, startupDecision picks the full or the shortened list,
 * and the first track is requested before the rows are built. nowTracNum is a 1-based position in
 * playListAry, whose entries are 1-based track numbers into musicListArray; some steps briefly put
 * a track number in it and then rebuild the list so that it is a position again. Button and row
 * choices pass through FmusicFadeOut, which ends in FmusicPlay, and the loaded sound arrives later
 * in a callback. musicPlaying and loadSerial_ decide what that callback may still do.
 */
#include "quorvel/container/content/playMusicEffectSnd.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "SolutionMain.h"
#include "platform/common/audio_length.h"
#include "platform/clock.h"
#include "platform/network.h"
#include "platform/random.h"
#include "quorvel/com/shuffle/randomArrayClass.h"
#include "quorvel/container/content/adContent.h"
#include "quorvel/container/content/mainContent.h"
#include "quorvel/container/content/mainTotalEvent.h"
#include "quorvel/container/content/storeKeys.h"
#include "quorvel/control/stageContentControl.h"
#include "scene/text_field.h"

namespace quorvel::container::content {

namespace {

// Handler tags: one identity per (element, event) pairing of this controller.
enum Tag {
    kHomePress = 1, kHomeRelease, kHomeLeave, kPrevClick, kPrevOutside, kPrevPress, kPrevRelease, kPrevLeave,
    kNextClick, kNextOutside, kNextPress, kNextRelease, kNextLeave, kRoopPress, kRowClick,
    kFadeTick, kHomeShrink, kHomeGrow, kPrevReturn, kNextReturn,
};

scene::Clip* clipOf(scene::Element* e) { return e ? e->asClip() : nullptr; }

// The track number of a row named "list_N" (0 when the name is not of that form).
int rowNumber(const scene::Element& row) {
    const std::string& n = row.name();
    // Needs at least one digit after the prefix and accepts at most five, so the sum below cannot
    // overflow. "list_12" gives 12.
    if (n.rfind("list_", 0) != 0 || n.size() == 5 || n.size() > 10) return 0;
    int v = 0;
    for (size_t i = 5; i < n.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(n[i]))) return 0;
        v = v * 10 + (n[i] - '0');
    }
    return v;
}

void showFrame(scene::Element* e, int frame) {
    if (auto* c = clipOf(e)) c->gotoAndStop(frame);
}

mainTotalEvent* hub() {
    mainContent* h = mainContent::current();
    return h ? h->mainTotalEventObj.get() : nullptr;
}

adContent* rewards() {
    mainContent* h = mainContent::current();
    return h ? h->adContentObj.get() : nullptr;
}

// Null while there is no mainContent or no loaded resources; FsetListBtnEvent then builds no rows.
std::shared_ptr<const scene::Library> library() {
    mainContent* h = mainContent::current();
    if (!h || !h->loadResourceObj) return nullptr;
    return h->loadResourceObj->eventObj.library;
}

std::string lower(std::string s) {
    // The cast matters for bytes above 127: tolower is undefined for negative values other than
    // EOF.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Days since 1970-01-01 of a proleptic Gregorian date (month from 1; days beyond the
// month carry into the next).
long long daysFromCivil(long long y, long long m, long long d) {
    // January and February count as the end of the year before, which puts the leap day last.
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yoe = y - era * 400;
    // Months are numbered from March as 0, so the day of the year needs no leap test. 1 January is
    // day 306.
    const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // A 400-year era has 146097 days, and the last constant makes 1970-01-01 day 0: era 4 gives
    // 584388, the day within the era is 135080, and their sum is 719468.
    return era * 146097 + doe - 719468;
}

double instantMs(const platform::IntList& t) {
    // A list that is too short reads as instant 0, so callers check the size where that matters.
    if (t.size() < 6) return 0;
    // Months outside 1..12 carry into the year, as a date-time constructor would.
    long long y = t[0], m = t[1] - 1;
    // Month 13 of 2024 becomes January 2025, and month 0 becomes December 2023. The negative
    // branch rounds down, because integer division alone would round toward zero.
    y += m >= 0 ? m / 12 : -((11 - m) / 12);
    m = ((m % 12) + 12) % 12 + 1;
    // The day is added as an offset from the first of the month, so day 31 of a 30-day month lands
    // on the 1st of the next.
    const long long days = daysFromCivil(y, m, 1) + (t[2] - 1);
    return ((static_cast<double>(days) * 24 + t[3]) * 60 + t[4]) * 60000.0 + t[5] * 1000.0;
}

}  // namespace

playMusicEffectSnd::playMusicEffectSnd() {
    // Indexing creates the entries, so these five exist with their default values whatever the
    // theme uses.
    for (const char* e : {"fire", "footPrint", "river", "rain", "wave"}) effects[e];
}
playMusicEffectSnd::~playMusicEffectSnd() = default;

// ---------------------------------------------------------------- helpers

scene::Element* playMusicEffectSnd::inner(const char* name) const {
    // The buttons sit two levels down, in a ground_mc inside another ground_mc.
    scene::Element* g = content ? content->find("ground_mc/ground_mc") : nullptr;
    return g ? g->child(name) : nullptr;
}

scene::Element* playMusicEffectSnd::strip() const { return content ? content->find("ground_mc/list_set_mc") : nullptr; }

// A null element is ignored, so callers can pass a lookup's result directly. The handler captures
// this object, and unlisten needs the same element, type and tag to find it.
void playMusicEffectSnd::listen(scene::Element* e, const std::string& type, int tag, void (playMusicEffectSnd::*fn)()) {
    if (!e) return;
    e->addListener(type, scene::ListenerKey::of(this, static_cast<unsigned long>(tag)), [this, fn](scene::Event&) {
        (this->*fn)();
    });
}

void playMusicEffectSnd::unlisten(scene::Element* e, const std::string& type, int tag) {
    if (e) e->removeListener(type, scene::ListenerKey::of(this, static_cast<unsigned long>(tag)));
}

void playMusicEffectSnd::tick(int tag, void (playMusicEffectSnd::*fn)()) {
    // The buttons' bounces only draw.
    addTick(scene::ListenerKey::of(this, static_cast<unsigned long>(tag)), [this, fn] { (this->*fn)(); },
            TickUse::drawing);
}

void playMusicEffectSnd::untick(int tag) { removeTick(scene::ListenerKey::of(this, static_cast<unsigned long>(tag))); }

void playMusicEffectSnd::notice(const std::string& kind) {
    if (quietNotices_) return;
    if (auto* h = hub()) h->FnoticePop(kind);
}

// The title exists in two copies, and both must be set to keep them alike.
void playMusicEffectSnd::setTitles(const std::string& title) {
    for (const char* p : {"title_mc/title_mc_/title_txt", "title_mc/title_mc2_/title_txt"})
        if (scene::Element* e = content->find(p); e && e->asText()) e->asText()->setText(title);
}

void playMusicEffectSnd::setTimes(const std::string& text) {
    for (const char* p : {"title_mc/title_mc_/time_txt", "title_mc/title_mc2_/time_txt"})
        if (scene::Element* e = content->find(p); e && e->asText()) e->asText()->setText(text);
}

// The count in force for this theme; a missing entry reads as no locked tracks.
int playMusicEffectSnd::lockCount() const {
    auto it = lockMusicNum.find("lockMusicNum_" + SolutionMain::themeName);
    return it == lockMusicNum.end() ? 0 : it->second;
}

void playMusicEffectSnd::setLockCount(int n) { lockMusicNum["lockMusicNum_" + SolutionMain::themeName] = n; }

// The theme's fixed count lives under its own "_ori" key. FsetPremiumMode zeroes only the count in
// force, so this one remains to start from.
int playMusicEffectSnd::lockConstant() const {
    auto it = lockMusicNum.find("lockMusicNum_" + SolutionMain::themeName + "_ori");
    return it == lockMusicNum.end() ? 0 : it->second;
}

// The number before the first underscore: "12_rain.mp3" gives 12. A name without one, with nothing
// before it or with a non-digit there gives 0, which set-up treats as not a track. The limit stops
// long digit runs before they overflow.
int playMusicEffectSnd::trackNumber(const std::string& fileName) {
    auto cut = fileName.find('_');
    if (cut == std::string::npos || cut == 0) return 0;
    int n = 0;
    for (size_t i = 0; i < cut; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(fileName[i]))) return 0;
        n = n * 10 + (fileName[i] - '0');
        if (n > 100000) return 0;
    }
    return n;
}

// "3_deep_sea.mp3" becomes "deep sea". Without an underscore the name is kept from its start.
std::string playMusicEffectSnd::trackTitle(const std::string& fileName) {
    auto cut = fileName.find('_');
    std::string t = cut == std::string::npos ? fileName : fileName.substr(cut + 1);
    t = t.substr(0, t.find(".mp3"));
    std::replace(t.begin(), t.end(), '_', ' ');
    return t;
}

// Minutes are not split into hours: 75 gives "01 : 15" and 3600 gives "60 : 00".
std::string playMusicEffectSnd::timeText(int seconds) {
    auto two = [](int v) { return (v < 10 ? "0" : "") + std::to_string(v); };
    const int s = seconds % 60;
    return two((seconds - s) / 60) + " : " + two(s);
}

// ---------------------------------------------------------------- set-up

void playMusicEffectSnd::FplayMusicEffectSnd(std::shared_ptr<scene::Clip> root) {
    content = std::move(root);
    // Recorded before FsetListBtnEvent shifts the strip to the left.
    if (scene::Element* s = strip()) list_set_mc_ori_x = s->x();

    musicListOriAry.clear();
    if (auto* pkg = platform::package())
        for (auto& name : pkg->list(musicPath))
            if (trackNumber(name) > 0 && name.size() > 4 && name.compare(name.size() - 4, 4, ".mp3") == 0)
                musicListOriAry.push_back(name);
    showFrame(content->child("roop_mc"), 1);

    // Must come before startupDecision, whose "limit" list is shortened by this count.
    setLockCount(lockConstant());

    // The stores are opened before startupDecision, which reads the reward's start date from the
    // first one.
    cookieObject = &platform::stores().open(SolutionMain::cookieName);
    cookieObject_notice = &platform::stores().open(SolutionMain::cookieNameNotice);
    if (platform::readAs<bool>(*cookieObject_notice, storeKeys::noticeReadState).value_or(false))
        showFrame(content->find("help_btn/notice_btn_light_mc"), 1);

    startupDecision();

    effectAry = SolutionMain::themeEffectObject[SolutionMain::themeName];
    // A missing value leaves the default. The volumes are read before FmusicPlay, because the
    // loaded sound is given musicVol.
    if (auto v = platform::readAs<double>(*cookieObject, storeKeys::musicVol)) musicVol = *v;
    for (auto& e : effectAry)
        if (auto v = platform::readAs<double>(*cookieObject, storeKeys::effectVol(e))) effect(e).Vol = *v;
    attachEffectInputs();

    FresumeMix();
    musicPlaying = true;
    FmusicPlay();
    // The rows are created here, after FmusicPlay has already tried to light one, so FsetList has
    // to run once more.
    FsetListBtnEvent();
    FsetList();  // the first track's row is lit from the first frame

    scene::Element* home = inner("home_btn");
    scene::Element* prev = inner("prev_btn");
    scene::Element* next = inner("next_btn");
    listen(home, scene::ev::press, kHomePress, &playMusicEffectSnd::FhomeDown);
    listen(prev, scene::ev::click, kPrevClick, &playMusicEffectSnd::FprevClick);
    // A release outside the button counts as a click too. The press, release and leave handlers
    // only move the button's picture.
    listen(prev, scene::ev::releaseOutside, kPrevOutside, &playMusicEffectSnd::FprevClick);
    listen(prev, scene::ev::press, kPrevPress, &playMusicEffectSnd::FprevDown);
    listen(prev, scene::ev::release, kPrevRelease, &playMusicEffectSnd::FprevUp);
    listen(prev, scene::ev::leave, kPrevLeave, &playMusicEffectSnd::FprevUp);
    listen(next, scene::ev::click, kNextClick, &playMusicEffectSnd::FnextClick);
    listen(next, scene::ev::releaseOutside, kNextOutside, &playMusicEffectSnd::FnextClick);
    listen(next, scene::ev::press, kNextPress, &playMusicEffectSnd::FnextDown);
    listen(next, scene::ev::release, kNextRelease, &playMusicEffectSnd::FnextUp);
    listen(next, scene::ev::leave, kNextLeave, &playMusicEffectSnd::FnextUp);
    listen(content->child("roop_mc"), scene::ev::press, kRoopPress, &playMusicEffectSnd::FroopControl);
    if (SolutionMain::themeName == "rerede") attachSantaInputs();
}

void playMusicEffectSnd::startupDecision() {
    adContent* ad = rewards();
    // Both restricted outcomes show the banner and stop the reward timer; they differ in the list
    // they pass on.
    auto locked = [&](const std::string& status) {
        FsetMusicListAry(status);
        if (ad) {
            ad->Fbanner();
            ad->timerObj->stop();
        }
    };
    if (SolutionMain::RewardVideoHaveTo_State && SolutionMain::premium_mode) {
        FsetPremiumMode();
        return;
    }
    if (!SolutionMain::RewardVideoHaveTo_State) return locked("total");
    // A start date that is not six whole numbers is no reward.
    auto stored = platform::readAs<platform::IntList>(*cookieObject, storeKeys::rewardStartDate);
    if (stored && stored->size() == 6) {
        TimeDis t = FgetTimeDis();
        // Whole hours and whole minutes are counted, seconds dropped: 1 h 30 min 45 s gives 90.
        // The reward holds while this is below the limit.
        const double elapsed = std::floor(t.hoursStr) * 60 + std::floor(t.minutesStr);
        if (elapsed < SolutionMain::lockMusicTimeMinLimit) {
            FsetPremiumMode();
            if (ad) ad->FcheckRewardTimeEvent();
            return;
        }
    }
    // Reached with no stored date, a malformed one or an expired reward.
    locked("limit");
}

void playMusicEffectSnd::FsetPremiumMode() {
    setLockCount(0);
    // Set before the rows are built, so FsetListBtnEvent puts no locks on them.
    SolutionMain::premium_mode = true;
    showFrame(content->child("reward_video_btn"), 2);
    FsetMusicListAry("total");
}

double playMusicEffectSnd::elapsedMs(const platform::IntList& from, const platform::IntList& to) {
    // The absolute difference, so the order of the two instants does not matter.
    return std::fabs(instantMs(to) - instantMs(from));
}

// Returns a default TimeDis when no usable date is stored, so a caller that must tell this from a
// fresh start checks the date itself, as startupDecision does.
playMusicEffectSnd::TimeDis playMusicEffectSnd::FgetTimeDis() const {
    TimeDis out;
    auto stored = cookieObject ? platform::readAs<platform::IntList>(*cookieObject, storeKeys::rewardStartDate)
                               : std::nullopt;
    if (!stored || stored->size() != 6) return out;
    // Both instants read the month as the month it is (1 = January).
    platform::LocalDateTime now;
    // The shared timers' clock comes first, so the time agrees with the rest of the program; the
    // system clock serves when there are none.
    if (auto* timers = platform::defaultTimers()) now = timers->clock().localNow();
    else now = platform::SystemClock().localNow();
    const platform::IntList n = {now.year, now.month, now.day, now.hour, now.minute, now.second};
    const double d = elapsedMs(*stored, n);
    // Hours are the whole span with its fraction, minutes only the part within the hour: 5400000
    // ms gives 1.5 and 30.
    out.hoursStr = d / 3600000.0;
    out.minutesStr = std::fmod(d / 60000.0, 60.0);
    return out;
}

// ---------------------------------------------------------------- catalogue

void playMusicEffectSnd::FsetMusicListAry(const std::string& status, int pos) {
    const int files = static_cast<int>(musicListOriAry.size());
    // With 20 files and 8 locked, "limit" leaves 12. More locks than files gives 0, not a negative
    // length.
    const int n = std::max(0, status == "limit" ? files - lockCount() : files);
    totalMusicLen = n;
    // A random start from 1 to n. With n at 0 this gives 1 while the play list is empty, and
    // FmusicPlay's range check then loads nothing.
    nowTracNum = static_cast<int>(std::floor(platform::rand01() * n)) + 1;
    // By track number ("2_b" before "10_a"); names of one number by their lowercase text.
    std::stable_sort(musicListOriAry.begin(), musicListOriAry.end(), [](const std::string& a, const std::string& b) {
        const int na = trackNumber(a), nb = trackNumber(b);
        return na != nb ? na < nb : lower(a) < lower(b);
    });
    // A caller's position replaces the random one.
    if (pos > 0) nowTracNum = pos;
    // The copy must follow the sort: cutting the end off removes the highest track numbers, the
    // same tracks whose rows FsetListBtnEvent locks.
    musicListArray.assign(musicListOriAry.begin(), musicListOriAry.begin() + std::min(n, files));
    FsetPlayListDefault();
}

// Position and track number are equal in this list, so a row's number can serve as a position
// after it.
void playMusicEffectSnd::FsetPlayListDefault() {
    playListAry.clear();
    for (int i = 1; i <= totalMusicLen; ++i) playListAry.push_back(i);
}

void playMusicEffectSnd::FrandomPlayList() {
    // On entry nowTracNum must be a track number, not a position. With five tracks and 3 playing,
    // the list becomes 3 followed by 1, 2, 4 and 5 shuffled, and the position becomes 1.
    const int g = nowTracNum;
    std::vector<int> others;
    for (int t : playListAry)
        if (t != g) others.push_back(t);
    playListAry = {g};
    for (int t : com::shuffle::randomArrayClass::Frandom(others)) playListAry.push_back(t);
    nowTracNum = 1;
}

void playMusicEffectSnd::FroopControl() {
    scene::Clip* roop = clipOf(content->child("roop_mc"));
    if (!roop) return;
    // The icon's frame is the state: 1 to 2 repeats one track, 2 to 3 shuffles, and 3 goes back to
    // 1, the whole list in order.
    switch (roop->currentFrame()) {
        case 1:
            roop->gotoAndStop(2);
            roopMode = "one_roop";
            notice("play_only");
            break;
        case 2:
            roop->gotoAndStop(3);
            roopMode = "random";
            notice("random_all_play");
            if (!playListAry.empty() && nowTracNum >= 1 && nowTracNum <= static_cast<int>(playListAry.size()))
                nowTracNum = playListAry[static_cast<size_t>(nowTracNum - 1)];  // the playing track first
            FrandomPlayList();
            break;
        default: {
            roop->gotoAndStop(1);
            roopMode = "all_roop";
            notice("play_all");
            // Leaving the shuffle, the position means nothing in the ordered list. The lit row
            // gives the track's number, which is its position there.
            if (scene::Element* s = strip())
                for (auto& row : s->children())
                    if (auto* c = row->asClip(); c && c->currentFrame() == 2) nowTracNum = rowNumber(*row);
            FsetPlayListDefault();
            break;
        }
    }
    FkeepMix();
    const std::string& theme = SolutionMain::themeName;
    auto* h = hub();
    // In these themes the icon holds two looks, and one of each pair is shown to match the sky.
    if (theme == "ori" && h) {
        if (auto* e = content->find("roop_mc/roop_set_mc/roop_sunset_mc")) e->setVisible(h->sunsetStatus);
        if (auto* e = content->find("roop_mc/roop_set_mc/roop_ori_mc")) e->setVisible(!h->sunsetStatus);
    } else if (theme == "spring" && h) {
        if (auto* e = content->find("roop_mc/roop_set_mc/roop_sun")) e->setVisible(h->sunNightStatus == "sun");
        if (auto* e = content->find("roop_mc/roop_set_mc/roop_night")) e->setVisible(h->sunNightStatus != "sun");
    }
}

void playMusicEffectSnd::FsetListBtnEvent() {
    scene::Element* s = strip();
    auto lib = library();
    // Meant to run once: a second call would add the rows again and shift the strip further.
    if (!s || !lib) return;
    const int files = static_cast<int>(musicListOriAry.size());
    const bool spring = SolutionMain::themeName == "spring";
    scene::Element* last = nullptr;
    // Locked tracks get rows as well, since a press on one opens the reward offer.
    for (int k = 0; k < files; ++k) {
        scene::ElementPtr row = lib->createExported("list_mc");
        if (!row) return;
        scene::Element* raw = row.get();
        raw->addListener(scene::ev::click, scene::ListenerKey::of(this, static_cast<unsigned long>(kRowClick)),
                         [this, raw](scene::Event&) { FchoiceMusic(raw); });
        // rowNumber reads the track number back from this name.
        raw->setName("list_" + std::to_string(k + 1));
        scene::Element* lock = raw->child("lock_mc");
        if (lock) lock->setVisible(false);
        if (SolutionMain::themeName == "ori")
            if (auto* sh1 = raw->child("list_one_shadow_mc")) sh1->setVisible(false);
        // The last lockCount() rows are locked: with 20 files and 8 locks, list_13 to list_20.
        if (lock && SolutionMain::RewardVideoHaveTo_State && !SolutionMain::premium_mode && k >= files - lockCount())
            lock->setVisible(true);
        const double width = raw->bounds(nullptr).w;
        // Neighbours overlap by 5: a row 45 wide gives steps of 40, so the third row stands at 80.
        double x = (width - 5) * k;
        // In "spring" a gap of 40 follows the sixth row, whose dividing line is hidden below.
        if (spring && k >= 6) x += 40;
        if (spring && k == 5)
            if (auto* line = raw->child("line_mc")) line->setVisible(false);
        raw->setX(x);
        s->addChild(row);
        last = raw;
    }
    if (last)
        if (auto* line = last->child("line_mc")) line->setVisible(false);
    const double stripWidth = s->bounds(s->parent()).w;
    // Shifts left by half the strip's width less 6; a width of 212 moves it 100.
    s->setX(s->x() - (stripWidth / 2 - 6));
}

void playMusicEffectSnd::FsetList(int track) {
    scene::Element* s = strip();
    if (!s) return;
    // All rows are unlit first, so at most one stays lit.
    for (auto& row : s->children()) showFrame(row.get(), 1);
    int t = track;
    // Without a given track, the row comes from the play list, since in a shuffle the position is
    // not the row.
    if (t <= 0 && nowTracNum >= 1 && nowTracNum <= static_cast<int>(playListAry.size()))
        t = playListAry[static_cast<size_t>(nowTracNum - 1)];
    // Relies on the rows being the strip's children in track order.
    showFrame(s->childAt(t - 1), 2);
}

void playMusicEffectSnd::FchoiceMusic(scene::Element* row) {
    if (!row) return;
    const int n = rowNumber(*row);
    if (scene::Element* lock = row->child("lock_mc"); lock && lock->visible()) {
        if (adContent* ad = rewards()) ad->FrewardAskPop(n);  // the offer; the position stays
        return;
    }
    if (n <= 0) return;
    // A track number for the moment; FchoiceMusicFn rebuilds the list so that it becomes a valid
    // position.
    nowTracNum = n;
    FchoiceMusicFn();
}

void playMusicEffectSnd::FchoiceMusicFn(const std::string& state) {
    if (roopMode == "random") FrandomPlayList();
    else FsetPlayListDefault();
    // A non-empty state only rebuilds the list and leaves the sound and the lit row alone.
    if (!state.empty()) return;
    FsetList();
    FmusicFadeOut("click");
}

// ---------------------------------------------------------------- playing

void playMusicEffectSnd::FmusicPlay() {
    if (sh) {
        // The end handler goes before the stop, so the old sound cannot move the music on.
        sh->onEnd = nullptr;
        sh->stop();
    }
    showFrame(inner("home_btn"), 1);
    // Both the position and the track it names are checked; an empty list ends here without a
    // request.
    if (nowTracNum < 1 || nowTracNum > static_cast<int>(playListAry.size())) return;
    const int t = playListAry[static_cast<size_t>(nowTracNum - 1)];
    if (t < 1 || t > static_cast<int>(musicListArray.size())) return;
    const std::string& file = musicListArray[static_cast<size_t>(t - 1)];
    if (!SolutionMain::ytube_mode) setTitles(std::to_string(t) + ". " + FgetMusicTitleLanguage(trackTitle(file)));
    FkeepMix();
    auto* sound = platform::soundSystem();
    auto* pkg = platform::package();
    if (!sound || !pkg) return;
    // From the request on, the row is lit and the time shows the track's length (from its
    // file's tag), not zeros, while the track loads.
    FsetList();
    if (timer) timer->stop();
    if (auto ms = platform::audioLengthMs(pkg->path(musicPath + "/" + file)); ms && !SolutionMain::ytube_mode)
        setTimes(timeText(0) + " / " + timeText(static_cast<int>(*ms / 1000)));
    // Each request takes a new number. If request 6 follows 5 before 5 has loaded, the answer to 5
    // no longer matches and is dropped.
    const unsigned serial = ++loadSerial_;
    musicPlaying = true;  // the look is "playing" from the request on; a STOP before the answer wins
    // The load can outlast this object, so the callback holds it weakly and gives up when it is
    // gone.
    std::weak_ptr<scene::Element> self = weak_from_this();
    sound->loadMusic(pkg->path(musicPath + "/" + file), [self, serial, t](std::shared_ptr<platform::Sound> s) {
        auto me = std::static_pointer_cast<playMusicEffectSnd>(self.lock());
        // Only the newest request may start: a superseded load's answer starts nothing.
        if (!me || serial != me->loadSerial_) return;
        me->answeredTrack = t;
        if (!s) return me->FloadFailed();
        me->failedLoadsInRow_ = 0;
        me->snd = s;
        if (!me->musicPlaying) {
            // Stopped while it loaded: ready at its start, the clock shown but not running.
            me->sh = nullptr;
            me->position = 0;
            // FtimeCheck shows zero and creates the timer, already running, so the stop has to
            // come after it.
            me->FtimeCheck(static_cast<int>(s->lengthMs() / 1000));
            me->timer->stop();
            me->dispatch("musicLoadComplete");
            me->FsetList();
            return;
        }
        me->sh = s->play(0, 1);
        // The sound was started at full volume, so the user's volume is applied straight away.
        me->FconVol(me->musicVol);
        std::weak_ptr<scene::Element> w = me;
        me->sh->onEnd = [w] {
            if (auto p = std::static_pointer_cast<playMusicEffectSnd>(w.lock())) {
                p->sh->onEnd = nullptr;
                p->FnextMusic();
            }
        };
        me->musicPlaying = true;  // a track that starts is playing, whatever the state before
        me->FtimeCheck(static_cast<int>(s->lengthMs() / 1000));
        me->dispatch("musicLoadComplete");
        me->FsetList();
    });
}

// The current track could not be loaded. It stays the current one (its title shows, PLAY
// tries it again); the music moves on the way the user was going (back after Previous,
// else on by the loop mode), and stops when no track of the list can be loaded.
void playMusicEffectSnd::FloadFailed() {
    // With snd null, a later PLAY requests the track again instead of resuming a sound.
    snd = nullptr;
    sh = nullptr;
    position = 0;
    if (timer) timer->stop();
    // With a list of three, the third failure in a row stops the music. The count restarts at 0,
    // so a later PLAY gets a full round of tries.
    if (++failedLoadsInRow_ >= std::max(1, totalMusicLen)) {
        std::fprintf(stderr, "lullora: music: no track of the list can be loaded; the music stops\n");
        failedLoadsInRow_ = 0;
        musicPlaying = false;
        showFrame(inner("home_btn"), 2);
        return;
    }
    // After a STOP the failed track stays current and no other is tried.
    if (!musicPlaying) return;
    if (stepDir_ < 0) FprevMusic();
    else FnextMusic("load_failed");
}

void playMusicEffectSnd::FconVol(double v) {
    // st keeps the value as given; the sound gets it converted by musicVolumeOf.
    st = v;
    if (sh) sh->setVolume(musicVolumeOf(v));
}

void playMusicEffectSnd::FnextMusic(const std::string& request) {
    if (sh) {
        sh->onEnd = nullptr;
        sh->stop();
    }
    notice("next_music");
    stepDir_ = 1;
    const int n = totalMusicLen, p = nowTracNum;
    // An empty request means the track ended by itself. Only then does "one_roop" repeat it: at
    // position 3 of 5 it stays 3, while a click moves to 4.
    const bool user = !request.empty();
    if (p < n) {
        nowTracNum = (roopMode == "one_roop" && !user) ? p : p + 1;
    } else if (roopMode == "one_roop" && !user) {
        nowTracNum = p;
    } else if (roopMode == "random") {
        // FrandomPlayList reads this 1 as a track number, so a new shuffled round opens with track
        // 1.
        nowTracNum = 1;
        FrandomPlayList();
    } else {
        nowTracNum = 1;
    }
    FmusicPlay();
}

void playMusicEffectSnd::FprevMusic() {
    notice("prev_music");
    if (sh) {
        sh->onEnd = nullptr;
        sh->stop();
    }
    stepDir_ = -1;
    // Steps back through the current list, shuffled or not, and wraps from the first position to
    // the last. The loop mode plays no part.
    nowTracNum = nowTracNum <= 1 ? totalMusicLen : nowTracNum - 1;
    FmusicPlay();
}

void playMusicEffectSnd::FmusicCon(const std::string& command) {
    if (command == "STOP") {
        musicPlaying = false;
        // Tells a running fade that the track it is about to change to must not start.
        stopDuringFade_ = fading_;
        showFrame(inner("home_btn"), 2);
        if (sh) {
            // Read before the stop, so PLAY can resume from here.
            position = sh->positionMs();
            sh->onEnd = nullptr;
            sh->stop();
        }
        if (timer) timer->stop();
        notice("music_stop");
        return;
    }
    showFrame(inner("home_btn"), 1);
    musicPlaying = true;
    // A PLAY during the fade takes back an earlier STOP.
    stopDuringFade_ = false;
    if (!snd) {  // the current track has not loaded (it failed or was never asked for): ask again
        FmusicPlay();
        notice("music_play");
        return;
    }
    if (snd) {
        if (sh) {  // never two copies of the music
            sh->onEnd = nullptr;
            sh->stop();
        }
        sh = snd->play(position, 1);
        FconVol(musicVol);
        std::weak_ptr<scene::Element> w = weak_from_this();
        sh->onEnd = [w] {
            if (auto p = std::static_pointer_cast<playMusicEffectSnd>(w.lock())) {
                p->sh->onEnd = nullptr;
                p->FnextMusic();
            }
        };
    }
    // The clock goes on from its count, since start() here does not pass through FtimeCheck.
    if (timer) timer->start();
    notice("music_play");
}

void playMusicEffectSnd::FmusicFadeOut(const std::string& state) {
    // Every request counts: those made while the fade runs wait, in order, and are
    // carried out when it ends. A row chosen meanwhile replaces the moves before it.
    if (fading_) {
        // The chosen row is already in nowTracNum, so earlier moves still waiting would step away
        // from it.
        if (state == "click") fadeQueue_.clear();
        fadeQueue_.push_back(state);
        return;
    }
    fading_ = true;
    stopDuringFade_ = false;
    fadeOutVolNum = musicVolumeOf(musicVol);
    fadeState = state;
    fadeQueue_ = {state};
    addTick(scene::ListenerKey::of(this, static_cast<unsigned long>(kFadeTick)), [this] {
        // The volume drops by 0.2 a tick: a sound at 0.5 is through on the third.
        fadeOutVolNum -= 0.2;
        if (sh) sh->setVolume(fadeOutVolNum);
        if (fadeOutVolNum > 0) return;
        untick(kFadeTick);
        // Cleared before the requests run, so a fade asked for from here on starts anew rather
        // than joining the old queue.
        fading_ = false;
        // A STOP pressed during the fade wins: the track changes but does not start.
        const bool stopped = stopDuringFade_;
        stopDuringFade_ = false;
        const std::vector<std::string> queue = std::move(fadeQueue_);
        fadeQueue_.clear();
        // Each request steps the position and asks for its track. After two "next" requests the
        // second load has the newer serial, so the track passed over does not start.
        for (const std::string& request : queue) {
            fadeState = request;
            if (request == "prev") FprevMusic();
            else if (request == "next") FnextMusic("mountain_clicked");
            else {
                stepDir_ = 1;
                FmusicPlay();
            }
        }
        // Has to follow the moves, because FmusicPlay sets musicPlaying to true. When the load
        // answers afterwards, the track is made ready but stays silent.
        if (stopped) {
            musicPlaying = false;
            showFrame(inner("home_btn"), 2);
        }
    });
}

void playMusicEffectSnd::FtimeCheck(int seconds) {
    if (timer) timer->stop();
    totalTimeStr = timeText(seconds);
    nowTimeSec = 0;
    // Shows "00 : 00" at once and leaves the count at 1 for the tick a second later.
    FmusicTime();
    timer = std::make_unique<platform::Timer>(1000, 0);
    timer->onTick = [this] { FmusicTime(); };
    timer->start();
}

void playMusicEffectSnd::FmusicTime() {
    if (!SolutionMain::ytube_mode) setTimes(timeText(nowTimeSec) + " / " + totalTimeStr);
    // Counts timer ticks, not the sound's own position, and goes on counting when the text is not
    // shown.
    ++nowTimeSec;
}

// ---------------------------------------------------------------- buttons

void playMusicEffectSnd::FprevClick() { FmusicFadeOut("prev"); }
void playMusicEffectSnd::FnextClick() { FmusicFadeOut("next"); }

void playMusicEffectSnd::FprevDown() {
    // Ends a rewind still under way, which would pull the clip back while it plays forward.
    untick(kPrevReturn);
    if (auto* b = clipOf(inner("prev_btn"))) b->gotoAndPlay(2);
    if (auto* p = clipOf(content->find("ground_mc/ground_mc/prev_btn/mou_mc/point_mc"))) p->gotoAndPlay(2);
}

void playMusicEffectSnd::FnextDown() {
    untick(kNextReturn);
    if (auto* b = clipOf(inner("next_btn"))) b->gotoAndPlay(2);
    if (auto* p = clipOf(content->find("ground_mc/ground_mc/next_btn/mou_mc/point_mc"))) p->gotoAndPlay(2);
}

void playMusicEffectSnd::FprevUp() { tick(kPrevReturn, &playMusicEffectSnd::FprevUpEnter); }
void playMusicEffectSnd::FnextUp() { tick(kNextReturn, &playMusicEffectSnd::FnextUpEnter); }

void playMusicEffectSnd::FprevUpEnter() {
    auto* b = clipOf(inner("prev_btn"));
    // Rewinds one frame a tick; the tick removes itself once frame 1 is reached.
    if (b && b->currentFrame() > 1) b->gotoAndStop(b->currentFrame() - 1);
    else untick(kPrevReturn);
}

void playMusicEffectSnd::FnextUpEnter() {
    auto* b = clipOf(inner("next_btn"));
    if (b && b->currentFrame() > 1) b->gotoAndStop(b->currentFrame() - 1);
    else untick(kNextReturn);
}

void playMusicEffectSnd::FhomeDown() {
    untick(kHomeGrow);
    tick(kHomeShrink, &playMusicEffectSnd::FhomeDownEnter);
    scene::Element* home = inner("home_btn");
    // Added at the press and removed by FhomeUp, so a pointer that merely passes over the button
    // does not switch the music.
    listen(home, scene::ev::release, kHomeRelease, &playMusicEffectSnd::FhomeUp);
    listen(home, scene::ev::leave, kHomeLeave, &playMusicEffectSnd::FhomeUp);
}

void playMusicEffectSnd::FhomeDownEnter() {
    scene::Element* home = inner("home_btn");
    // Shrinks by 0.05 a tick to about 0.9, then stops ticking.
    if (home && home->scaleX() > 0.9) {
        home->setScaleX(home->scaleX() - 0.05);
        home->setScaleY(home->scaleY() - 0.05);
    } else {
        untick(kHomeShrink);
    }
}

void playMusicEffectSnd::FhomeUp() {
    // The shrink must end first, or the two ticks would work against each other.
    untick(kHomeShrink);
    tick(kHomeGrow, &playMusicEffectSnd::FhomeUpEnter);
    scene::Element* home = inner("home_btn");
    unlisten(home, scene::ev::release, kHomeRelease);
    unlisten(home, scene::ev::leave, kHomeLeave);
    auto* c = clipOf(home);
    // Frame 1 is the playing look, so the press means STOP. The frame is read before FmusicCon,
    // which changes it. Leaving the button while pressed comes here too and switches the music as
    // a release does.
    if (c && c->currentFrame() == 1) {
        musicPlaying = false;
        FmusicCon("STOP");
    } else {
        musicPlaying = true;
        FmusicCon("PLAY");
    }
}

void playMusicEffectSnd::FhomeUpEnter() {
    scene::Element* home = inner("home_btn");
    if (home && home->scaleX() < 1) {
        home->setScaleX(home->scaleX() + 0.05);
        home->setScaleY(home->scaleY() + 0.05);
    } else {
        untick(kHomeGrow);
    }
}

// Starts a bounce through the enum, since the tags themselves are visible only within this source.
void playMusicEffectSnd::startButtonTick(ButtonTick t) {
    switch (t) {
    case ButtonTick::homeShrink: tick(kHomeShrink, &playMusicEffectSnd::FhomeDownEnter); break;
    case ButtonTick::homeGrow: tick(kHomeGrow, &playMusicEffectSnd::FhomeUpEnter); break;
    case ButtonTick::prevReturn: tick(kPrevReturn, &playMusicEffectSnd::FprevUpEnter); break;
    case ButtonTick::nextReturn: tick(kNextReturn, &playMusicEffectSnd::FnextUpEnter); break;
    }
}

// Halts the bounce where it is; the button's scale or frame is not reset.
void playMusicEffectSnd::stopButtonTick(ButtonTick t) {
    switch (t) {
    case ButtonTick::homeShrink: untick(kHomeShrink); break;
    case ButtonTick::homeGrow: untick(kHomeGrow); break;
    case ButtonTick::prevReturn: untick(kPrevReturn); break;
    case ButtonTick::nextReturn: untick(kNextReturn); break;
    }
}

}  // namespace quorvel::container::content
