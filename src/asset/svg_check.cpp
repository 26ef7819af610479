// Limits on the SVG of a drawing, checked before anything rasterises it: the elements a
// scene's art is made of, their count and depth, the numbers in them, and what the
// references (<use>, masks, clips, gradients) make the rasteriser draw.
#include "asset/svg_check.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string_view>
#include <vector>

namespace asset {

namespace {

// The elements scene art is drawn with; filters, patterns, images, scripts, styles and
// foreign content are not part of it.
const std::set<std::string_view> kElements = {
    "svg",    "g",    "defs",     "title",   "desc",  "path",           "circle",         "ellipse", "rect",
    "line",   "polyline", "polygon", "text", "tspan", "linearGradient", "radialGradient", "stop",    "use",
    "mask",   "clipPath",
};

// Elements are kept in one vector and refer to their children by index, which stays valid while
// that vector grows. The name is a view into the scanned text, so the text must outlive the nodes;
// the ids in refs are copies.
struct Node {
    std::string_view name;
    std::vector<int> children;
    std::vector<std::string> refs;  // ids this element draws or paints with
};

// The cast matters because isalnum is undefined for a negative char, which a UTF-8 byte is where
// char is signed. Accepting the colon lets xlink:href be read as one name.
bool nameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == ':' || c == '.'; }

// The ids a value refers to: "#id" (href) and "url(#id)" (paint, mask, clip).
void referencesIn(std::string_view attr, std::string_view v, std::vector<std::string>& out) {
    if ((attr == "href" || attr == "xlink:href") && !v.empty() && v[0] == '#') out.emplace_back(v.substr(1));
    // A value may hold several url(...) parts, so the search resumes four characters on, even
    // after a part that is passed over because its target does not begin with '#'. In "url(#g1)"
    // the id starts at index 5 and stops before the bracket at 7, which gives "g1".
    for (std::size_t at = v.find("url("); at != std::string_view::npos; at = v.find("url(", at + 4)) {
        std::size_t i = at + 4;
        while (i < v.size() && (v[i] == ' ' || v[i] == '\'' || v[i] == '"')) ++i;
        if (i >= v.size() || v[i] != '#') continue;
        std::size_t end = ++i;
        while (end < v.size() && v[end] != ')' && v[end] != '\'' && v[end] != '"' && v[end] != ' ') ++end;
        out.emplace_back(v.substr(i, end - i));
    }
}

// The first number in `v` whose size is out of range, or "".
std::string bigNumberIn(std::string_view v) {
    // Signs are stepped over like other text, so the size of the digits is what gets tested:
    // "M10-2000000" yields 10, then 2000000, which is above 1e6 and is returned.
    for (std::size_t i = 0; i < v.size();) {
        const char c = v[i];
        if (c == '#') {  // a colour or a reference: no number
            ++i;
            while (i < v.size() && (std::isalnum(static_cast<unsigned char>(v[i])) || v[i] == '_' || v[i] == '-')) ++i;
            continue;
        }
        const bool starts = std::isdigit(static_cast<unsigned char>(c)) ||
                            (c == '.' && i + 1 < v.size() && std::isdigit(static_cast<unsigned char>(v[i + 1])));
        if (!starts) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < v.size() && (std::isdigit(static_cast<unsigned char>(v[end])) || v[end] == '.')) ++end;
        // The exponent belongs to the number only when a digit follows it, so "2em" reads as 2 and
        // "2e9" as two thousand million. Without this step "2e9" would pass as a 2 and a 9.
        if (end < v.size() && (v[end] == 'e' || v[end] == 'E')) {
            std::size_t e = end + 1;
            if (e < v.size() && (v[e] == '+' || v[e] == '-')) ++e;
            if (e < v.size() && std::isdigit(static_cast<unsigned char>(v[e]))) {
                end = e;
                while (end < v.size() && std::isdigit(static_cast<unsigned char>(v[end]))) ++end;
            }
        }
        const std::string text(v.substr(i, end - i));
        const double n = std::strtod(text.c_str(), nullptr);
        // A literal too large for a double comes back from strtod as infinity and fails this test
        // as well.
        if (!(std::fabs(n) <= svg_limits::kMaxNumber)) return text;
        i = end;
    }
    return "";
}

// run() fills nodes and byId in one pass over the text, and cost() then walks them. The walk has
// to wait for the whole pass, because a reference may name an id that appears later in the text.
struct Scanner {
    std::string_view s;
    std::size_t at = 0;
    std::vector<Node> nodes;
    std::map<std::string, int> byId;
    std::string error;

    // Keeps the first message and returns false, so a caller can report and leave in one
    // statement.
    bool fail(std::string e) {
        if (error.empty()) error = std::move(e);
        return false;
    }
    bool skipPast(std::string_view end) {
        const std::size_t e = s.find(end, at);
        if (e == std::string_view::npos) return fail("an unterminated markup");
        at = e + end.size();
        return true;
    }

    // The open list holds the indices of elements whose end tag is still to come, outermost first.
    // Text between tags is passed over by the search for the next '<'.
    bool run() {
        std::vector<int> open;
        while (error.empty()) {
            const std::size_t lt = s.find('<', at);
            if (lt == std::string_view::npos) break;
            at = lt + 1;
            // Comments and CDATA are tested before the plain '!' below, which would refuse them as
            // declarations. The position is at most s.size() here, so compare cannot throw even
            // when '<' is the last character.
            if (s.compare(at, 3, "!--") == 0) {
                if (!skipPast("-->")) return false;
            } else if (s.compare(at, 8, "![CDATA[") == 0) {
                if (!skipPast("]]>")) return false;
            } else if (at < s.size() && s[at] == '?') {
                if (!skipPast("?>")) return false;
            } else if (at < s.size() && s[at] == '!') {
                return fail("a document type or entity declaration");
            } else if (at < s.size() && s[at] == '/') {
                if (open.empty()) return fail("an end tag without its start");
                open.pop_back();
                if (!skipPast(">")) return false;
            } else if (!element(open)) {
                return false;
            }
        }
        if (error.empty() && !open.empty()) return fail("an element that is never closed");
        return error.empty();
    }

    // Entered with the position just after '<' and left, on success, just after the closing '>'. A
    // tag that is not self-closed goes onto the open list and so becomes the parent of what
    // follows until an end tag pops it.
    bool element(std::vector<int>& open) {
        std::size_t end = at;
        while (end < s.size() && nameChar(s[end])) ++end;
        const std::string_view name = s.substr(at, end - at);
        if (name.empty()) return fail("a tag without a name");
        if (!kElements.count(name)) return fail("element <" + std::string(name) + "> is not used in scene art");
        if (nodes.size() >= svg_limits::kMaxElements)
            return fail("more than " + std::to_string(svg_limits::kMaxElements) + " elements");
        const int me = static_cast<int>(nodes.size());
        nodes.push_back({name, {}, {}});
        if (!open.empty()) nodes[static_cast<std::size_t>(open.back())].children.push_back(me);
        at = end;
        // Attributes up to the end of the tag.
        for (;;) {
            while (at < s.size() && std::isspace(static_cast<unsigned char>(s[at]))) ++at;
            if (at >= s.size()) return fail("an unterminated tag");
            if (s[at] == '>' || s.compare(at, 2, "/>") == 0) break;
            std::size_t ne = at;
            while (ne < s.size() && nameChar(s[ne])) ++ne;
            const std::string_view attr = s.substr(at, ne - at);
            at = ne;
            while (at < s.size() && std::isspace(static_cast<unsigned char>(s[at]))) ++at;
            // An empty name means a character that cannot be part of one, such as a lone '/'.
            // Failing here also keeps the loop from standing still on it.
            if (attr.empty() || at >= s.size() || s[at] != '=') return fail("a malformed attribute");
            ++at;
            while (at < s.size() && std::isspace(static_cast<unsigned char>(s[at]))) ++at;
            if (at >= s.size() || (s[at] != '"' && s[at] != '\'')) return fail("a malformed attribute");
            const char q = s[at++];
            const std::size_t ve = s.find(q, at);
            if (ve == std::string_view::npos) return fail("an unterminated attribute");
            const std::string_view value = s.substr(at, ve - at);
            at = ve + 1;
            // Ids, class names and links may contain digits that are not quantities:
            // id="g99999999" must not fail as a number.
            const bool named = attr == "id" || attr == "class" || attr == "href" || attr == "xlink:href";
            if (auto big = named ? std::string() : bigNumberIn(value); !big.empty())
                return fail("<" + std::string(name) + "> " + std::string(attr) + ": the number " + big +
                            " is out of range");
            referencesIn(attr, value, nodes[static_cast<std::size_t>(me)].refs);
            // When an id is repeated, emplace keeps the first element that had it.
            if (attr == "id") byId.emplace(std::string(value), me);
        }
        // The loop above leaves on '>' or "/>", so a '/' here is known to have its '>' behind it.
        if (s[at] == '/') {
            at += 2;
            return true;
        }
        ++at;
        if (open.size() >= svg_limits::kMaxDepth)
            return fail("elements nested deeper than " + std::to_string(svg_limits::kMaxDepth));
        open.push_back(me);
        return true;
    }

    // Elements the rasteriser draws for `n`, references followed (a cycle counts as too many).
    std::map<int, std::uint64_t> drawn;
    std::set<int> visiting;
    // Counts the element itself plus its children and the targets of its references. A group of
    // three paths costs 4, and a <use> of it costs 5. Results are remembered in drawn, so groups
    // that reference one another repeatedly do not multiply the work of counting.
    std::uint64_t cost(int n) {
        if (auto it = drawn.find(n); it != drawn.end()) return it->second;
        // Meeting an element that is still being counted means a cycle. The value returned is
        // already over the limit, so the elements that led here end up over it too.
        if (!visiting.insert(n).second) return svg_limits::kMaxDrawn + 1;
        std::uint64_t c = 1;
        const Node& node = nodes[static_cast<std::size_t>(n)];
        for (int k : node.children) c += cost(k);
        for (const std::string& ref : node.refs)
            if (auto it = byId.find(ref); it != byId.end()) c += cost(it->second);
        // Capping at one over the limit keeps the sums small however often references multiply,
        // and still reads as too many.
        c = std::min<std::uint64_t>(c, svg_limits::kMaxDrawn + 1);
        visiting.erase(n);
        drawn[n] = c;
        return c;
    }
};

}  // namespace

std::string checkSvg(std::string_view svg) {
    if (svg.size() > svg_limits::kMaxBytes) return "the SVG is larger than " + std::to_string(svg_limits::kMaxBytes) + " bytes";
    Scanner sc;
    sc.s = svg;
    if (!sc.run()) return sc.error;
    // Text without elements passes, and cost(0) below needs at least one node.
    if (sc.nodes.empty()) return "";
    if (sc.cost(0) > svg_limits::kMaxDrawn)
        return "its references draw more than " + std::to_string(svg_limits::kMaxDrawn) + " elements";
    return "";
}

}  // namespace asset
