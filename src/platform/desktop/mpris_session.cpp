/*
 * Puts the player on the user's session bus as a media-player object, so that other programs can
 * control it and read what is playing. open() connects, registers the two interface tables with
 * the session as their userdata, and claims a bus name. Messages then wait until process() drains
 * them, which runs the table callbacks: method calls and property writes go out through the
 * MediaCalls functions, and reads are answered from the session's stored state. publish() replaces
 * that state and announces the properties that differ, so getters and change signals draw on the
 * same values.
 */
#include "platform/desktop/mpris_session.h"

#include <systemd/sd-bus.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/main_queue.h"

namespace platform::desktop {

namespace {

constexpr const char* kPath = "/org/mpris/MediaPlayer2";
constexpr const char* kRoot = "org.mpris.MediaPlayer2";
constexpr const char* kPlayer = "org.mpris.MediaPlayer2.Player";

// The userdata is the pointer open() registered. sd-bus adds a table entry's offset to it before
// the callback runs, so the offsets in both tables have to stay 0 for this cast to hold.
MprisSession& self(void* userdata) { return *static_cast<MprisSession*>(userdata); }

// Runs a call of the controls, then answers it with nothing.
int call(sd_bus_message* m, void* userdata, std::function<void()> MediaCalls::*which) {
    // A control that was not set is still answered as a success, so the caller is not left waiting
    // for a reply. The answer goes out only after fn returns.
    const auto& fn = self(userdata).calls().*which;
    if (fn) fn();
    return sd_bus_reply_method_return(m, "");
}
int onNext(sd_bus_message* m, void* u, sd_bus_error*) { return call(m, u, &MediaCalls::next); }
int onPrevious(sd_bus_message* m, void* u, sd_bus_error*) { return call(m, u, &MediaCalls::previous); }
int onPause(sd_bus_message* m, void* u, sd_bus_error*) { return call(m, u, &MediaCalls::pause); }
int onPlayPause(sd_bus_message* m, void* u, sd_bus_error*) { return call(m, u, &MediaCalls::playPause); }
int onStop(sd_bus_message* m, void* u, sd_bus_error*) { return call(m, u, &MediaCalls::stop); }
int onPlay(sd_bus_message* m, void* u, sd_bus_error*) { return call(m, u, &MediaCalls::play); }
// Tracks are not seekable and no address can be opened: accepted and ignored.
int onIgnored(sd_bus_message* m, void*, sd_bus_error*) { return sd_bus_reply_method_return(m, ""); }

// The "b" type takes an int through the variadic call, hence 0 and 1. As in the other getters, a
// negative result is handed back to sd-bus as the failure of the read.
int getFalse(sd_bus*, const char*, const char*, const char*, sd_bus_message* r, void*, sd_bus_error*) {
    return sd_bus_message_append(r, "b", 0);
}
int getTrue(sd_bus*, const char*, const char*, const char*, sd_bus_message* r, void*, sd_bus_error*) {
    return sd_bus_message_append(r, "b", 1);
}
// An array is passed as its count followed by its elements, so a lone 0 is an empty list.
int getNoList(sd_bus*, const char*, const char*, const char*, sd_bus_message* r, void*, sd_bus_error*) {
    return sd_bus_message_append(r, "as", 0);
}
// Has to be a double literal: "d" pulls a double from the variadic arguments, and a plain 1 would
// be passed as an int. Serves the rate and both its limits, which pins the rate at 1.
int getOne(sd_bus*, const char*, const char*, const char*, sd_bus_message* r, void*, sd_bus_error*) {
    return sd_bus_message_append(r, "d", 1.0);
}
int getIdentity(sd_bus*, const char*, const char*, const char*, sd_bus_message* r, void* u, sd_bus_error*) {
    return sd_bus_message_append(r, "s", self(u).identity().c_str());
}
int getDesktopEntry(sd_bus*, const char*, const char*, const char*, sd_bus_message* r, void* u, sd_bus_error*) {
    return sd_bus_message_append(r, "s", self(u).desktopEntry().c_str());
}
// Track 0 means no track and wins over the playing flag: track 0 with playing set reads "Stopped",
// track 3 without it reads "Paused".
int getStatus(sd_bus*, const char*, const char*, const char*, sd_bus_message* r, void* u, sd_bus_error*) {
    const MediaState& s = self(u).state();
    return sd_bus_message_append(r, "s", s.track == 0 ? "Stopped" : s.playing ? "Playing" : "Paused");
}
int getLoop(sd_bus*, const char*, const char*, const char*, sd_bus_message* r, void* u, sd_bus_error*) {
    return sd_bus_message_append(r, "s", self(u).state().loopStatus.c_str());
}
int getShuffle(sd_bus*, const char*, const char*, const char*, sd_bus_message* r, void* u, sd_bus_error*) {
    return sd_bus_message_append(r, "b", self(u).state().shuffle ? 1 : 0);
}
int getVolume(sd_bus*, const char*, const char*, const char*, sd_bus_message* r, void* u, sd_bus_error*) {
    return sd_bus_message_append(r, "d", self(u).state().volume);
}
// The cast matters because "x" takes exactly 64 bits from the variadic arguments.
int getPosition(sd_bus*, const char*, const char*, const char*, sd_bus_message* r, void* u, sd_bus_error*) {
    return sd_bus_message_append(r, "x", static_cast<int64_t>(self(u).state().positionUs));
}
// Builds the dictionary entry by entry and gives up at the first failed append. Without a track it
// is still opened and closed, so readers get a valid empty dictionary.
int getMetadata(sd_bus*, const char*, const char*, const char*, sd_bus_message* r, void* u, sd_bus_error*) {
    const MediaState& s = self(u).state();
    int e = sd_bus_message_open_container(r, 'a', "{sv}");
    if (e < 0) return e;
    if (s.track > 0) {
        // The id is sent as an object path ("o"), so it may hold only path characters; track 3
        // gives "/org/mpris/MediaPlayer2/track/3".
        const std::string id = std::string(kPath) + "/track/" + std::to_string(s.track);
        if ((e = sd_bus_message_append(r, "{sv}", "mpris:trackid", "o", id.c_str())) < 0) return e;
        // A length of zero or less is left out rather than announced as a real duration.
        if (s.lengthUs > 0 &&
            (e = sd_bus_message_append(r, "{sv}", "mpris:length", "x", static_cast<int64_t>(s.lengthUs))) < 0)
            return e;
        if ((e = sd_bus_message_append(r, "{sv}", "xesam:title", "s", s.title.c_str())) < 0) return e;
        // The artists are a list of run-time length, so this entry is opened by hand: dictionary
        // entry, then variant, then array of strings. No artists gives an empty array.
        if ((e = sd_bus_message_open_container(r, 'e', "sv")) < 0 ||
            (e = sd_bus_message_append(r, "s", "xesam:artist")) < 0 ||
            (e = sd_bus_message_open_container(r, 'v', "as")) < 0 ||
            (e = sd_bus_message_open_container(r, 'a', "s")) < 0)
            return e;
        for (const std::string& a : s.artist)
            if ((e = sd_bus_message_append(r, "s", a.c_str())) < 0) return e;
        // Closes the array, the variant and the entry, innermost first. The outer dictionary stays
        // open for the entries that follow.
        if ((e = sd_bus_message_close_container(r)) < 0 || (e = sd_bus_message_close_container(r)) < 0 ||
            (e = sd_bus_message_close_container(r)) < 0)
            return e;
        if ((e = sd_bus_message_append(r, "{sv}", "xesam:album", "s", s.album.c_str())) < 0) return e;
        if ((e = sd_bus_message_append(r, "{sv}", "xesam:trackNumber", "i", s.track)) < 0) return e;
        if (!s.artUrl.empty() && (e = sd_bus_message_append(r, "{sv}", "mpris:artUrl", "s", s.artUrl.c_str())) < 0)
            return e;
    }
    return sd_bus_message_close_container(r);
}

// Passes the requested text on as received; status points into the message, so it is valid only
// while the message lives. The stored state is not touched here: readers see a new value once
// publish() brings it.
int setLoop(sd_bus*, const char*, const char*, const char*, sd_bus_message* v, void* u, sd_bus_error*) {
    const char* status = nullptr;
    int e = sd_bus_message_read(v, "s", &status);
    if (e < 0) return e;
    if (self(u).calls().setLoopStatus) self(u).calls().setLoopStatus(status);
    return 1;
}
// sd-bus writes a "b" as an int, so reading it straight into a bool would overrun the variable.
int setShuffle(sd_bus*, const char*, const char*, const char*, sd_bus_message* v, void* u, sd_bus_error*) {
    int on = 0;
    int e = sd_bus_message_read(v, "b", &on);
    if (e < 0) return e;
    if (self(u).calls().setShuffle) self(u).calls().setShuffle(on != 0);
    return 1;
}
int setVolume(sd_bus*, const char*, const char*, const char*, sd_bus_message* v, void* u, sd_bus_error*) {
    double d = 0;
    int e = sd_bus_message_read(v, "d", &d);
    if (e < 0) return e;
    if (self(u).calls().setVolume && d == d) self(u).calls().setVolume(d);  // NaN is ignored
    return 1;
}
// Rate is listed as writable, so it needs a setter. The write is reported as done, while getOne
// keeps answering 1.0.
int setIgnored(sd_bus*, const char*, const char*, const char*, sd_bus_message*, void*, sd_bus_error*) { return 1; }

// Each signature has to match what its getter appends. The const flag tells clients they may keep
// the value, which is why open() fills in identity and desktop entry before it registers this
// table.
const sd_bus_vtable kRootTable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("Raise", "", "", onIgnored, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Quit", "", "", onIgnored, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_PROPERTY("CanQuit", "b", getFalse, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("CanRaise", "b", getFalse, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("HasTrackList", "b", getFalse, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("Identity", "s", getIdentity, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("DesktopEntry", "s", getDesktopEntry, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("SupportedUriSchemes", "as", getNoList, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("SupportedMimeTypes", "as", getNoList, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_VTABLE_END,
};

// The properties flagged as emitting changes are the ones publish() may name; sd-bus refuses to
// announce a property without such a flag, so keep this table and publish() in step.
const sd_bus_vtable kPlayerTable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("Next", "", "", onNext, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Previous", "", "", onPrevious, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Pause", "", "", onPause, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("PlayPause", "", "", onPlayPause, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Stop", "", "", onStop, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Play", "", "", onPlay, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Seek", "x", "", onIgnored, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("SetPosition", "ox", "", onIgnored, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("OpenUri", "s", "", onIgnored, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_PROPERTY("PlaybackStatus", "s", getStatus, 0, SD_BUS_VTABLE_PROPERTY_EMITS_CHANGE),
    SD_BUS_WRITABLE_PROPERTY("LoopStatus", "s", getLoop, setLoop, 0, SD_BUS_VTABLE_PROPERTY_EMITS_CHANGE |
                             SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_WRITABLE_PROPERTY("Rate", "d", getOne, setIgnored, 0, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_WRITABLE_PROPERTY("Shuffle", "b", getShuffle, setShuffle, 0, SD_BUS_VTABLE_PROPERTY_EMITS_CHANGE |
                             SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_PROPERTY("Metadata", "a{sv}", getMetadata, 0, SD_BUS_VTABLE_PROPERTY_EMITS_CHANGE),
    SD_BUS_WRITABLE_PROPERTY("Volume", "d", getVolume, setVolume, 0, SD_BUS_VTABLE_PROPERTY_EMITS_CHANGE |
                             SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_PROPERTY("Position", "x", getPosition, 0, 0),  // read when asked, never announced
    SD_BUS_PROPERTY("MinimumRate", "d", getOne, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("MaximumRate", "d", getOne, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("CanGoNext", "b", getTrue, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("CanGoPrevious", "b", getTrue, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("CanPlay", "b", getTrue, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("CanPause", "b", getTrue, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("CanSeek", "b", getFalse, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("CanControl", "b", getTrue, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_VTABLE_END,
};

}  // namespace

// Returns null when any step fails; the half-built session is then destroyed on return, which
// releases whatever was already registered.
std::unique_ptr<MprisSession> MprisSession::open(const std::string& name, const std::string& identity,
                                                 const std::string& desktopEntry, MediaCalls calls) {
    std::unique_ptr<MprisSession> s(new MprisSession());
    s->identity_ = identity;
    s->desktopEntry_ = desktopEntry;
    s->calls_ = std::move(calls);
    int e = sd_bus_open_user(&s->bus_);
    if (e < 0) {
        // Leaves the destructor nothing to close.
        s->bus_ = nullptr;
        std::fprintf(stderr, "lullora: no session bus (%s); the desktop's media controls are off\n", strerror(-e));
        return nullptr;
    }
    // Both objects are registered before the name is claimed, so whoever sees the name appear
    // finds them in place. sd-bus keeps the raw session pointer, so the session must stay at this
    // address while the slots live.
    e = sd_bus_add_object_vtable(s->bus_, &s->rootSlot_, kPath, kRoot, kRootTable, s.get());
    if (e >= 0) e = sd_bus_add_object_vtable(s->bus_, &s->playerSlot_, kPath, kPlayer, kPlayerTable, s.get());
    if (e >= 0) {
        // A second copy of the app takes an instance name, as the media-player convention asks.
        s->busName_ = std::string(kRoot) + "." + name;
        e = sd_bus_request_name(s->bus_, s->busName_.c_str(), 0);
        if (e < 0) {
            // With the name "demo" and process id 4242, the second try asks for
            // "org.mpris.MediaPlayer2.demo.instance4242".
            s->busName_ += ".instance" + std::to_string(::getpid());
            e = sd_bus_request_name(s->bus_, s->busName_.c_str(), 0);
        }
    }
    // Reached with an error from either registration or from the second name request, since each
    // step is skipped once e is negative.
    if (e < 0) {
        std::fprintf(stderr, "lullora: the session bus refused the media controls (%s); they are off\n",
                     strerror(-e));
        return nullptr;
    }
    s->wake_ = std::make_unique<ReadableWake>(sd_bus_get_fd(s->bus_));
    return s;
}

// The wake goes first because it was made from the descriptor that closing the bus gives up. The
// slots follow while the connection still exists, and the flush sends queued replies before it
// closes.
MprisSession::~MprisSession() {
    wake_.reset();
    sd_bus_slot_unref(playerSlot_);
    sd_bus_slot_unref(rootSlot_);
    if (bus_) sd_bus_flush_close_unref(bus_);
}

void MprisSession::publish(const MediaState& shown) {
    MediaState next = shown;
    if (next.pending) {
        // A track still loading keeps the metadata shown before: the new one goes out once, known.
        next.track = state_.track;
        next.title = state_.title;
        next.artist = state_.artist;
        next.album = state_.album;
        next.artUrl = state_.artUrl;
        next.lengthUs = state_.lengthUs;
        // Cleared so that the flag is not stored and cannot by itself make a later state look
        // different. Playing, loop, shuffle, volume and position still come from the new state.
        next.pending = false;
    }
    // The first state is taken even if it equals the initial one, so that published_ gets set.
    if (published_ && next == state_) return;
    const MediaState before = state_;
    // Has to come before the signal: sd-bus calls the getters to fill in the announced values, and
    // they read state_. The copy above keeps the old values for the comparison.
    state_ = next;
    if (!published_) {
        published_ = true;
        return;  // nobody has read the properties yet
    }
    std::vector<const char*> changed;
    // Mirrors getStatus: going from track 3 to 4 while playing changes nothing here, going from 3
    // to 0 does.
    if (before.playing != next.playing || (before.track == 0) != (next.track == 0)) changed.push_back("PlaybackStatus");
    if (before.loopStatus != next.loopStatus) changed.push_back("LoopStatus");
    if (before.shuffle != next.shuffle) changed.push_back("Shuffle");
    if (before.volume != next.volume) changed.push_back("Volume");
    // Covers the fields getMetadata reads; one added there needs a comparison here, or its change
    // goes unannounced.
    if (before.track != next.track || before.title != next.title || before.lengthUs != next.lengthUs ||
        before.artist != next.artist || before.album != next.album || before.artUrl != next.artUrl)
        changed.push_back("Metadata");
    if (changed.empty()) return;  // only the position moved: it is read, not announced
    // sd-bus takes the names as a list ended by a null pointer.
    changed.push_back(nullptr);
    sd_bus_emit_properties_changed_strv(bus_, kPath, kPlayer, const_cast<char**>(changed.data()));
}

void MprisSession::process() {
    if (!bus_) return;
    // Every waiting call, without blocking; each runs here, on the main loop.
    int i = 0;
    while (i < 64 && sd_bus_process(bus_, nullptr) > 0) ++i;
    // The cap lets other main-loop work have its turn. With 70 messages waiting, 64 run now and
    // the empty task keeps the loop from sleeping on the other 6. A shorter run means the queue is
    // empty or processing failed, and the wake is armed again.
    if (i == 64) mainQueue().post([] {});  // more waits: the loop comes back for it
    else if (wake_) wake_->rearm();
}

}  // namespace platform::desktop
