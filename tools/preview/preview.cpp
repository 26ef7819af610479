/*
 * Builds a scene from the asset, brings one element into the state that the options describe, and
 * draws it to a PNG. parseArgs turns the command line into Options, prepare turns those into a
 * Prepared that owns the stage, and renderPng draws that stage. The order inside prepare matters:
 * steps, language, ticks, texts and Arabic conversion each work on what the one before left, as a
 * frame change can bring in other children. Failures travel as text, and a Prepared without an
 * element is the sign that one happened.
 */
#include "preview/preview.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "com/zentrova/Unicode.h"
#include "com/zentrova/UnicodeStatic.h"
#include "render/compositor.h"
#include "scene/clip.h"
#include "scene/text_field.h"

namespace preview {

const std::vector<std::string>& languageCodes() {
    static const std::vector<std::string> codes{"ko", "en", "it", "zh", "ar", "ja", "es", "fr"};
    return codes;
}

// A clip with labels for just some of the codes does not count, so applyLanguage leaves its frame
// alone and still visits its children.
bool isLanguageClip(scene::Element& e) {
    scene::Clip* c = e.asClip();
    if (!c) return false;
    return std::all_of(languageCodes().begin(), languageCodes().end(), [&](auto& l) { return c->hasLabel(l); });
}

bool hasArabic(const std::string& text) {
    // UTF-8 lead bytes 0xD8..0xDB encode U+0600..U+06FF.
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        // Cast because char may be signed, in which case 0xD8 would compare as a negative number.
        // The bytes D8 A8 (U+0628) match; C3 A9 (U+00E9) do not. Arabic presentation forms such as
        // U+FE8D start with 0xEF and do not match either.
        auto b = static_cast<unsigned char>(text[i]);
        auto n = static_cast<unsigned char>(text[i + 1]);
        if (b >= 0xD8 && b <= 0xDB && (n & 0xC0) == 0x80) return true;
    }
    return false;
}

namespace {

// A path starting with "/" is taken from the root, any other from the element.
scene::Element* findFrom(scene::Element* base, scene::Element* root, const std::string& path) {
    if (path.empty()) return base;
    if (path[0] == '/') return path.size() == 1 ? root : root->find(path.substr(1));
    return base->find(path);
}

// The value is a frame number when the whole string parses as one, else a label: "40" is frame 40,
// "40b" a label. A number outside 1..totalFrames fails at once and is not tried as a label. One
// too large for int is not parsed and goes to the label lookup.
bool gotoValue(scene::Clip& c, const std::string& v) {
    int n = 0;
    auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
    if (ec == std::errc() && p == v.data() + v.size()) {
        if (n < 1 || n > c.totalFrames()) return false;
        c.gotoAndStop(n);
        return true;
    }
    return c.gotoAndStop(v);
}

// Language frames first, then the (possibly new) children below them.
void applyLanguage(scene::Element& e, const std::string& lang) {
    if (isLanguageClip(e)) e.asClip()->gotoAndStop(lang);
    // Read after the jump, because the language frame may place other children than the frame
    // before it. The list is a copy, so it stays the same while the recursion moves clips.
    std::vector<scene::ElementPtr> kids = e.children();
    for (auto& k : kids) applyLanguage(*k, lang);
}

void convertArabic(scene::Element& e) {
    if (scene::TextField* t = e.asText(); t && hasArabic(t->text()))
        t->setText(com::zentrova::UnicodeStatic::convert(t->text()));
    for (auto& k : e.children()) convertArabic(*k);
}

}  // namespace

// p.element is set at the very end, so an early return leaves it null with p.error filled in. A
// caller that passes an asset, as renderSheet does, saves loading it again.
Prepared prepare(const Options& o, std::shared_ptr<const asset::Asset> asset) {
    Prepared p;
    if (!asset) {
        asset::LoadResult r = asset::load(o.package + "/main");
        if (!r) {
            p.error = "cannot load " + o.package + "/main: " + r.error;
            return p;
        }
        asset = r.asset;
    }
    p.asset = asset;
    p.stage = std::make_unique<scene::Stage>();
    auto root = asset->createRoot();
    p.stage->root().addChild(root);
    scene::Element* el = o.element.empty() ? root.get() : root->find(o.element);
    if (!el) {
        p.error = "no element " + o.element;
        return p;
    }
    if (!o.scene && el != root.get()) {
        // Climbs from the element to its ancestor directly below the root, then hides the siblings
        // of that ancestor. This comes before the steps, so a --show with a path from the root can
        // bring one of them back.
        scene::Element* top = el;
        while (top->parent() != root.get()) top = top->parent();
        for (auto& c : root->children())
            if (c.get() != top) c->setVisible(false);
    }
    // A hidden ancestor would hide the element too, so the whole chain below the root is shown.
    for (scene::Element* a = el; a && a != root.get(); a = a->parent()) a->setVisible(true);
    if (o.hasY) el->setY(o.y);
    for (const Step& s : o.steps) {
        // Looked up step by step, not all beforehand, because an earlier jump may place the child
        // that a later step names.
        scene::Element* t = findFrom(el, root.get(), s.path);
        if (!t) {
            p.error = "no element " + s.path + " in " + o.element;
            return p;
        }
        if (s.kind == Step::Show) {
            t->setVisible(true);
        } else if (s.kind == Step::Hide) {
            t->setVisible(false);
        } else if (!t->asClip() || !gotoValue(*t->asClip(), s.value)) {
            p.error = (s.path.empty() ? o.element : s.path) + " has no frame or label " + s.value;
            return p;
        }
    }
    // After the steps, since the frames they choose may hold language clips of their own.
    applyLanguage(*el, o.lang);
    for (int i = 0; i < o.ticks; ++i) p.stage->tick();
    // After the ticks, so that a clip that moves on cannot replace a field whose text was just
    // set.
    for (const TextSet& ts : o.texts) {
        scene::Element* t = findFrom(el, root.get(), ts.path);
        if (!t || !t->asText()) {
            p.error = "no text field " + ts.path;
            return p;
        }
        std::string text = ts.text;
        // The first {} is replaced, any later one stays: "Level {}" on a field that reads 7 gives
        // "Level 7".
        if (auto at = text.find("{}"); at != std::string::npos) text.replace(at, 2, t->asText()->text());
        t->asText()->setText(text);
    }
    // Last of the text work, so that text from --text is converted as well.
    if (o.lang == "ar" && o.convert) convertArabic(*el);
    if (o.zoom) {
        // The stage is fitted into the picture; undo that so the area fills its width.
        const double sw = render::StageView::kStageWidth, sh = render::StageView::kStageHeight;
        const double s = std::min(o.width / sw, o.height / sh);
        const double offX = (o.width - sw * s) / 2, offY = (o.height - sh * s) / 2;
        // The fit maps a stage x to offX + s * x. With this scale and the position below, x lands
        // on s * k * (x - zoomX), and s * k is width / zoomW. For a width of 720, zoomX 100 and
        // zoomW 240 that is 3 pixels a unit: x = 100 goes to 0, 220 to 360 and 340 to 720.
        const double k = o.width / (o.zoomW * s);
        root->setScale(k);
        root->setPosition(-offX / s - k * o.zoomX, -offY / s - k * o.zoomY);
    }
    p.element = el;
    return p;
}

bool renderPng(Prepared& p, const Options& o, const std::string& out, std::string& error) {
    if (!p.element) {
        error = p.error;
        return false;
    }
    render::Compositor c;
    c.setTarget(o.width, o.height);
    c.renderFull(p.stage->root());
    if (!c.writePng(out)) {
        error = "cannot write " + out;
        return false;
    }
    return true;
}

std::string usage() {
    return "usage: preview --package DIR --element PATH [options] --out FILE.png\n"
           "  --frame F            frame number or label of the element\n"
           "  --path P=F           frame or label of a descendant (repeatable, in order)\n"
           "  --show P, --hide P   visibility of a descendant (/P: from the root)\n"
           "  --lang CODE          ko en it zh ar ja es fr (default en)\n"
           "  --text P=TEXT        set a text field; {} stands for its current text\n"
           "  --y V                the element's y, as the layout sets it\n"
           "  --ticks N            let the clips run N ticks before drawing\n"
           "  --screen WxH         picture size (default 720x1280)\n"
           "  --zoom X,Y,W         draw the stage from (X, Y), W units wide, across the picture\n"
           "  --scene              draw the rest of the scene behind\n"
           "  --raw                leave Arabic unconverted\n"
           "  --langs A,B,...      a sheet: one column per language\n"
           "  --rows P=V1,V2,...   a sheet: one row per frame or label of P\n";
}

std::string parseArgs(const std::vector<std::string>& args, Options& o, std::string& out) {
    // Splits at the first '=', so a text may hold more of them: "a/b=x=y" gives the path a/b and
    // the text x=y.
    auto split = [](const std::string& v, std::string& a, std::string& b) {
        auto eq = v.find('=');
        if (eq == std::string::npos) return false;
        a = v.substr(0, eq);
        b = v.substr(eq + 1);
        return true;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto flag = [&](const char* f) { return a == f; };
        // The two options without a value come first, because from here on the next argument is
        // taken as the value whatever it looks like. a still refers to the option after i has
        // moved on.
        if (flag("--scene")) { o.scene = true; continue; }
        if (flag("--raw")) { o.convert = false; continue; }
        if (i + 1 >= args.size()) return a + " needs a value";
        const std::string& v = args[++i];
        std::string x, y;
        if (flag("--package")) o.package = v;
        else if (flag("--element")) o.element = v;
        else if (flag("--out")) out = v;
        else if (flag("--frame")) o.steps.push_back({Step::Goto, "", v});
        else if (flag("--path")) {
            if (!split(v, x, y)) return "--path takes PATH=FRAME";
            o.steps.push_back({Step::Goto, x, y});
        } else if (flag("--show")) o.steps.push_back({Step::Show, v, ""});
        else if (flag("--hide")) o.steps.push_back({Step::Hide, v, ""});
        else if (flag("--text")) {
            if (!split(v, x, y)) return "--text takes PATH=TEXT";
            o.texts.push_back({x, y});
        } else if (flag("--lang")) {
            if (std::find(languageCodes().begin(), languageCodes().end(), v) == languageCodes().end())
                return "unknown language " + v;
            o.lang = v;
        } else if (flag("--y")) {
            // std::stod throws when there is no number or it does not fit; both end in the same
            // complaint.
            try { o.y = std::stod(v); } catch (...) { return "--y takes a number"; }
            o.hasY = true;
        } else if (flag("--ticks")) {
            try { o.ticks = std::stoi(v); } catch (...) { return "--ticks takes a number"; }
            if (o.ticks < 0 || o.ticks > 100000) return "--ticks out of range";
        } else if (flag("--screen")) {
            int w = 0, h = 0;
            if (std::sscanf(v.c_str(), "%dx%d", &w, &h) != 2 || w < 1 || h < 1 || w > 8192 || h > 8192)
                return "--screen takes WxH";
            o.width = w;
            o.height = h;
        } else if (flag("--zoom")) {
            // Written as !(zoomW > 0) so that NaN is refused along with zero and negatives;
            // prepare divides by zoomW.
            if (std::sscanf(v.c_str(), "%lf,%lf,%lf", &o.zoomX, &o.zoomY, &o.zoomW) != 3 || !(o.zoomW > 0))
                return "--zoom takes X,Y,W";
            o.zoom = true;
        } else return "unknown option " + a;
    }
    if (o.package.empty() || out.empty()) return "--package and --out are needed";
    return "";
}

}  // namespace preview
