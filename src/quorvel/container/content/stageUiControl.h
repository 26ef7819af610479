#pragma once
// The UI language of the texts (language frames, Arabic conversion) and the layout pass.
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "scene/clip.h"
#include "scene/text_field.h"

namespace quorvel::container::content {

class stageUiControl : public scene::Element {
public:
    // Records the ground's vertical position and the load positions for the layout pass.
    explicit stageUiControl(std::shared_ptr<scene::Clip> content);
    // The language pass, then the layout pass.
    void FstageUiControl();
    // Letters at frame 1; help pages at the UI language; Arabic help texts converted once.
    void FsetUILanguage();
    // Places the scene elements for the platform class, the aspect class and the banner
    // state. Positions come from the load positions, so a re-run with the same inputs
    // gives the same result.
    void FsetDeviceForLayout();
    // Replaces a text field's whole text by its display form (for Arabic).
    static void FchangeArabTxt(scene::TextField* field);

    // The y an element had when the controller was made (for the help-page tips: when the
    // first layout pass ran, after the language pass chose their frames).
    double loadY(const std::string& path);
    double loadX(const std::string& path);

    std::shared_ptr<scene::Clip> content;
    double ground_ori_y = 0;
    double bannerRemoveTopPositionUp = 0;    // the banner offset in force
    double bannerRemoveTopPositionUp_ = 64;  // the offset while no banner shows
    double ori_ground_downDis_9_18 = 0;
    double ori_ground_downDis_9_19 = 20;
    double ori_ground_downDis_9_19_5_iPhone = 10;
    double ori_ground_downDis_9_19_5 = 30;
    double ori_ground_downDis_9_20 = 25;
    double ori_ground_downDis_9_21 = 30;
    double sunset_set_mc_Y_Dis = 1429;
    // The height new snowflakes start at, as the last phone layout pass set it (whole
    // units, cut toward zero); handed to the snowfall.
    int snowStartY = 0;

    // The landscape layout (a desktop screen of 4:3 or wider): the part of the stage plane
    // the screen shows across, and how much larger its pieces are drawn.
    struct Landscape {
        double left = 0, width = 480;
    };
    static Landscape landscapeGeometry();
    static constexpr double kLandscapeScale = 1.7;      // the title panel, the player buttons
    static constexpr double kLandscapeRowScale = 1.4;   // the play-list rows
    static constexpr double kLandscapeTimeScale = 1.15;  // the running time, in the title panel
    static constexpr double kLandscapeTopScale = 1.3;   // the top row
    static constexpr double kLandscapeBadgeScale = 1.25;  // the timer's minutes
    static constexpr double kLandscapePropScale = 1.5;  // tree, letter box, fire
    static constexpr double kLandscapePrintScale = 1.2;  // the footprints
    static constexpr double kLandscapeRewardScale = 1.45;  // the reward popup
    static constexpr double kLandscapeRewardDown = 80;     // and how far it stands lower
    static constexpr double kLandscapeLetterScale = 1.32;  // the letters
    static constexpr double kLandscapeMargin = 16;      // the top row's gap from the edges
    static constexpr double kLandscapeMoonFromRight = 300;  // from 16:9 wide up
    static constexpr double kNarrowMoonFromRight = 150;     // at 4:3

    // A desktop's window took another shape (full screen toggled, resized): the pass runs
    // again when the landscape layout is or was in force.
    void FscreenChanged(int width, int height);

private:
    void landscapeLayout();
    void landscapeDemos();
    void landscapeBookletTexts();
    // Each bubble and panel of the help pages (a piece with a text in or on it) moved across
    // to stand kTipInside within the screen's edges, its texts with it; their x before.
    void landscapeTipsInside();
    std::vector<std::pair<std::weak_ptr<scene::Element>, double>> tipsIn_;
    static constexpr double kTipInside = 6;
    // Puts back what the landscape layout moved or scaled (after it ran, for another shape).
    void undoLandscape();
    struct Placed {
        double x, y, sx, sy;
    };
    std::map<std::string, Placed> landscapeLoad_;  // what the landscape layout touches, as loaded
    bool landscapeApplied_ = false;
    // The help pages' texts and the bubbles and panels behind them, as loaded.
    struct PagePart {
        std::weak_ptr<scene::Element> e;
        Placed was;
        bool grown = false;
    };
    std::vector<PagePart> bookletParts_;
    // The side pines with their x as loaded.
    std::vector<std::pair<std::weak_ptr<scene::Element>, double>> pines_;
    static constexpr double kHillWidth = 300, kPineGap = 4;
    void scaleAt(const std::string& path, double s);
    // Centre column heights (stage units) and the art's own offsets.
    static constexpr double kLandscapeTitleY = 538, kLandscapeRowsY = 629, kLandscapeButtonsY = 720;
    static constexpr double kLandscapeSnowY = 776;
    static constexpr double kTitlePanelY = 130, kRoopIconY = 338;
    static constexpr double kTreeBaseBelow = 166.8, kTreeBaseGap = 12, kPrintsHalfWidth = 95;
    static constexpr double kWideWidth = 1517, kCentreHalfWidth = 300;
    static constexpr double kLandscapeVolumeY = -260;
    static constexpr double kPinesAside = 190;
    // The booklet stands this much higher; its page dots' centre (550 in the page set) at
    // kLandscapeNavY, clear of its pages and of the title panel.
    static constexpr double kBookletUp = 70, kNavDotsY = 550, kLandscapeNavY = 462;
    // The least font size of a help page's text on the stage (cap height 12.2 px at 1366 x 768).
    static constexpr double kLandscapeHelpFont = 18.5;
    // A panel that would meet another piece slides across in these steps.
    static constexpr double kSlideStep = 4;
    // Page 3's ice tip: the tip of its arrow this far above the screen's foot, and the river
    // picture this far beside its bubble.
    static constexpr double kIceTipAbove = kTipInside, kIceGap = 10;
    // A top-row button's face centre from its corner, and the close button's face in it.
    static constexpr double kButtonHalf = 22, kCloseFaceX = 36, kCloseFaceY = 118;
    double moonRestX_ = 350;
    void iPadLayout(double B);
    // The tablet's booklet panels, as loaded, and how far short of the moon's press cells
    // one is drawn.
    void panelsClearOfTheMoon();
    std::vector<std::pair<std::weak_ptr<scene::Element>, Placed>> tabletPanels_;
    static constexpr double kPanelGap = 2;
    bool phoneLayout(double B);
    void topRow(bool iPad);
    void placeTips(double tipB, bool topTips = true);
    void setSnowStartY(int y);
    void flakesFromAboveTheScreen();
    double x(const std::string& path) const;
    double y(const std::string& path) const;
    void setY(const std::string& path, double v);
    void setX(const std::string& path, double v);
    scene::Point loadPlace(const std::string& path);
    std::map<std::string, scene::Point> load_;
};

}  // namespace quorvel::container::content
