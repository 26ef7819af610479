/*
 * Keeps callbacks by class name and frame number in one process-wide table, and holds the current
 * sound sink. Lookups go through actionsOf, so an unknown class and one without actions both give
 * nullptr. Each add raises the version, telling holders of a ByFrame pointer to look it up again.
 */
#include "scene/frame_actions.h"

namespace scene {

void FrameActions::add(const std::string& className, int frame, FrameAction a) {
    actions_[className][frame] = std::move(a);
    ++version_;
}

const FrameActions::ByFrame* FrameActions::actionsOf(const std::string& className) const {
    auto it = actions_.find(className);
    return it == actions_.end() || it->second.empty() ? nullptr : &it->second;
}

const FrameAction* FrameActions::find(const std::string& className, int frame) const {
    const ByFrame* f = actionsOf(className);
    if (!f) return nullptr;
    auto it = f->find(frame);
    return it == f->end() ? nullptr : &it->second;
}

bool FrameActions::hasClass(const std::string& className) const { return actionsOf(className) != nullptr; }

FrameActions& frameActions() {
    static FrameActions registry;
    return registry;
}

namespace {
// Not owned here: it must outlive its use or be reset to nullptr.
SceneSoundSink* g_sink = nullptr;
}
void setSceneSoundSink(SceneSoundSink* sink) { g_sink = sink; }
SceneSoundSink* sceneSoundSink() { return g_sink; }

}  // namespace scene
