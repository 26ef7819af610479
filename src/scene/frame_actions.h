#pragma once
// Behaviour code bound to clip class names: an action per (class, frame).
#include <functional>
#include <map>
#include <string>
#include <utility>

namespace scene {

class Clip;

using FrameAction = std::function<void(Clip&)>;

class FrameActions {
public:
    void add(const std::string& className, int frame, FrameAction a);
    const FrameAction* find(const std::string& className, int frame) const;
    bool hasClass(const std::string& className) const;
    void clear() { actions_.clear(); }

private:
    std::map<std::pair<std::string, int>, FrameAction> actions_;
};

// The process-wide registry the clips consult.
FrameActions& frameActions();

// Where timeline sounds go: set by the platform's sound backend.
class SceneSoundSink {
public:
    virtual ~SceneSoundSink() = default;
    virtual void playSceneSound(const std::string& soundId) = 0;
};
void setSceneSoundSink(SceneSoundSink* sink);
SceneSoundSink* sceneSoundSink();

}  // namespace scene
