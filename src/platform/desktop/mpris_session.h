#pragma once
// The media session on the D-Bus session bus (the MPRIS player interface), with sd-bus.
#include <memory>
#include <string>

#include "platform/media_session.h"
#include "platform/desktop/readable_wake.h"

struct sd_bus;
struct sd_bus_slot;

namespace platform::desktop {

class MprisSession : public MediaSession {
public:
    // Owns org.mpris.MediaPlayer2.<name> (or <name>.instance<pid> when another copy holds
    // it); nullptr, with one line saying so, when there is no session bus.
    static std::unique_ptr<MprisSession> open(const std::string& name, const std::string& identity,
                                              const std::string& desktopEntry, MediaCalls calls);
    ~MprisSession() override;
    MprisSession(const MprisSession&) = delete;
    MprisSession& operator=(const MprisSession&) = delete;

    void publish(const MediaState& state) override;
    void process() override;
    const std::string& busName() const { return busName_; }

    // For the bus callbacks.
    const MediaState& state() const { return state_; }
    const MediaCalls& calls() const { return calls_; }
    const std::string& identity() const { return identity_; }
    const std::string& desktopEntry() const { return desktopEntry_; }

private:
    MprisSession() = default;
    sd_bus* bus_ = nullptr;
    sd_bus_slot* rootSlot_ = nullptr;
    sd_bus_slot* playerSlot_ = nullptr;
    std::string busName_, identity_, desktopEntry_;
    MediaCalls calls_;
    MediaState state_;
    bool published_ = false;
    std::unique_ptr<ReadableWake> wake_;  // a call arriving wakes the main loop
};

}  // namespace platform::desktop
