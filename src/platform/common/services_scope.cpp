/*
 * Publishes one backend's services through the platform's global setters on construction, then
 * runs leftover queued work and clears each setter on destruction.
 */
#include "platform/common/services_scope.h"

#include "platform/main_queue.h"

namespace platform {

ServicesScope::ServicesScope(const Services& s) {
    setApp(s.app);
    setRandom(s.random);
    setDefaultTimers(s.timers);
    setSceneLoader(s.loader);
    setSoundSystem(s.sound);
    setUrlOpener(s.urls);
    setPackage(s.package);
    setStores(s.stores);
    setHttp(s.http);
    setXmlReader(s.xml);
    // The adapter keeps a reference, so the sound system must outlive this scope; without one, the
    // sink is set to null.
    if (s.sound) sceneSounds_ = std::make_unique<SceneSoundsTo>(*s.sound);
    scene::setSceneSoundSink(sceneSounds_.get());
}

ServicesScope::~ServicesScope() {
    // Work still queued belongs to this run only.
    mainQueue().drain();
    setApp(nullptr);
    setRandom(nullptr);
    setDefaultTimers(nullptr);
    setSceneLoader(nullptr);
    setSoundSystem(nullptr);
    setUrlOpener(nullptr);
    setPackage(nullptr);
    setStores(nullptr);
    setHttp(nullptr);
    setXmlReader(nullptr);
    scene::setSceneSoundSink(nullptr);
}

}  // namespace platform
