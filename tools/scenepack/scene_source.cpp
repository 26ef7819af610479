// The structure files: symbols (clip, graphic, text, languages), their drawings, labels,
// timeline sounds and children with keyframes. See assets/scene/README.md for the format.
#include "scene_source.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <list>
#include <sstream>

#include "source_text.h"
#include "svg_art.h"

namespace scenepack {

namespace fs = std::filesystem;

// The order is data: symbolBlock puts code i on frame i + 1, so ko is frame 1, en frame 2 and fr
// frame 8. Moving a code moves its frame, and adding one makes each languages field need a text
// for it.
const std::vector<std::string>& languageCodes() {
    static const std::vector<std::string> codes = {"ko", "en", "it", "zh", "ar", "ja", "es", "fr"};
    return codes;
}

namespace {

// Being noreturn lets functions such as toBool end in a call to fail without a return value.
[[noreturn]] void fail(const Line& l, const std::string& msg) { throw SourceError(l.where() + ": " + msg); }

// Binary mode keeps the bytes exactly as stored, which matters because finish also loads sound
// files through here.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) throw SourceError(p.string() + ": cannot read");
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The number must use up the whole string, so "12px" and "" are refused. from_chars accepts "inf"
// and "nan", hence the extra isfinite test; later range checks rely on it, since a NaN would slip
// through comparisons.
double toNumber(const std::string& v, const Line& l, const std::string& what) {
    double d = 0;
    auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), d);
    if (ec != std::errc() || p != v.data() + v.size() || !std::isfinite(d)) fail(l, what + ": not a number: " + v);
    return d;
}

// Trailing characters, an empty string and a value too large for int all end in the same error.
int toInt(const std::string& v, const Line& l, const std::string& what) {
    int n = 0;
    auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
    if (ec != std::errc() || p != v.data() + v.size()) fail(l, what + ": not a whole number: " + v);
    return n;
}

// Frames are 1-based throughout. The upper limit stops a typing slip from making a clip of absurd
// length.
int toFrame(const std::string& v, const Line& l) {
    int f = toInt(v, l, "frame");
    if (f < 1 || f > 100000) fail(l, "frame " + v + " out of range (frames count from 1)");
    return f;
}

bool toBool(const std::string& v, const Line& l, const std::string& what) {
    if (v == "1" || v == "true" || v == "yes") return true;
    if (v == "0" || v == "false" || v == "no") return false;
    fail(l, what + ": expected true or false, got " + v);
}

std::uint32_t toColour(const std::string& v, const Line& l) {
    std::string h = v.size() && v[0] == '#' ? v.substr(1) : v;
    // Short forms are widened to eight digits in two steps: f00 becomes ff0000, then ff0000ff, so
    // a colour without alpha is opaque. Any other length is caught by the size test below.
    if (h.size() == 3) h = {h[0], h[0], h[1], h[1], h[2], h[2]};
    if (h.size() == 6) h += "ff";
    std::uint32_t rgba = 0;
    auto [p, ec] = std::from_chars(h.data(), h.data() + h.size(), rgba, 16);
    if (h.size() != 8 || ec != std::errc() || p != h.data() + h.size()) fail(l, "bad colour " + v + " (#rgb, #rrggbb or #rrggbbaa)");
    // The alpha byte moves from the low end to the top. For #11223380 the parsed value 0x11223380
    // becomes 0x80112233.
    return (rgba & 0xff) << 24 | rgba >> 8;  // rrggbbaa -> aarrggbb
}

// The key=value pairs and bare flags after the first words of a line.
class Attrs {
public:
    // Starts at token `from`, so callers skip the words they have already read. A key given twice
    // is an error, and so is a quoted string without a key, which could otherwise pass for a flag.
    Attrs(const Line& l, std::size_t from) : line_(l) {
        for (std::size_t i = from; i < l.tokens.size(); ++i) {
            const Token& t = l.tokens[i];
            if (t.hasKey) {
                if (!values_.emplace(t.key, t.value).second) fail(l, t.key + " given twice");
            } else if (t.quoted) {
                fail(l, "unexpected string \"" + t.value + "\"");
            } else {
                flags_.insert(t.value);
            }
        }
    }
    // Adds the settings of an indented line to those of its parent, so both places share one
    // namespace: a key on the parent line may not appear again below it. Repeated flags are
    // harmless.
    void merge(const Line& l) {
        Attrs more(l, 0);
        for (auto& [k, v] : more.values_)
            if (!values_.emplace(k, v).second) fail(l, k + " given twice");
        flags_.insert(more.flags_.begin(), more.flags_.end());
    }
    // Removes the value as it hands it out. Whatever is still here when finish runs was not asked
    // for by the caller, which is how misspelt settings are found.
    std::optional<std::string> take(const std::string& key) {
        auto it = values_.find(key);
        if (it == values_.end()) return std::nullopt;
        std::string v = it->second;
        values_.erase(it);
        return v;
    }
    // Consumes the flag like take does, so a second call for the same name returns false.
    bool flag(const std::string& name) { return flags_.erase(name) > 0; }
    // Call it after the last take or flag; a setting read later would be reported as unknown.
    void finish() const {
        if (!values_.empty()) fail(line_, "unknown setting " + values_.begin()->first);
        if (!flags_.empty()) fail(line_, "unknown word " + *flags_.begin());
    }

private:
    const Line& line_;
    std::map<std::string, std::string> values_;
    std::set<std::string> flags_;
};

// Transform settings of a child or key line; unset ones keep their value.
void readTransform(Attrs& a, const Line& l, scene::Transform& t) {
    if (auto v = a.take("x")) t.x = toNumber(*v, l, "x");
    if (auto v = a.take("y")) t.y = toNumber(*v, l, "y");
    // scale is read before scaleX and scaleY so that the narrower settings win: scale=2 scaleX=3
    // gives 3 across and 2 down.
    if (auto v = a.take("scale")) t.scaleX = t.scaleY = toNumber(*v, l, "scale");
    if (auto v = a.take("scaleX")) t.scaleX = toNumber(*v, l, "scaleX");
    if (auto v = a.take("scaleY")) t.scaleY = toNumber(*v, l, "scaleY");
    if (auto v = a.take("rotation")) t.rotation = toNumber(*v, l, "rotation");
    if (auto v = a.take("alpha")) t.alpha = toNumber(*v, l, "alpha");
    if (auto v = a.take("visible")) t.visible = toBool(*v, l, "visible");
    // Comes last, so hidden beats a visible=true on the same line.
    if (a.flag("hidden")) t.visible = false;
}

void readTween(Attrs& a, const Line& l, scene::Keyframe& k) {
    // Unlike the transform, tween is set afresh on each line and does not carry over from the key
    // before.
    k.tween = a.flag("tween");
    if (auto v = a.take("ease")) {
        k.ease = toNumber(*v, l, "ease");
        if (k.ease < -1 || k.ease > 1) fail(l, "ease must lie in -1..1");
    }
}

// A placement together with the line it came from, kept so that checks made after reading can
// still name the source position.
struct ChildDraft {
    const Line* line;
    scene::Placement p;
    // When false, finishSpans stretches the placement over the whole symbol, whose length is not
    // known while the child is read.
    bool spanGiven = false;
};

// A symbol as read, before its references are checked. Names may point at symbols and sounds
// declared further on, so they are kept with their lines and looked up in Builder::finish.
struct SymbolDraft {
    scene::SymbolDef def;
    const Line* line;
    // When false, finishSpans works out the length from the highest frame in use.
    bool framesGiven = false;
    std::vector<ChildDraft> children;
    std::vector<std::pair<std::string, const Line*>> fieldSymbols;  // languages: text symbols used
    std::vector<std::pair<std::string, const Line*>> soundRefs;
};

// Works in two passes. Reading fills the drafts and declarations, following includes as they come;
// finish then resolves names, fixes frame spans and moves the results into out_. Pointers to lines
// are held across both passes, so files_ must live and keep its elements in place until the end.
class Builder {
public:
    explicit Builder(const BuildOptions& o) : opt_(o) {}

    BuiltScene run() {
        std::error_code ec;
        // The directory is taken from the canonical path because resolve compares it part by part
        // with other canonical paths.
        fs::path mainFile = fs::weakly_canonical(opt_.main, ec);
        if (ec || !fs::is_regular_file(mainFile)) throw SourceError(opt_.main.string() + ": cannot read");
        dir_ = mainFile.parent_path();
        readStructure(mainFile);
        finish();
        // Moves the result out, so a Builder serves for one run only.
        return std::move(out_);
    }

private:
    // Held by reference, so the options must outlive the Builder.
    const BuildOptions& opt_;
    fs::path dir_;
    BuiltScene out_;
    std::set<fs::path> included_;
    std::list<std::vector<Line>> files_;       // stable: drafts point at their lines
    // Drawings already loaded, by path relative to the scene directory, so symbols that use the
    // same file share one Art.
    std::map<std::string, scene::ArtPtr> arts_;
    struct SoundDecl { std::string file; const Line* line; };
    std::map<std::string, SoundDecl> soundDecls_;
    std::vector<SymbolDraft> drafts_;
    // Index into drafts_ and not a pointer, because drafts_ reallocates as it grows.
    std::map<std::string, std::size_t> byName_;
    const Line* rootLine_ = nullptr;

    // A file named by the source: relative, inside the source directory, present.
    fs::path resolve(const std::string& rel, const Line& l) {
        fs::path p(rel);
        if (rel.empty() || p.is_absolute()) fail(l, "path " + rel + " must be relative to the scene directory");
        std::error_code ec;
        // Canonical form removes ".." and follows links that exist, so the comparison below sees
        // where the path really leads.
        fs::path full = fs::weakly_canonical(dir_ / p, ec);
        // Compares whole path parts, not characters: with /a/scene as the directory,
        // /a/scene2/x.svg differs at the last part of the directory and is refused. The path is
        // inside only if the directory's parts are used up.
        auto [a, b] = std::mismatch(dir_.begin(), dir_.end(), full.begin(), full.end());
        if (ec || a != dir_.end()) fail(l, "path " + rel + " leads outside the scene directory");
        if (!fs::is_regular_file(full)) fail(l, "missing file " + rel);
        return full;
    }

    std::string relative(const fs::path& p) const { return fs::relative(p, dir_).generic_string(); }

    void readStructure(const fs::path& file) {
        // A file counts once, however often it is included. It is recorded before it is parsed, so
        // files that include each other do not recurse for ever.
        if (!included_.insert(file).second) return;
        out_.inputs.push_back(file);
        files_.push_back(parseLines(relative(file), readFile(file)));
        // This reference stays good while topLevel handles an include and pushes more files,
        // because a list does not move its elements. A vector would.
        const std::vector<Line>& lines = files_.back();
        for (const Line& l : lines) topLevel(l);
    }

    // Returns a reference into the line's token, valid as long as the line is. A key=value token
    // is refused, so a missing word is not filled by the setting after it. Quoted strings are
    // accepted.
    static const std::string& word(const Line& l, std::size_t i, const char* what) {
        if (i >= l.tokens.size() || l.tokens[i].hasKey) fail(l, std::string("expected ") + what);
        return l.tokens[i].value;
    }

    void noChildren(const Line& l) {
        if (!l.children.empty()) fail(l.children.front(), "unexpected indented line");
    }

    // Declarations take effect at once, but names they refer to are not looked up here, so the
    // order of statements and includes does not matter for symbols and sounds.
    void topLevel(const Line& l) {
        const std::string& kw = word(l, 0, "a statement");
        if (kw == "include") {
            noChildren(l);
            if (l.tokens.size() != 2) fail(l, "include takes one file");
            // Paths are relative to the main file's directory, also when the include stands in a
            // file in a subdirectory.
            readStructure(resolve(word(l, 1, "a file"), l));
        } else if (kw == "root") {
            noChildren(l);
            if (l.tokens.size() != 2) fail(l, "root takes one symbol name");
            // One root across the main file and its includes; rootLine_ also tells finish whether
            // a root was given.
            if (rootLine_) fail(l, "root already given at " + rootLine_->where());
            out_.data.root = word(l, 1, "a symbol name");
            rootLine_ = &l;
        } else if (kw == "sound") {
            noChildren(l);
            if (l.tokens.size() != 3) fail(l, "sound takes an id and a file name");
            std::string id = word(l, 1, "a sound id"), file = word(l, 2, "a file name");
            // The name is later joined to the sound directory without the check that resolve
            // makes, so path steps are refused here.
            if (file.find('/') != std::string::npos || file == ".." || file == ".")
                fail(l, "sound file " + file + " must be a plain name in the sound directory");
            if (!soundDecls_.emplace(id, SoundDecl{file, &l}).second) fail(l, "sound " + id + " declared twice");
        } else if (kw == "clip" || kw == "graphic" || kw == "languages") {
            symbolBlock(l, kw);
        } else if (kw == "text") {
            textSymbol(l);
        } else {
            fail(l, "unknown statement " + kw);
        }
    }

    // Registers the name before the body is read. Symbols of all kinds share one set of names. The
    // returned reference points into drafts_ and holds only until the next call.
    SymbolDraft& newSymbol(const Line& l) {
        const std::string& name = word(l, 1, "a symbol name");
        if (auto it = byName_.find(name); it != byName_.end())
            fail(l, "symbol " + name + " already declared at " + drafts_[it->second].line->where());
        // Must come before push_back: the size at this point is the index the new draft will get.
        byName_[name] = drafts_.size();
        drafts_.push_back({});
        SymbolDraft& d = drafts_.back();
        d.def.name = name;
        d.line = &l;
        return d;
    }

    void textSymbol(const Line& l) {
        SymbolDraft& d = newSymbol(l);
        d.def.kind = scene::SymbolKind::Text;
        Attrs a(l, 2);
        // A text symbol has only settings, so indented lines are merged as if written on the first
        // line, and their errors about values are reported there.
        for (const Line& c : l.children) {
            noChildren(c);
            a.merge(c);
        }
        scene::TextStyle& s = d.def.style;
        if (auto v = a.take("font")) {
            if (*v != "sans" && *v != "cjk") fail(l, "font must be sans or cjk");
            s.font = *v;
        }
        if (auto v = a.take("size")) {
            s.size = toNumber(*v, l, "size");
            if (s.size <= 0 || s.size > 1000) fail(l, "size out of range");
        }
        if (auto v = a.take("color")) s.color = toColour(*v, l);
        if (auto v = a.take("align")) {
            if (*v == "left") s.align = scene::Align::Left;
            else if (*v == "center") s.align = scene::Align::Center;
            else if (*v == "right") s.align = scene::Align::Right;
            else fail(l, "align must be left, center or right");
        }
        s.bold = a.flag("bold");
        s.multiline = a.flag("multiline");
        if (auto v = a.take("box")) {
            double n[4];
            std::stringstream ss(*v);
            std::string part;
            int i = 0;
            while (std::getline(ss, part, ',')) {
                // Tested before the store, so a fifth number cannot write past the end of n.
                if (i == 4) fail(l, "box takes x,y,w,h");
                n[i++] = toNumber(part, l, "box");
            }
            if (i != 4 || n[2] < 0 || n[3] < 0) fail(l, "box takes x,y,w,h with w and h not below 0");
            s.box = {n[0], n[1], n[2], n[3]};
        }
        if (auto v = a.take("leading")) s.leading = toNumber(*v, l, "leading");
        if (auto v = a.take("text")) d.def.text = *v;
        d.def.exported = a.flag("export");
        a.finish();
    }

    // Reads in steps because later ones need earlier ones: settings first, then body lines in
    // order, and last the texts of a languages clip, which can be placed only once its fields are
    // known.
    void symbolBlock(const Line& l, const std::string& kw) {
        SymbolDraft& d = newSymbol(l);
        const bool langs = kw == "languages";
        d.def.kind = kw == "graphic" ? scene::SymbolKind::Graphic : scene::SymbolKind::Clip;
        Attrs a(l, 2);
        std::vector<const Line*> body;
        for (const Line& c : l.children) {
            // An indented line that starts with key=value adds settings to the symbol; one that
            // starts with a plain word is a body statement.
            if (c.tokens[0].hasKey) {
                noChildren(c);
                a.merge(c);
            } else {
                body.push_back(&c);
            }
        }
        if (auto v = a.take("class")) {
            if (kw == "graphic") fail(l, "a graphic has no class");
            d.def.className = *v;
        }
        if (auto v = a.take("frames")) {
            if (kw != "clip") fail(l, "only clips set frames");
            d.def.frames = toFrame(*v, l);
            d.framesGiven = true;
        }
        d.def.exported = a.flag("export");
        if (a.flag("stopped")) d.def.autoplay = false;
        if (langs) {
            // A languages clip stands still unless play is given, since its frames are
            // alternatives and not an animation.
            d.def.autoplay = a.flag("play");
            d.def.frames = static_cast<int>(languageCodes().size());
            d.framesGiven = true;
            // One frame per language, labelled with its code, so going to label "en" shows frame
            // 2. This is why label lines are refused below.
            for (std::size_t i = 0; i < languageCodes().size(); ++i) d.def.labels[languageCodes()[i]] = int(i) + 1;
        }
        a.finish();

        struct Field { std::string name, symbol; const Line* line; scene::Transform t; int depth; };
        std::vector<Field> fields;
        struct LangText { std::string text; std::optional<std::string> symbol; const Line* line; };
        // Keyed by language and field together, so each pair can have one text and a second is
        // reported.
        std::map<std::pair<std::string, std::string>, LangText> texts;  // (lang, field)
        // Language lines are put aside until the body has been read, so a text may stand above the
        // field it belongs to.
        std::vector<const Line*> textLines;
        // Children and fields share this counter, so by default later lines get greater depths. An
        // explicit depth replaces the number but does not turn the counter back.
        int nextDepth = 0;
        for (const Line* c : body) {
            const Line& b = *c;
            const std::string& what = b.tokens[0].value;
            if (what == "art") {
                noChildren(b);
                if (b.tokens.size() != 2) fail(b, "art takes one SVG file");
                if (d.def.art) fail(b, "art given twice");
                d.def.art = art(resolve(word(b, 1, "an SVG file"), b), b);
            } else if (what == "label") {
                noChildren(b);
                if (langs) fail(b, "a languages clip has its labels already");
                if (b.tokens.size() != 3) fail(b, "label takes a name and a frame");
                const std::string& name = word(b, 1, "a label");
                if (!d.def.labels.emplace(name, toFrame(word(b, 2, "a frame"), b)).second)
                    fail(b, "label " + name + " given twice");
            } else if (what == "sound") {
                noChildren(b);
                if (b.tokens.size() < 3) fail(b, "sound takes a frame and one or more sound ids");
                int f = toFrame(word(b, 1, "a frame"), b);
                for (std::size_t i = 2; i < b.tokens.size(); ++i) {
                    const std::string& id = word(b, i, "a sound id");
                    // Several sounds may start on one frame. Repeated lines for the same frame
                    // append in source order.
                    d.def.sounds[f].push_back(id);
                    d.soundRefs.push_back({id, &b});
                }
            } else if (what == "child") {
                d.children.push_back(child(b, nextDepth++));
            } else if (langs && what == "field") {
                noChildren(b);
                Field f{word(b, 1, "an instance name"), word(b, 2, "a text symbol"), &b, {}, nextDepth++};
                Attrs fa(b, 3);
                readTransform(fa, b, f.t);
                if (auto v = fa.take("depth")) f.depth = toInt(*v, b, "depth");
                fa.finish();
                for (auto& o : fields)
                    if (o.name == f.name) fail(b, "field " + f.name + " given twice");
                fields.push_back(f);
                d.fieldSymbols.push_back({f.symbol, &b});
            } else if (langs && std::find(languageCodes().begin(), languageCodes().end(), what) != languageCodes().end()) {
                noChildren(b);
                textLines.push_back(&b);
            } else {
                fail(b, "unknown line " + what + " in " + kw + " " + d.def.name);
            }
        }
        if (langs) {
            if (fields.empty()) fail(l, "languages " + d.def.name + " has no field");
            for (const Line* t : textLines) {
                const Line& b = *t;
                std::vector<const Token*> words;
                std::optional<std::string> symbol;
                for (std::size_t i = 1; i < b.tokens.size(); ++i) {
                    const Token& tk = b.tokens[i];
                    // symbol= swaps the text symbol for this one language, for example to use
                    // another font. It is checked in finish like the field's own symbol.
                    if (tk.hasKey && tk.key == "symbol") symbol = tk.value;
                    else if (tk.hasKey) fail(b, "unknown setting " + tk.key);
                    else words.push_back(&tk);
                }
                std::string field;
                // The field name may be left out when the clip has one field: en "Hello" then
                // works like en t1 "Hello". A quoted first word is not taken for a name and leads
                // to the error below.
                if (words.size() == 2 && !words[0]->quoted) field = words[0]->value;
                else if (words.size() == 1 && fields.size() == 1) field = fields[0].name;
                else if (words.size() == 1) fail(b, "name the field: " + b.tokens[0].value + " FIELD \"text\"");
                // The empty test stands first because back() on an empty vector is undefined.
                if (words.empty() || words.size() > 2 || !words.back()->quoted) fail(b, "expected [FIELD] \"text\"");
                if (std::none_of(fields.begin(), fields.end(), [&](const Field& f) { return f.name == field; }))
                    fail(b, "unknown field " + field);
                LangText lt{words.back()->value, symbol, &b};
                if (!texts.emplace(std::make_pair(b.tokens[0].value, field), lt).second)
                    fail(b, "text for " + b.tokens[0].value + " " + field + " given twice");
                if (symbol) d.fieldSymbols.push_back({*symbol, &b});
            }
            // Turns fields into ordinary one-frame children. Two fields and eight languages make
            // sixteen placements, all checked by finishSpans like hand-written ones. A missing
            // language is an error, so no frame lacks a text.
            for (const Field& f : fields)
                for (std::size_t i = 0; i < languageCodes().size(); ++i) {
                    auto it = texts.find({languageCodes()[i], f.name});
                    if (it == texts.end()) fail(*f.line, "field " + f.name + " has no text for " + languageCodes()[i]);
                    // The line of the text is kept, not that of the field, so later errors point
                    // at the language concerned.
                    ChildDraft c{it->second.line, {}, true};
                    c.p.name = f.name;
                    c.p.symbol = it->second.symbol.value_or(f.symbol);
                    c.p.depth = f.depth;
                    c.p.first = c.p.last = int(i) + 1;
                    c.p.text = it->second.text;
                    // Each placement lasts one frame, so a single key without tween is enough. The
                    // transform is the field's, the same in each language.
                    c.p.keys.push_back({c.p.first, f.t, false, 0});
                    d.children.push_back(std::move(c));
                }
        }
        if (kw == "graphic" && !d.def.labels.empty()) fail(l, "a graphic has no labels");
        if (kw == "graphic" && !d.def.sounds.empty()) fail(l, "a graphic starts no sounds");
    }

    // Reads one placement and its keys. The span may still be open on return, and the first key
    // has no real frame yet; finishSpans settles both.
    ChildDraft child(const Line& b, int depth) {
        ChildDraft c{&b, {}, false};
        std::string name = word(b, 1, "an instance name (or - for none)");
        // Unnamed children are stored with an empty name, which the duplicate-name check skips.
        c.p.name = name == "-" ? "" : name;
        c.p.symbol = word(b, 2, "a symbol name");
        c.p.depth = depth;
        Attrs a(b, 3);
        if (auto v = a.take("depth")) c.p.depth = toInt(*v, b, "depth");
        auto span = a.take("frames");
        auto single = a.take("frame");
        if (span && single) fail(b, "give frames or frame, not both");
        if (single) {
            c.p.first = c.p.last = toFrame(*single, b);
            c.spanGiven = true;
        } else if (span) {
            // For "3..12" the dots are found at position 1, giving "3" and, from position 3, "12".
            // One frame is written frame=3 or 3..3.
            auto dots = span->find("..");
            if (dots == std::string::npos) fail(b, "frames takes first..last");
            c.p.first = toInt(span->substr(0, dots), b, "first frame");
            c.p.last = toInt(span->substr(dots + 2), b, "last frame");
            if (c.p.first < 1 || c.p.last < c.p.first)
                fail(b, "bad span " + *span + " (first..last, from frame 1, first not after last)");
            c.spanGiven = true;
        }
        if (auto v = a.take("mask")) c.p.maskedBy = *v;
        if (a.flag("nomouse")) c.p.mouseEnabled = false;
        if (auto v = a.take("text")) c.p.text = *v;
        scene::Keyframe base;
        readTransform(a, b, base.t);
        readTween(a, b, base);
        a.finish();
        // Keys: unset values carry over from the key before.
        std::vector<scene::Keyframe> keys;
        std::optional<int> baseFrameKey;
        // Carries the last transform forward. With x=10 y=5 on the child, key 10 x=50 and key 20
        // y=0, frame 10 gets 50,5 and frame 20 gets 50,0.
        scene::Transform prev = base.t;
        for (const Line& k : b.children) {
            noChildren(k);
            if (word(k, 0, "key") != "key") fail(k, "expected key FRAME ... under a child");
            scene::Keyframe kf;
            kf.frame = toFrame(word(k, 1, "a frame"), k);
            kf.t = prev;
            Attrs ka(k, 2);
            readTransform(ka, k, kf.t);
            readTween(ka, k, kf);
            ka.finish();
            // Strictly increasing, so two keys on one frame are refused too. finishSpans relies on
            // this when it looks only at the first explicit key.
            if (!keys.empty() && kf.frame <= keys.back().frame) fail(k, "keys must come in increasing frame order");
            prev = kf.t;
            keys.push_back(kf);
        }
        c.p.keys = std::move(keys);
        // From here until finishSpans, keys[0] is the child line's own state and explicit keys
        // start at index 1.
        c.p.keys.insert(c.p.keys.begin(), base);  // frame fixed once the span is known
        return c;
    }

    // Loads a drawing on first use and returns the same pointer for later uses. The order of first
    // use is the order in out_.data.arts.
    scene::ArtPtr art(const fs::path& file, const Line& l) {
        std::string key = relative(file);
        if (auto it = arts_.find(key); it != arts_.end()) return it->second;
        if (file.extension() != ".svg") fail(l, "art must be an .svg file");
        out_.inputs.push_back(file);
        auto a = std::make_shared<scene::Art>();
        a->id = key;
        a->svg = readFile(file);
        try {
            SvgInfo info = analyseSvg(a->svg);
            // Errors from the SVG reader carry no scene position, so they are caught and thrown
            // again with the line that named the file.
            a->bounds = info.bounds;
            a->mask = std::move(info.mask);
        } catch (const std::exception& e) {
            fail(l, key + ": " + e.what());
        }
        // Stored only after the analysis has succeeded.
        arts_[key] = a;
        out_.data.arts.push_back(a);
        return a;
    }

    // Settles the symbol's length first, then each child's span, then its keys, as each step needs
    // the one before. The checks on names and masks come last because they compare finished spans.
    void finishSpans(SymbolDraft& d) {
        int maxFrame = 1;
        for (auto& [label, f] : d.def.labels) maxFrame = std::max(maxFrame, f);
        for (auto& [f, ids] : d.def.sounds) maxFrame = std::max(maxFrame, f);
        for (auto& c : d.children) {
            // Open spans take no part here, as they follow the length instead of setting it. Their
            // keys still count.
            if (c.spanGiven) maxFrame = std::max(maxFrame, c.p.last);
            // Starts at 1 because keys[0] has no frame of its own yet.
            for (std::size_t i = 1; i < c.p.keys.size(); ++i) maxFrame = std::max(maxFrame, c.p.keys[i].frame);
        }
        // Example: a label on frame 12, a child with frames=3..20 and another with a key on frame
        // 25 make 25 frames. With frames=20 given, that key is an error instead.
        if (!d.framesGiven) d.def.frames = maxFrame;
        const int frames = d.def.frames;
        const std::string what = d.def.name;
        if (d.def.kind != scene::SymbolKind::Clip && frames != 1) fail(*d.line, "a graphic has one frame");
        for (auto& [label, f] : d.def.labels)
            if (f > frames) fail(*d.line, "label " + label + " on frame " + std::to_string(f) + " beyond the last frame " + std::to_string(frames));
        for (auto& [f, ids] : d.def.sounds)
            if (f > frames) fail(*d.line, "sound on frame " + std::to_string(f) + " beyond the last frame " + std::to_string(frames));
        int id = 0;
        for (auto& c : d.children) {
            scene::Placement& p = c.p;
            // Ids count from 1 within the symbol, in draft order. In a languages clip, plain
            // children come before the placements made from fields.
            p.id = ++id;
            if (!c.spanGiven) { p.first = 1; p.last = frames; }
            if (p.last > frames)
                fail(*c.line, "bad span " + std::to_string(p.first) + ".." + std::to_string(p.last) + ": " + what + " has " +
                                  std::to_string(frames) + " frames");
            // For frames=5..20 with a first key on frame 10, the child line becomes the key on
            // frame 5. If the first key is on frame 5 it takes over, having already inherited the
            // child line's transform.
            if (p.keys.size() > 1 && p.keys[1].frame == p.first) {
                // an explicit key on the first frame replaces the child line's values
                p.keys.erase(p.keys.begin());
            } else {
                p.keys[0].frame = p.first;
            }
            for (std::size_t i = 0; i < p.keys.size(); ++i) {
                const auto& k = p.keys[i];
                if (k.frame < p.first || k.frame > p.last)
                    fail(*c.line, "child " + p.name + ": key on frame " + std::to_string(k.frame) + " outside its span " +
                                      std::to_string(p.first) + ".." + std::to_string(p.last));
            }
        }
        // One instance name per frame.
        for (std::size_t i = 0; i < d.children.size(); ++i)
            for (std::size_t j = 0; j < i; ++j) {
                const auto &a = d.children[i].p, &b = d.children[j].p;
                // Spans overlap when each starts no later than the other ends. Spans 1..10 and
                // 8..20 clash from frame 8, the later start; 1..7 and 8..20 may share a name, as
                // one replaces the other.
                if (!a.name.empty() && a.name == b.name && a.first <= b.last && b.first <= a.last)
                    fail(*d.children[i].line, "duplicate instance name " + a.name + " on frame " +
                                                  std::to_string(std::max(a.first, b.first)) + " (also at " +
                                                  d.children[j].line->where() + ")");
            }
        for (auto& c : d.children) {
            if (c.p.maskedBy.empty()) continue;
            // The mask is matched by instance name, so it must be a named child of the same symbol
            // and cannot be the child itself.
            bool sibling = std::any_of(d.children.begin(), d.children.end(),
                                       [&](const ChildDraft& o) { return &o != &c && o.p.name == c.p.maskedBy; });
            if (!sibling) fail(*c.line, "mask " + c.p.maskedBy + " is not a sibling of " + c.p.name);
        }
    }

    // Runs after all files are read, when an unknown name is really unknown. Root and sounds are
    // settled first; the loop over symbols then needs droppedSounds to be complete.
    void finish() {
        if (!rootLine_) throw SourceError(relative(opt_.main) + ": no root symbol (root NAME)");
        auto root = byName_.find(out_.data.root);
        if (root == byName_.end()) fail(*rootLine_, "unknown root symbol " + out_.data.root);
        if (drafts_[root->second].def.kind != scene::SymbolKind::Clip) fail(*rootLine_, "the root must be a clip");

        // Sounds: embed what exists; without a sound directory, drop what is missing.
        for (auto& [id, decl] : soundDecls_) {
            std::optional<fs::path> file;
            if (opt_.soundDir && fs::is_regular_file(*opt_.soundDir / decl.file)) file = *opt_.soundDir / decl.file;
            if (!file) {
                // With a sound directory a missing file is an error; without one the sound is
                // dropped with a warning, so the scene can still be built.
                if (opt_.soundDir) fail(*decl.line, "sound " + id + ": missing file " + (*opt_.soundDir / decl.file).string());
                out_.warnings.push_back(decl.line->where() + ": sound " + id + ": no sound directory given; " +
                                        decl.file + " left out");
                out_.droppedSounds.insert(id);
                continue;
            }
            out_.inputs.push_back(*file);
            asset::Sound s;
            std::string bytes = readFile(*file);
            s.bytes.assign(bytes.begin(), bytes.end());
            // The format is found from the leading bytes, not from the file extension.
            s.format = soundFormat(s.bytes);
            if (s.format.empty()) fail(*decl.line, "sound " + id + ": " + decl.file + " is not WAV, OGG or MP3");
            out_.data.sounds[id] = std::move(s);
        }

        // Symbols are written in the order of their declaration. Lookups here may reach drafts
        // whose def has already been moved out, so read only plain values such as kind from them,
        // not names or lists.
        for (SymbolDraft& d : drafts_) {
            for (auto& c : d.children) {
                auto it = byName_.find(c.p.symbol);
                if (it == byName_.end()) fail(*c.line, "unknown symbol " + c.p.symbol);
                if (c.p.text && drafts_[it->second].def.kind != scene::SymbolKind::Text)
                    fail(*c.line, "text= on " + c.p.symbol + ", which is not a text");
            }
            for (auto& [sym, line] : d.fieldSymbols)
                if (!byName_.count(sym) || drafts_[byName_.at(sym)].def.kind != scene::SymbolKind::Text)
                    fail(*line, "field symbol " + sym + " is not a text");
            // Checked against the declarations, not the embedded sounds, so a dropped sound is not
            // called unknown.
            for (auto& [id, line] : d.soundRefs)
                if (!soundDecls_.count(id)) fail(*line, "unknown sound " + id);
            // Takes dropped ids out of the timeline, so the asset has no reference to a sound that
            // is not in it.
            for (auto& [f, ids] : d.def.sounds)
                std::erase_if(ids, [&](const std::string& id) { return out_.droppedSounds.count(id) > 0; });
            // Frames whose sounds were all dropped lose their entry too.
            std::erase_if(d.def.sounds, [](const auto& kv) { return kv.second.empty(); });
            finishSpans(d);
            // Only after finishSpans, which still reads and changes the drafts' placements. They
            // are empty shells afterwards.
            for (auto& c : d.children) d.def.placements.push_back(std::move(c.p));
            // Must precede the move of d.def on the next line, as it needs the name.
            out_.declaredAt[d.def.name] = d.line->where();
            out_.data.symbols.push_back(std::move(d.def));
        }
    }

    static std::string soundFormat(const std::vector<std::uint8_t>& b) {
        // Compares four bytes at offset i and is false when the data is too short, so small or
        // empty files reach no byte outside the vector.
        auto at = [&](std::size_t i, const char* s) { return b.size() >= i + 4 && std::equal(s, s + 4, b.begin() + long(i)); };
        if (at(0, "RIFF") && at(8, "WAVE")) return "wav";
        if (at(0, "OggS")) return "ogg";
        // An MP3 may open with an ID3 tag or directly with a frame; both count.
        if (b.size() >= 3 && b[0] == 'I' && b[1] == 'D' && b[2] == '3') return "mp3";
        // An MPEG audio frame starts with eleven set bits: a full 0xFF and the top three bits of
        // the next byte. 0xFF 0xFB passes, since 0xFB & 0xE0 is 0xE0.
        if (b.size() >= 2 && b[0] == 0xFF && (b[1] & 0xE0) == 0xE0) return "mp3";
        return "";
    }
};

}  // namespace

// The Builder lives only for this call, so the line pointers do not outlive it; source positions
// leave as text in declaredAt and the warnings. Bad source ends in a SourceError and no partial
// result.
BuiltScene buildScene(const BuildOptions& options) { return Builder(options).run(); }

}  // namespace scenepack
