#pragma once
// A small scene with the elements the music player and the notice strip use, built in
// code so their behaviour can be tested apart from the art.
#include <memory>
#include <string>
#include <vector>

#include "platform/scene_loader.h"
#include "scene/library.h"

namespace fixture {

// A child placed over frames [first, last], at (x, y) from its first frame.
scene::Placement at(int id, const std::string& name, const std::string& symbol, int first, int last, double x = 0,
                    double y = 0);

// The notice kinds the strip has frames for.
const std::vector<std::string>& noticeKinds();
// The text a notice field holds as authored for a kind and language.
std::string noticeText(const std::string& kind, const std::string& lang);

std::shared_ptr<scene::Library> playerScene();

// Answers loads with playerScene() on the main loop.
struct Loader : platform::SceneLoader {
    void load(const std::string& address, std::function<void(platform::LoadedScene)> done) override;
    std::vector<std::string> addresses;
};

}  // namespace fixture
