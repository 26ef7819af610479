#pragma once
// The snowfall: makes flakes at random on the snow layer, hands a press on a low flake
// to the ground control beneath it (press-through), removes flakes when they are done,
// and clears and restarts the snow for the snow-star switch.
#include <memory>
#include <string>

#include "quorvel/container/content/snow.h"
#include "scene/clip.h"

namespace quorvel::container::content {

class snowMotion : public scene::Element {
public:
    snowMotion();
    ~snowMotion() override;

    void FsnowMotion(std::shared_ptr<scene::Clip> content);
    // Makes one flake on top of the snow layer ("start": anywhere in the start area).
    void FsnowMake(const std::string& state = "");
    // Removes every flake at once and stops making new ones.
    void FsnowAllStop();
    // Makes flakes again (they enter from the top).
    void FsnowPlay();
    bool snowing() const;

    int snowMakeRate = 19;
    int startSnowNum = 0;
    // Press-through action of the flake press in progress: "", "prev", "next" or "home".
    std::string snowTouchStatus;
    int snowStartY = 0;
    std::shared_ptr<scene::Clip> content;

private:
    void FsnowEnter();
    void FtouchEvent(snow& flake);
    void FtouchEvent_up(snow& flake);
    void FremoveSnow(snow& flake);
    void FstageUp();
    // Runs the press-through action waiting for the end of the last flake press, once.
    void runPending();
    void detach(snow& flake);
    scene::Element* layer() const;
    // The band new flakes enter across, in the layer's units, and how many bands of the
    // usual width it spans (1 unless the screen shows more at the sides).
    struct Band { double left, width; int times; };
    Band fallBand() const;

    std::weak_ptr<snow> pressed_;
    std::weak_ptr<scene::Element> stageRoot_;  // where every release arrives  // the flake whose press-through action waits for the release
};

}  // namespace quorvel::container::content
