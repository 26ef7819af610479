#pragma once
// The tree control: dragging the top of a tree on the ground up or down sets the music
// volume; the volume follows the finger and is stored when the drag ends.
#include <memory>

#include "scene/clip.h"

namespace quorvel::container::content {

class treeVol : public scene::Element {
public:
    ~treeVol() override;
    void FtreeVol(std::shared_ptr<scene::Clip> content);
    void FtreeDown();
    void FtreeMove();
    void FsetVol();
    void FtreeUp();

    double musicVol = 0;    // computed by the last move of a drag
    double treeVolDis = 30;  // the drag range of the tree top
    std::shared_ptr<scene::Clip> content;

private:
    std::weak_ptr<scene::Element> stageRoot_;  // where the drag's handlers are
    scene::Element* tree(const char* name) const;
    bool dragging_ = false;
    bool moved_ = false;
};

}  // namespace quorvel::container::content
