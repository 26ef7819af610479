// "Tonight as last night": the mix (the effects on, the loop mode, the track) is stored
// whenever the user changes it or a track starts; the sleep timer's switch-offs at its end
// are no change of the mix and leave it. With the setting on, set-up starts with it.
#include <sstream>

#include "platform/store.h"
#include "quorvel/container/content/playMusicEffectSnd.h"
#include "quorvel/container/content/storeKeys.h"

namespace quorvel::container::content {

int playMusicEffectSnd::resumeMixGiven = -1;

bool playMusicEffectSnd::resumeMix() const {
    return cookieObject && platform::readAs<bool>(*cookieObject, storeKeys::resumeMix).value_or(false);
}

void playMusicEffectSnd::FtoggleResumeMix() {
    if (!cookieObject) return;
    const bool on = !resumeMix();
    cookieObject->write(storeKeys::resumeMix, on);
    cookieObject->flush();
    notice(on ? "resume_mix_on" : "resume_mix_off");
}

void playMusicEffectSnd::FkeepMix() {
    if (!cookieObject) return;
    std::string on;
    for (const std::string& e : effectAry)
        if (auto it = effects.find(e); it != effects.end() && it->second.State) on += (on.empty() ? "" : " ") + e;
    if (nowTracNum >= 1 && nowTracNum <= static_cast<int>(playListAry.size()))
        cookieObject->write(storeKeys::mixTrack, static_cast<double>(playListAry[static_cast<size_t>(nowTracNum - 1)]));
    cookieObject->write(storeKeys::mixRoopMode, roopMode);
    cookieObject->write(storeKeys::mixEffects, on);
    cookieObject->flush();
}

bool playMusicEffectSnd::FresumeMix() {
    if (!cookieObject) return false;
    if (resumeMixGiven >= 0) {
        cookieObject->write(storeKeys::resumeMix, resumeMixGiven == 1);
        cookieObject->flush();
    }
    if (!resumeMix()) return false;
    // Read all before any is set: setting one stores the mix.
    const auto track = platform::readAs<double>(*cookieObject, storeKeys::mixTrack);
    const auto mode = platform::readAs<std::string>(*cookieObject, storeKeys::mixRoopMode);
    const auto on = platform::readAs<std::string>(*cookieObject, storeKeys::mixEffects);
    quietNotices_ = true;  // the start says nothing of what it sets
    // The track first (the list is in order now: positions are track numbers); a shuffle
    // then starts from it. A track locked again since is no start: the start's own stays.
    if (track && *track >= 1 && *track <= totalMusicLen) nowTracNum = static_cast<int>(*track);
    if (mode && (*mode == "all_roop" || *mode == "one_roop" || *mode == "random"))
        for (int i = 0; i < 3 && roopMode != *mode; ++i) FroopControl();
    if (on) {
        std::istringstream names(*on);
        for (std::string e; names >> e;)
            for (const std::string& known : effectAry)
                if (e == known) FplayEffect(e);
    }
    quietNotices_ = false;
    return true;
}

}  // namespace quorvel::container::content
