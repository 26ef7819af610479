#pragma once
// Behaviour code bound to clip class names: an action per (class, frame).
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>

namespace scene {

class Clip;

using FrameAction = std::function<void(Clip&)>;

class FrameActions {
public:
    using ByFrame = std::map<int, FrameAction>;
    void add(const std::string& className, int frame, FrameAction a);
    const FrameAction* find(const std::string& className, int frame) const;
    bool hasClass(const std::string& className) const;
    // One class's actions (nullptr: none), valid while version() stays the same.
    const ByFrame* actionsOf(const std::string& className) const;
    std::uint64_t version() const { return version_; }
    void clear() {
        actions_.clear();
        ++version_;
    }

private:
    std::unordered_map<std::string, ByFrame> actions_;
    std::uint64_t version_ = 1;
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
