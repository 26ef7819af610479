#pragma once
// The packed scene with the clip behaviours registered, a seeded random source and a stage.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "asset/loader.h"
#include "clips/behaviours.h"
#include "platform/random.h"
#include "scene/clip.h"
#include "scene/library.h"
#include "scene/stage.h"

namespace cliptest {

inline const asset::Asset& sceneAsset() {
    static const asset::LoadResult r = asset::load(LULLORA_SCENE_FILE);
    if (!r.ok()) ADD_FAILURE() << r.error;
    return *r.asset;
}

class SceneClips : public ::testing::Test {
protected:
    void SetUp() override {
        clips::registerClipBehaviours();
        platform::setRandom(&rng_);
    }
    void TearDown() override { platform::setRandom(nullptr); }

    // A fresh instance of a symbol, placed on the stage (or under `parent`).
    std::shared_ptr<scene::Clip> make(const std::string& symbol, scene::Element* parent = nullptr) {
        auto e = sceneAsset().library()->instantiate(symbol);
        auto c = std::dynamic_pointer_cast<scene::Clip>(e);
        EXPECT_TRUE(c) << symbol;
        if (c) (parent ? *parent : stage_.root()).addChild(c);
        return c;
    }
    // An empty layer on the stage carrying the given number properties.
    scene::Element* layer(std::initializer_list<std::pair<const char*, double>> props) {
        auto l = scene::Element::create();
        for (auto& [k, v] : props) l->setProp(k, v);
        return stage_.root().addChild(l);
    }
    void ticks(int n) {
        for (int i = 0; i < n; ++i) stage_.tick();
    }

    platform::Random rng_{20241223};
    scene::Stage stage_;
};

inline scene::Clip* clipAt(scene::Element& from, const std::string& path) {
    scene::Element* e = from.find(path);
    return e ? e->asClip() : nullptr;
}

// Counts one app event on an element.
struct EventCount {
    int n = 0;
    void listen(scene::Element& e, const std::string& type) {
        e.addListener(type, scene::ListenerKey::of(this, 1), [this](scene::Event&) { ++n; });
    }
};

}  // namespace cliptest
