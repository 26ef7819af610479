// libFuzzer target for the scene asset loader. The first byte picks the mode:
//   even: the input is a whole asset file (header, checksum and all);
//   odd:  the rest is a payload that gets a valid header and checksum, so the
//         section and record readers are reached rather than the checksum.
// A loaded asset is instantiated, run for a few frames and drawn by the compositor
// (damage and full frames), where out-of-range values would reach the pixel arithmetic.
// Then a pointer crosses the stage while every leave takes out what the pointer comes to
// (as the app's flakes do), so events to elements taken out meanwhile are exercised.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "asset/format.h"
#include "asset/loader.h"
#include "render/compositor.h"
#include "scene/clip.h"
#include "scene/events.h"
#include "scene/stage.h"

namespace {

void listenForLeaves(scene::Element& e, scene::Stage& stage) {
    e.addListener(scene::ev::leave, scene::ListenerKey::of(&stage, 1ul), [&stage](scene::Event&) {
        if (scene::Element* next = stage.hitTarget(stage.pointer())) next->removeFromParent();
    });
    for (auto& c : e.children()) listenForLeaves(*c, stage);
}

void pointerAcross(const std::shared_ptr<scene::Clip>& root) {
    scene::Stage stage;
    stage.root().addChild(root);
    listenForLeaves(*root, stage);
    for (int i = 0; i < 24; ++i) {
        const scene::Point p{(i * 97) % 480 * 1.0, (i * 211) % 853 * 1.0};
        if (i % 3 == 0) stage.pointerDown(p);
        else if (i % 3 == 1) stage.pointerMove(p);
        else stage.pointerUp(p);
    }
    root->removeFromParent();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::vector<std::uint8_t> bytes;
    if (data[0] & 1) {
        const std::size_t n = size - 1;
        bytes.assign(asset::format::kMagic, asset::format::kMagic + 8);
        auto u32 = [&](std::uint32_t v) {
            for (int i = 0; i < 4; ++i) bytes.push_back(std::uint8_t(v >> (8 * i)));
        };
        u32(asset::format::kVersion);
        u32(static_cast<std::uint32_t>(n));
        u32(asset::format::crc32(data + 1, n));
        bytes.insert(bytes.end(), data + 1, data + size);
    } else {
        bytes.assign(data + 1, data + size);
    }
    asset::LoadResult r = asset::loadFromMemory(bytes);
    if (!r.ok()) return 0;
    std::size_t placements = 0;
    for (auto& name : r.asset->library()->names()) placements += r.asset->library()->find(name)->placements.size();
    if (placements > 2000) return 0;  // instantiation cost, not loader behaviour
    auto root = r.asset->createRoot();
    if (!root) return 0;
    static render::Compositor compositor;
    compositor.setTarget(144, 256);
    compositor.renderFull(*root);
    for (std::uint64_t t = 1; t <= 3; ++t) {
        root->advance(t);
        compositor.render(*root);
    }
    pointerAcross(root);
    return 0;
}
