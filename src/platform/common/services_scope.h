#pragma once
// Installs a backend's implementations as the ones the app finds, for as long as the
// scope lives; removes them again (after running what is still queued) when it ends.
#include "platform/app_control.h"
#include "platform/network.h"
#include "platform/random.h"
#include "platform/scene_loader.h"
#include "platform/sound.h"
#include "platform/store.h"
#include "platform/timer.h"
#include "scene/frame_actions.h"

namespace platform {

// Timeline sounds of the scene go to a sound system.
struct SceneSoundsTo : scene::SceneSoundSink {
    explicit SceneSoundsTo(SoundSystem& s) : sound(s) {}
    void playSceneSound(const std::string& id) override { sound.playSceneSound(id); }
    SoundSystem& sound;
};

struct Services {
    AppControl* app = nullptr;
    Random* random = nullptr;
    TimerService* timers = nullptr;
    SceneLoader* loader = nullptr;
    SoundSystem* sound = nullptr;
    UrlOpener* urls = nullptr;
    Package* package = nullptr;
    StoreProvider* stores = nullptr;  // nullptr: memory-only stores
    Http* http = nullptr;             // nullptr: no requests
    XmlReader* xml = nullptr;
};

class ServicesScope {
public:
    explicit ServicesScope(const Services& s);
    ~ServicesScope();
    ServicesScope(const ServicesScope&) = delete;
    ServicesScope& operator=(const ServicesScope&) = delete;

private:
    std::unique_ptr<SceneSoundsTo> sceneSounds_;
};

}  // namespace platform
