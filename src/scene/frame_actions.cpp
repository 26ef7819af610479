#include "scene/frame_actions.h"

namespace scene {

void FrameActions::add(const std::string& className, int frame, FrameAction a) {
    actions_[{className, frame}] = std::move(a);
}

const FrameAction* FrameActions::find(const std::string& className, int frame) const {
    auto it = actions_.find({className, frame});
    return it == actions_.end() ? nullptr : &it->second;
}

bool FrameActions::hasClass(const std::string& className) const {
    auto it = actions_.lower_bound({className, 0});
    return it != actions_.end() && it->first.first == className;
}

FrameActions& frameActions() {
    static FrameActions registry;
    return registry;
}

namespace {
SceneSoundSink* g_sink = nullptr;
}
void setSceneSoundSink(SceneSoundSink* sink) { g_sink = sink; }
SceneSoundSink* sceneSoundSink() { return g_sink; }

}  // namespace scene
