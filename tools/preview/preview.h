#pragma once
// Puts one element of the scene asset into a chosen state and draws it, for looking at the
// art before (and after) the behaviours that drive it exist.
//
//   preview --package build/package --element touch_notice_mc --frame 40
//           --path notice_mc=fire_on --lang ar --out fire_on_ar.png
//
// Steps run in the order given (frames or labels of descendants, show, hide); then every
// language clip below the element goes to the language's label, the clips run the given
// ticks, texts are set, and Arabic fields are converted for display as the app does.
#include <memory>
#include <string>
#include <vector>

#include "asset/loader.h"
#include "scene/stage.h"

namespace preview {

struct Step {
    enum Kind { Goto, Show, Hide } kind = Goto;
    std::string path;   // relative to the element; "" is the element itself
    std::string value;  // Goto: a frame number or a label
};

struct TextSet {
    std::string path;  // a text field, relative to the element
    std::string text;  // "{}" stands for the field's current text
};

struct Options {
    std::string package;  // directory holding the compiled asset `main`
    std::string element;  // path of instance names from the root
    std::vector<Step> steps;
    std::string lang = "en";
    std::vector<TextSet> texts;
    bool hasY = false;
    double y = 0;          // the element's y (as the layout would set it)
    bool scene = false;    // draw the rest of the scene behind the element
    bool convert = true;   // convert Arabic fields
    int ticks = 0;
    int width = 720, height = 1280;
    bool zoom = false;
    double zoomX = 0, zoomY = 0, zoomW = 480;  // stage area whose width fills the picture
};

// The scene in the state to draw. `element` is null when `error` says why.
struct Prepared {
    std::shared_ptr<const asset::Asset> asset;
    std::unique_ptr<scene::Stage> stage;
    scene::Element* element = nullptr;
    std::string error;
};

// The eight language codes, in frame order.
const std::vector<std::string>& languageCodes();
// True for a clip that has a label for each language code.
bool isLanguageClip(scene::Element& e);
// True when the text holds an Arabic letter (U+0600..U+06FF), that is, authored Arabic.
bool hasArabic(const std::string& text);

Prepared prepare(const Options& o, std::shared_ptr<const asset::Asset> asset = nullptr);
// Draws a prepared scene to a PNG; false with `error` set when something fails.
bool renderPng(Prepared& p, const Options& o, const std::string& out, std::string& error);

// Parses the command line (without argv[0]); "" on success, else the complaint.
std::string parseArgs(const std::vector<std::string>& args, Options& o, std::string& out);
std::string usage();

}  // namespace preview
