#pragma once
// The desktop's media controls (play / pause keys, a panel's player widget): what the
// app shows them and what they may ask. The controllers never see how it is carried.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {

struct MediaState {
    bool playing = false;
    std::string title, album, artUrl;
    std::vector<std::string> artist;
    int track = 0;                 // 0: nothing loaded yet
    bool pending = false;          // the track is still loading: its metadata is not known yet
    std::int64_t lengthUs = 0;     // 0: not known
    std::int64_t positionUs = 0;
    std::string loopStatus = "Playlist";  // "None", "Track" or "Playlist"
    bool shuffle = false;
    double volume = 1;
    bool operator==(const MediaState&) const = default;
};

struct MediaCalls {
    std::function<void()> playPause, play, pause, stop, next, previous;
    std::function<void(const std::string&)> setLoopStatus;
    std::function<void(bool)> setShuffle;
    std::function<void(double)> setVolume;
};

class MediaSession {
public:
    virtual ~MediaSession() = default;
    // The state now; what changed since the last call is announced.
    virtual void publish(const MediaState& state) = 0;
    // Carries out the calls that have arrived, on the caller's (the main) loop.
    virtual void process() = 0;
};

}  // namespace platform
