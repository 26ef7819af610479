// contactsheet PACKAGE OUT.png [--lang CODE] ...: one column per screen shape (every aspect
// class, the tablet and the desktop's landscape screens), one row per state: locked (on
// phones and tablets the banner's room is marked), unlocked,
// and with the help, volume, letter and reward popups opened as a finger opens them; at a
// brightness of 100 % unless --brightness says 50, 25 or 0.
#include <cairo.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "SolutionMain.h"
#include "platform/headless/host.h"
#include "platform/headless/scripted_ads.h"
#include "quorvel/container/content/adContent.h"
#include "quorvel/container/content/brightnessControl.h"
#include "quorvel/container/content/mainContent.h"
#include "quorvel/container/content/mainTotalEvent.h"
#include "quorvel/control/stageContentControl.h"
#include "render/stage_view.h"
#include "support/press_point.h"

namespace {

// Draws a grid of app screenshots into one cairo image and saves it as a PNG. The command line
// picks which shapes become columns and which run of states becomes rows, and the sheet is sized
// from them before anything is rendered. Every picture then gets its own headless host: the app is
// started in the wanted lock state, brought to its popup by scripted presses, rendered, copied
// into its cell and shut down again. The app's settings and the ad hook are shared statics, so
// pictures are made one after another, each setting up and clearing its own.
struct Shape {
    const char* label;
    const char* os;
    int w, h;  // pixels of one picture
};
// Pixel sizes whose ratio gives each class (the whole part of H / W x 100).
const Shape kShapes[] = {
    {"9:16", "Android", 270, 480},          {"9:18", "Android", 270, 540},  {"9:18.5", "Android", 270, 555},
    {"9:19", "Android", 270, 570},          {"9:19.5_iPhone", "iPhone", 270, 585},
    {"9:19.5_android", "Android", 270, 585}, {"9:20", "Android", 270, 600}, {"9:21", "Android", 270, 630},
    {"9:22", "Android", 270, 660},          {"iPad", "iPad", 384, 512},
    // Desktops (a system that is no phone or tablet) of 4:3 and wider: the landscape layout.
    {"desktop_4:3", "Linux", 360, 270},     {"desktop_16:9", "Linux", 480, 270}, {"desktop_21:9", "Linux", 630, 270},
};

using Holder = quorvel::container::content::mainContent;
using platform::headless::Host;
// One row of the sheet. An empty open function means the start screen is shown as it is, and shoot
// tests for that before calling it.
struct State {
    const char* label;
    bool unlocked;
    std::function<void(Host&, Holder&)> open;
    bool phoneVideo = false;  // with a scripted ad extension that does not answer (phones, tablets)
    int settle = 3;           // ticks after the press: a letter opens over about a second
};

// A desktop asks no ad network and shows no banner.
bool isDesktop(const Shape& sh) { return std::strcmp(sh.os, "Linux") == 0; }

// A finger's press and release at the middle of an element, then a few ticks.
void tap(Host& host, Holder& h, const char* path) {
    // A missing or hidden element is reported and skipped, so a wrong path yields a picture
    // without its popup instead of ending the run.
    scene::Element* e = h.content->find(path);
    if (!e || !e->visible()) {
        std::fprintf(stderr, "contactsheet: %s is not there to press\n", path);
        return;
    }
    bool reached = false;
    const scene::Point p = support::pressPoint(host.stage(), *e, &reached);
    // This is only a warning: the press is still sent to the computed point.
    if (!reached) std::fprintf(stderr, "contactsheet: nothing of %s takes a press\n", path);
    host.press(p.x, p.y);
    host.release(p.x, p.y);
    host.runTicks(2);
}
// The help booklet opened by its button and turned to a page.
void helpPage(Host& host, Holder& h, int page) {
    tap(host, h, "help_btn");
    // The booklet opens at its first page, so page 1 needs no further press and page 3 needs two.
    for (int p = 1; p < page; ++p) tap(host, h, "help_pop_mc/help_page_set_mc/help_next_btn");
}
void open(Host& host, Holder& h, const char* button) { tap(host, h, button); }

const std::vector<State>& states() {
    // Built once, on the first call, and kept for the whole run. The order here is the order of
    // the rows, and --from and --rows select a contiguous run of it.
    static const std::vector<State> s = {
        {"locked", false, {}},
        {"unlocked", true, {}},
        {"help, locked", false, [](Host& o, Holder& h) { helpPage(o, h, 1); }},
        {"help, unlocked", true, [](Host& o, Holder& h) { helpPage(o, h, 1); }},
        {"help 2, locked", false, [](Host& o, Holder& h) { helpPage(o, h, 2); }},
        {"help 2, unlocked", true, [](Host& o, Holder& h) { helpPage(o, h, 2); }},
        {"help 3, locked", false, [](Host& o, Holder& h) { helpPage(o, h, 3); }},
        {"help 3, unlocked", true, [](Host& o, Holder& h) { helpPage(o, h, 3); }},
        {"volume, locked", false, [](Host& o, Holder& h) { open(o, h, "vol_con_btn"); }},
        {"volume, unlocked", true, [](Host& o, Holder& h) { open(o, h, "vol_con_btn"); }},
        {"review letter", false, [](Host& o, Holder& h) { open(o, h, "ground_mc/ground_mc/latter_box"); }, false, 45},
        {"update letter", true,
         [](Host& o, Holder& h) {
             // This letter is opened by calling the event directly, not by a press, and it gets
             // two ticks here, as a tap would give, before the longer settling.
             h.mainTotalEventObj->Fupdate();
             o.runTicks(2);
         },
         false, 45},
        {"reward offer", false, [](Host& o, Holder& h) { open(o, h, "reward_video_btn"); }},
        {"reward loading", false,
         [](Host& o, Holder& h) {
             open(o, h, "reward_video_btn");
             // The second press relies on the popup opened by the first. Were it not visible by
             // then, tap would only print a message.
             open(o, h, "reward_info_pop_mc/pop_mc/yes_btn");
         },
         true},
        {"reward failed", false,
         [](Host& o, Holder& h) {
             open(o, h, "reward_video_btn");
             open(o, h, "reward_info_pop_mc/pop_mc/yes_btn");
             o.advanceMs(31000);  // no answer: counted as failed
         },
         true},
        {"reward time left", true, [](Host& o, Holder& h) { open(o, h, "reward_video_btn"); }},
    };
    return s;
}

// Renders one picture into the sheet at (x0, y0).
void shoot(const std::string& package, const std::string& lang, const Shape& sh, const State& st, cairo_surface_t* sheet,
           int x0, int y0) {
    // Returning early leaves this cell in the sheet's background colour, while the columns after
    // it keep their places.
    if (st.phoneVideo && isDesktop(sh)) return;  // no video there: the yes opens at once
    platform::headless::ScriptedAds ads;  // outlives the host and its queued work
    Host host({package, sh.w, sh.h, 1, nullptr});
    if (st.phoneVideo) platform::setAds(&ads);
    SolutionMain::FsetSettings("rerede");
    // The flag is static and would otherwise keep the value of the previous picture, so it is set
    // anew before each start of the app.
    SolutionMain::premium_mode = st.unlocked;
    SolutionMain::FsolutionMain({sh.os, sh.w, sh.h, lang}, host.stage());
    host.runTicks(45);
    // Stays null when the app has built no main content. The popup step is then skipped, but the
    // stage is still rendered.
    Holder* h = SolutionMain::stageContentObj ? SolutionMain::stageContentObj->mainContentObj.get() : nullptr;
    if (h && st.open) {
        st.open(host, *h);
        host.runTicks(st.settle);
    }
    host.compositor().renderFull(host.stage().root());
    render::Image im = host.compositor().image();
    // Cairo wants pending drawing finished before the pixels are touched directly, and wants to be
    // told afterwards that they changed, hence the mark_dirty call below.
    cairo_surface_flush(sheet);
    unsigned char* data = cairo_image_surface_get_data(sheet);
    const int stride = cairo_image_surface_get_stride(sheet);
    // Copied row by row because the sheet and the picture have different strides. A pixel takes 4
    // bytes, so a picture at x0 = 286 starts 1144 bytes into each sheet row. Nothing is clipped
    // here: the cell must be large enough for the picture.
    for (int y = 0; y < im.height; ++y)
        std::memcpy(data + static_cast<long>(y0 + y) * stride + x0 * 4,
                    reinterpret_cast<const unsigned char*>(im.pixels) + static_cast<long>(y) * im.stride,
                    static_cast<std::size_t>(im.width) * 4);
    cairo_surface_mark_dirty(sheet);
    if (!st.unlocked && !isDesktop(sh)) {
        // The banner's room at the top edge: the network draws there, the app does not.
        const render::StageView v = render::StageView::fit(sh.w, sh.h);
        cairo_t* cr = cairo_create(sheet);
        // The half-pixel offset centres the one-pixel line on whole pixels at the left and top,
        // where it would otherwise blur over two. The height is 64 stage units, scaled to this
        // picture.
        cairo_rectangle(cr, x0 + 0.5, y0 + 0.5, sh.w - 1, 64 * v.scale);
        cairo_set_source_rgba(cr, 1, 0.2, 0.6, 0.9);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        cairo_destroy(cr);
    }
    SolutionMain::Fshutdown();
    // Clears the global pointer before the local ads object is destroyed, so it never outlives
    // what it points to.
    platform::setAds(nullptr);
}

// "a, b, c" of the labels, for a message.
template <class List>
std::string labels(const List& list) {
    std::string out;
    for (const auto& item : list) out += (out.empty() ? "\"" : ", \"") + std::string(item.label) + "\"";
    return out;
}

// Accepts a decimal number only when the whole string is used and the value lies within lo and hi,
// both included. "12x" fails because the parse stops at the x, and an empty string is refused
// explicitly. On failure the output is left untouched.
bool wholeNumber(const std::string& s, long lo, long hi, long& out) {
    char* end = nullptr;
    // strtol sets errno on overflow but never resets it, so an older error would otherwise be
    // taken for one of this call.
    errno = 0;
    const long v = std::strtol(s.c_str(), &end, 10);
    if (s.empty() || *end || errno || v < lo || v > hi) return false;
    out = v;
    return true;
}

const char* const kUsage =
    "usage: contactsheet PACKAGE OUT.png [--lang CODE] [--rows N] [--from STATE] [--shapes A,B] [--zoom F] "
    "[--brightness PERCENT]\n";

}  // namespace

// Checks all arguments first, then lays out and fills the sheet. It returns 2 for bad usage, 1
// when the PNG cannot be written and 0 otherwise; a press that finds nothing does not change the
// result.
int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "%s", kUsage);
        return 2;
    }
    const std::string package = argv[1], out = argv[2];
    std::string lang = "en";
    size_t rows = states().size();
    double zoom = 1;
    std::string only, from;
    // Every flag and value is checked: a wrong one is refused, not taken for "all".
    auto refuse = [](const std::string& why) {
        std::fprintf(stderr, "contactsheet: %s\n%s", why.c_str(), kUsage);
        return 2;
    };
    // Options come in pairs of flag and value, hence the step of two. A repeated option overrides
    // the earlier one.
    for (int i = 3; i < argc; i += 2) {
        const std::string a = argv[i];
        if (a != "--lang" && a != "--rows" && a != "--zoom" && a != "--shapes" && a != "--from" && a != "--brightness")
            return refuse("unknown option " + a.substr(0, 40));
        if (i + 1 >= argc) return refuse(a + " needs a value");
        const std::string v = argv[i + 1];
        const std::string shown = v.size() > 40 ? v.substr(0, 40) + "..." : v;
        if (a == "--lang") {
            if (!SolutionMain::minStrLanAry.count(v))
                return refuse("--lang wants one of ko, en, it, zh, ar, ja, es, fr, not " + shown);
            lang = v;
        } else if (a == "--rows") {
            long n = 0;
            if (!wholeNumber(v, 1, static_cast<long>(states().size()), n))
                return refuse("--rows wants a whole number from 1 to " + std::to_string(states().size()) + ", not " + shown);
            rows = static_cast<size_t>(n);
        } else if (a == "--zoom") {
            char* end = nullptr;
            zoom = std::strtod(v.c_str(), &end);
            // NaN would pass both range comparisons, since they are false for it, so finiteness is
            // tested separately.
            if (v.empty() || *end || !std::isfinite(zoom) || zoom < 0.25 || zoom > 8)
                return refuse("--zoom wants a number from 0.25 to 8, not " + shown);
        } else if (a == "--shapes") {
            // The commas on both sides make the later search match whole labels: ",9:18," is not
            // found in ",9:18.5,", though "9:18" alone would be.
            only = "," + v + ",";
            std::string rest = v + ",";
            // The comma added to the end closes the last name too, so the loop needs no special
            // case for it. An empty name, as in "iPad,,9:16", matches no label and is refused.
            for (size_t at = 0, comma; (comma = rest.find(',', at)) != std::string::npos; at = comma + 1) {
                const std::string one = rest.substr(at, comma - at);
                bool known = false;
                for (const Shape& sh : kShapes) known = known || one == sh.label;
                if (!known)
                    return refuse("--shapes wants shapes among " + labels(kShapes) + ", not \"" + one.substr(0, 40) + "\"");
            }
        } else if (a == "--from") {
            bool known = false;
            for (const State& st : states()) known = known || v == st.label;
            if (!known) return refuse("--from wants a state among " + labels(states()) + ", not \"" + shown + "\"");
            from = v;
        } else if (a == "--brightness") {
            long level = -1;
            // The range check comes first, so the value is known to fit an int before the cast.
            if (!wholeNumber(v, 0, 100, level) ||
                !quorvel::container::content::brightnessControl::isLevel(static_cast<int>(level)))
                return refuse("--brightness wants 100, 50, 25 or 0, not " + shown);
            quorvel::container::content::brightnessControl::brightnessGiven = static_cast<int>(level);
        }
    }
    std::vector<Shape> shapes;
    for (Shape s : kShapes) {
        // The loop works on copies, so zooming leaves the table alone. Sizes are cut to whole
        // pixels: 270 at a zoom of 0.25 becomes 67.
        if (!only.empty() && only.find("," + std::string(s.label) + ",") == std::string::npos) continue;
        s.w = static_cast<int>(s.w * zoom);
        s.h = static_cast<int>(s.h * zoom);
        shapes.push_back(s);
    }
    // The search below has no bounds check of its own. It ends because --from was accepted only if
    // some state has that label.
    size_t first = 0;
    while (!from.empty() && states()[first].label != from) ++first;
    const int gap = 8, label = 18;
    // Each column adds its width and a gap, and the tallest shape sets the row height. With only
    // iPad at zoom 1 the width is 8 + 384 + 8 = 400 and a row takes 512 + 18 + 8 = 538.
    int width = gap, height = 0;
    for (const Shape& s : shapes) {
        width += s.w + gap;
        height = std::max(height, s.h);
    }
    const int rowH = height + label + gap;
    cairo_surface_t* sheet =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, static_cast<int>(rows) * rowH + label + gap);
    cairo_t* cr = cairo_create(sheet);
    cairo_set_source_rgb(cr, 0.12, 0.12, 0.14);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0.9, 0.9, 0.9);
    cairo_select_font_face(cr, "sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 13);
    int x = gap;
    for (const Shape& s : shapes) {
        cairo_move_to(cr, x, 14);
        cairo_show_text(cr, s.label);
        x += s.w + gap;
    }
    cairo_destroy(cr);
    // Keeps first + r inside the table. Starting at "reward offer", index 12 of 16, the default 16
    // rows become 4.
    rows = std::min(rows, states().size() - first);
    for (size_t r = 0; r < rows; ++r) {
        const State& st = states()[first + r];
        const int y0 = label + static_cast<int>(r) * rowH;
        // A new context starts with cairo's defaults, so colour and font size are set again for
        // each row's label.
        cr = cairo_create(sheet);
        cairo_set_source_rgb(cr, 0.9, 0.9, 0.9);
        cairo_set_font_size(cr, 13);
        cairo_move_to(cr, gap, y0 + 14);
        cairo_show_text(cr, st.label);
        cairo_destroy(cr);
        x = gap;
        for (const Shape& s : shapes) {
            // The picture starts one label height below the row's top, leaving that strip for the
            // state's name.
            shoot(package, lang, s, st, sheet, x, y0 + label);
            x += s.w + gap;
        }
    }
    const bool ok = cairo_surface_write_to_png(sheet, out.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(sheet);
    if (!ok) std::fprintf(stderr, "contactsheet: cannot write %s\n", out.c_str());
    return ok ? 0 : 1;
}
