#pragma once
// How the 480 x 853.33 stage sits on a target of W x H pixels: scaled uniformly to fit,
// centred; a taller target shows more above and below, a wider one more at the sides.
#include "render/image.h"
#include "scene/geometry.h"

namespace render {

struct StageView {
    static constexpr double kStageWidth = 480;
    static constexpr double kStageHeight = 853.33;
    // The art reaches this far at the sides (tablets show -80 to 560, a 21:9 landscape
    // screen about -770 to 1250); on anything wider nothing is drawn beyond it.
    static constexpr double kArtLeft = -800;
    static constexpr double kArtRight = 1280;

    int width = 0, height = 0;  // target pixels
    double scale = 1;           // pixels per stage unit
    double offsetX = 0, offsetY = 0;  // pixel position of the stage origin

    static StageView fit(int width, int height);
    // Stage units -> target pixels.
    scene::Matrix matrix() const { return {scale, 0, 0, scale, offsetX, offsetY}; }
    // The part of the stage plane the target shows, in stage units.
    scene::Rect visibleStage() const;
    PixelRect target() const { return {0, 0, width, height}; }
    // The target pixels the art may cover: the whole target unless it is wider than the art.
    PixelRect artFrame() const;
};

}  // namespace render
