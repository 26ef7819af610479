/*
 * Checks a compiled asset against a text that lists what the program expects to find in it:
 * elements by path, exported symbols, classes, language frames and sounds. checkContract parses
 * the text and hands its lines one by one to a Checker, which finds the symbols a line means and
 * compares their frames, labels, children and class with its settings. A mismatch is recorded and
 * the check goes on, so one run can report many. Sounds that were left out on purpose give
 * warnings in place of errors.
 */
#include "contract.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <sstream>

#include "scene_source.h"
#include "source_text.h"

namespace scenepack {

namespace {

using scene::SymbolDef;

std::vector<std::string> split(const std::string& s) {
    std::vector<std::string> out;
    std::stringstream ss(s);
    std::string part;
    while (std::getline(ss, part, ','))
        if (!part.empty()) out.push_back(part);
    return out;
}

// These words are also what kind= is compared with, so a change here changes what a contract may
// say.
const char* kindName(scene::SymbolKind k) {
    switch (k) {
        case scene::SymbolKind::Clip: return "clip";
        case scene::SymbolKind::Graphic: return "graphic";
        case scene::SymbolKind::Text: return "text";
    }
    return "?";
}

// Holds the asset's index and the line being checked. line() sets line_ first, and bad() reads it
// through where() to say which line expected the thing, so bad() must not be called outside a
// line.
class Checker {
public:
    Checker(const std::string& name, const asset::AssetData& d, const std::set<std::string>& dropped)
        : name_(name), data_(d), dropped_(dropped) {
        // Pointers into d.symbols, and data_ and dropped_ are references: the caller's objects
        // must outlive the Checker and stay unchanged. If two symbols share a name, the later one
        // is found.
        for (auto& s : d.symbols) byName_[s.name] = &s;
    }

    void line(const Line& l) {
        ++result.lines;
        line_ = &l;
        if (l.tokens.size() < 2 || l.tokens[0].hasKey || l.tokens[1].hasKey) return bad("expected STATEMENT NAME ...");
        const std::string& kw = l.tokens[0].value;
        const std::string& name = l.tokens[1].value;
        subject_ = name;
        std::map<std::string, std::string> opts;
        std::set<std::string> flags;
        // Tokens with a key are settings, bare ones are flags. A key given twice keeps its last
        // value.
        for (std::size_t i = 2; i < l.tokens.size(); ++i) {
            if (l.tokens[i].hasKey) opts[l.tokens[i].key] = l.tokens[i].value;
            else flags.insert(l.tokens[i].value);
        }
        if (kw == "element" || kw == "text") {
            if (kw == "text") opts["kind"] = "text";
            // A path that leads nowhere has been reported by resolve, which then returns an empty
            // list, so the loop does nothing.
            auto syms = resolve(name);
            for (const SymbolDef* s : syms) checkSymbol(*s, opts, flags, "");
        } else if (kw == "export") {
            const SymbolDef* s = find(name);
            if (!s) return bad("no exported symbol " + name);
            if (!s->exported) return bad("symbol " + name + " is not exported");
            checkSymbol(*s, opts, flags, "");
        } else if (kw == "class" || kw == "event") {
            // For an event the name is used just in messages; class= picks the clips. frame= is
            // turned into at=, so frame=12 asks that each clip of that class have a frame 12.
            std::string cls = kw == "class" ? name : opts["class"];
            if (kw == "event") {
                if (cls.empty()) return bad("event needs class=");
                opts.erase("class");
                if (opts.count("frame")) opts["at"] = opts["frame"];
                opts.erase("frame");
            }
            std::vector<const SymbolDef*> of;
            // Several symbols may have the same class, and each of them has to meet the line.
            for (auto& s : data_.symbols)
                if (s.className == cls) of.push_back(&s);
            if (of.empty()) return bad("no clip of class " + cls);
            for (const SymbolDef* s : of) checkSymbol(*s, opts, flags, "class " + cls);
        } else if (kw == "languages") {
            for (const SymbolDef* s : resolve(name)) checkLanguages(*s, opts);
        } else if (kw == "sound") {
            if (data_.sounds.count(name)) return;
            // Looked up after the asset's own sounds, so a name found in neither place is an
            // error.
            if (dropped_.count(name)) {
                result.warnings.push_back(where() + ": sound " + name + " left out of this build");
                return;
            }
            bad("no sound " + name);
        } else {
            bad("unknown statement " + kw);
        }
    }

    ContractResult result;

private:
    std::string name_;
    const asset::AssetData& data_;
    const std::set<std::string>& dropped_;
    std::map<std::string, const SymbolDef*> byName_;
    const Line* line_ = nullptr;
    std::string subject_;

    std::string where() const { return name_ + " line " + std::to_string(line_->number); }
    void bad(const std::string& what) {
        result.errors.push_back("contract: " + subject_ + ": " + what + " (expected by " + where() + ")");
    }
    const SymbolDef* find(const std::string& n) const {
        auto it = byName_.find(n);
        return it == byName_.end() ? nullptr : it->second;
    }

    // Every symbol the path can lead to (one instance name may be placed on several frames).
    std::vector<const SymbolDef*> resolve(const std::string& path) {
        std::vector<const SymbolDef*> here{find(data_.root)};
        if (!here[0]) {
            bad("no root symbol");
            return {};
        }
        std::stringstream ss(path);
        std::string seg;
        while (std::getline(ss, seg, '/')) {
            // One step down from the whole set at once. If a path segment leads to two symbols, it
            // is enough that one of them has the next child; a symbol reached twice is kept once.
            // A child whose symbol is not in the asset counts as missing.
            std::vector<const SymbolDef*> next;
            for (const SymbolDef* s : here)
                for (auto& p : s->placements)
                    if (p.name == seg)
                        if (const SymbolDef* c = find(p.symbol); c && std::find(next.begin(), next.end(), c) == next.end())
                            next.push_back(c);
            if (next.empty()) {
                std::string in;
                for (const SymbolDef* s : here) in += (in.empty() ? "" : " or ") + s->name;
                bad("missing child " + seg + " in symbol " + in);
                return {};
            }
            here = std::move(next);
        }
        return here;
    }

    // opts and flags are copies, so entries can be erased as they are handled while the caller
    // uses the full set for its next symbol. What is left at the end was not understood and is
    // reported by its first name.
    void checkSymbol(const SymbolDef& s, std::map<std::string, std::string> opts, std::set<std::string> flags,
                     std::string what) {
        if (what.empty()) what = "symbol " + s.name;
        if (auto it = opts.find("kind"); it != opts.end()) {
            if (it->second != kindName(s.kind)) bad(what + " is a " + kindName(s.kind) + ", not a " + it->second);
            opts.erase(it);
        }
        // The whole string must be a number, so "12a" is refused. It reports that itself and
        // returns false, which keeps the callers from comparing a value that was not read.
        auto number = [&](const std::string& f, int& n) {
            auto [p, ec] = std::from_chars(f.data(), f.data() + f.size(), n);
            if (ec != std::errc() || p != f.data() + f.size()) {
                bad("bad frame number " + f);
                return false;
            }
            return true;
        };
        if (auto it = opts.find("frames"); it != opts.end()) {
            int n = 0;
            if (number(it->second, n) && s.frames != n)
                bad(what + " has " + std::to_string(s.frames) + " frames, expected " + std::to_string(n));
            opts.erase(it);
        }
        if (auto it = opts.find("at"); it != opts.end()) {
            for (auto& f : split(it->second)) {
                int n = 0;
                // Frames count from 1: with 10 frames, at=1,11 complains about 11 alone.
                if (number(f, n) && (n < 1 || n > s.frames))
                    bad(what + " has no frame " + f + " (it has " + std::to_string(s.frames) + ")");
            }
            opts.erase(it);
        }
        if (auto it = opts.find("labels"); it != opts.end()) {
            for (auto& label : split(it->second))
                if (!s.labels.count(label)) bad(what + " has no label " + label);
            opts.erase(it);
        }
        if (auto it = opts.find("class"); it != opts.end()) {
            if (s.className != it->second) bad(what + " has class " + (s.className.empty() ? "(none)" : s.className) +
                                               ", expected " + it->second);
            opts.erase(it);
        }
        if (auto it = opts.find("children"); it != opts.end()) {
            // Matches instance names over the symbol's whole timeline, whatever frames they are
            // placed on.
            for (auto& c : split(it->second))
                if (std::none_of(s.placements.begin(), s.placements.end(), [&](auto& p) { return p.name == c; }))
                    bad("missing child " + c + " in " + what);
            opts.erase(it);
        }
        // erase returns how many it removed, so the word is taken out of flags even when the
        // symbol is exported and does not turn up below as unknown.
        if (flags.erase("export") && !s.exported) bad(what + " is not exported");
        if (!opts.empty()) bad("unknown setting " + opts.begin()->first);
        if (!flags.empty()) bad("unknown word " + *flags.begin());
    }

    void checkLanguages(const SymbolDef& s, std::map<std::string, std::string> opts) {
        // Without fields= this yields an empty list, and just the language labels are checked.
        std::vector<std::string> fields = split(opts["fields"]);
        opts.erase("fields");
        if (!opts.empty()) return bad("unknown setting " + opts.begin()->first);
        for (const std::string& code : languageCodes()) {
            auto it = s.labels.find(code);
            if (it == s.labels.end()) {
                bad("symbol " + s.name + " has no language frame " + code);
                continue;
            }
            for (const std::string& f : fields) {
                bool there = std::any_of(s.placements.begin(), s.placements.end(), [&](const scene::Placement& p) {
                    const SymbolDef* c = find(p.symbol);
                    // first and last are both included. With the label on frame 5, a field placed
                    // on 5..8 passes and one on 1..4 does not. Different placements of one name
                    // may serve different languages.
                    return p.name == f && p.first <= it->second && it->second <= p.last && c &&
                           c->kind == scene::SymbolKind::Text;
                });
                if (!there) bad("missing text field " + f + " on frame " + code + " of symbol " + s.name);
            }
        }
    }
};

}  // namespace

ContractResult checkContract(const std::string& text, const std::string& name, const asset::AssetData& data,
                             const std::set<std::string>& dropped) {
    Checker c(name, data, dropped);
    try {
        for (const Line& l : parseLines(name, text)) {
            // The contract is flat. A line with indented lines below it is reported by the first
            // of those and is neither checked nor counted.
            if (!l.children.empty()) {
                c.result.errors.push_back(name + " line " + std::to_string(l.children[0].number) + ": unexpected indent");
                continue;
            }
            c.line(l);
        }
    } catch (const SourceError& e) {
        // A text that cannot be parsed ends up as an error in the result, so the caller has one
        // list to look at and no SourceError to catch.
        c.result.errors.push_back(e.what());
    }
    return c.result;
}

}  // namespace scenepack
