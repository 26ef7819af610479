#pragma once
// Definitions the asset loader produces and the runtime instantiates: symbols with
// timelines, placements of children over spans of frames, keyframes and text styles.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "scene/art.h"
#include "scene/element.h"

namespace scene {

enum class SymbolKind { Clip, Graphic, Text };

// A keyframe of a placement. From this frame on the child takes these values; with
// `tween` the values move linearly (eased by `ease`, -1 in .. 1 out) to the next keyframe.
struct Keyframe {
    int frame = 1;
    Transform t;
    bool tween = false;
    double ease = 0;
};

// A child placed on a timeline from frame `first` to `last` (inclusive).
struct Placement {
    int id = 0;              // unique within its symbol; identity across jumps
    std::string name;        // instance name, may be empty
    std::string symbol;      // symbol to instantiate
    int depth = 0;           // stacking among timeline children
    int first = 1, last = 1;
    std::vector<Keyframe> keys;  // sorted by frame; keys[0].frame == first
    std::optional<std::string> text;  // overrides the text symbol's authored text
    std::string maskedBy;    // instance name of a sibling whose bounds clip this child
    bool mouseEnabled = true;
};

// What changes on arrival at each frame from the frame before it in play order (frame 1
// follows the last), so a playing clip touches only the children that move.
struct FrameSteps {
    std::vector<char> spans;  // [frame - 1]: some placement enters or leaves its span
    // [(frame - 1) * placements + i]: placement i takes other values (or is masked: its
    // mask is looked up again)
    std::vector<char> moved;
};

enum class Align { Left, Center, Right };

struct TextStyle {
    std::string font = "sans";  // "sans", or "cjk" for Korean, Chinese and Japanese
    double size = 16;
    std::uint32_t color = 0xffffffff;  // 0xAARRGGBB
    Align align = Align::Left;
    bool bold = false;
    Rect box{0, 0, 100, 20};  // local layout box
    bool multiline = false;
    double leading = 1.25;    // line height / size
};

struct SymbolDef {
    std::string name;
    SymbolKind kind = SymbolKind::Clip;
    std::string className;   // binds frame actions; may be empty
    bool exported = false;   // may be instantiated by name by the app
    int frames = 1;
    std::map<std::string, int> labels;               // label -> frame
    std::map<int, std::vector<std::string>> sounds;  // frame -> sound ids started there
    std::vector<Placement> placements;
    ArtPtr art;              // drawn beneath the children
    TextStyle style;         // Text symbols
    std::string text;        // authored text (Text symbols)
    bool autoplay = true;    // clips play from frame 1 when created
    std::shared_ptr<const FrameSteps> steps;  // made by Library::add from the above
};

using SymbolPtr = std::shared_ptr<const SymbolDef>;

}  // namespace scene
