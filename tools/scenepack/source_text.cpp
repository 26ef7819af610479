/*
 * Turns indented source text into a tree of lines. parseLines cuts the text at newlines, measures
 * each indent and passes the rest to tokenize, which calls readQuoted wherever a string starts.
 * Lines that yield no token leave no node but still count, so reported numbers match the file. The
 * first fault throws a SourceError through fail, so a caller gets either the full tree or none.
 */
#include "source_text.h"

namespace scenepack {

namespace {

[[noreturn]] void fail(const std::string& file, int line, const std::string& msg) {
    throw SourceError(file + ":" + std::to_string(line) + ": " + msg);
}

// On entry i is at the opening quote; on return it is just past the closing one, which is where
// tokenize carries on. A string cannot span lines, because parseLines passes in one line at a
// time.
std::string readQuoted(const std::string& s, std::size_t& i, const std::string& file, int line) {
    std::string out;
    ++i;  // opening quote
    while (i < s.size()) {
        char c = s[i++];
        if (c == '"') return out;
        if (c == '\\') {
            // A backslash as the last character has nothing to escape, so it ends up as an
            // unterminated string.
            if (i >= s.size()) break;
            char e = s[i++];
            switch (e) {
                case 'n': out += '\n'; break;
                case 't': out += '\t'; break;
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                default: fail(file, line, std::string("unknown escape \\") + e);
            }
            continue;
        }
        out += c;
    }
    fail(file, line, "unterminated string");
}

std::vector<Token> tokenize(const std::string& s, std::size_t i, const std::string& file, int line) {
    std::vector<Token> out;
    // Counting '\r' as space lets files with CRLF line ends parse the same as those with LF.
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (i < s.size()) {
        if (space(s[i])) { ++i; continue; }
        // Tested only where a token starts, so a '#' inside a word or after '=' stays part of it.
        if (s[i] == '#') break;
        Token t;
        if (s[i] == '"') {
            t.value = readQuoted(s, i, file, line);
            t.quoted = true;
        } else {
            std::size_t start = i;
            while (i < s.size() && !space(s[i]) && s[i] != '=' && s[i] != '"') ++i;
            std::string word = s.substr(start, i - start);
            if (i < s.size() && s[i] == '=') {
                ++i;
                if (word.empty()) fail(file, line, "'=' without a name before it");
                t.key = word;
                t.hasKey = true;
                if (i < s.size() && s[i] == '"') {
                    t.value = readQuoted(s, i, file, line);
                    t.quoted = true;
                } else {
                    std::size_t vs = i;
                    while (i < s.size() && !space(s[i])) {
                        // A bare value runs to the next space and may hold neither sign: a=b=c
                        // fails, a="b=c" is fine.
                        if (s[i] == '"' || s[i] == '=') fail(file, line, "stray '" + std::string(1, s[i]) + "' in " + word);
                        ++i;
                    }
                    t.value = s.substr(vs, i - vs);
                }
            } else {
                if (i < s.size() && s[i] == '"') fail(file, line, "stray '\"' after " + word);
                t.value = word;
            }
        }
        // Only a closing quote can leave i on a non-space here, as in "a"b.
        if (i < s.size() && !space(s[i])) fail(file, line, "missing space after a value");
        out.push_back(std::move(t));
    }
    return out;
}

}  // namespace

std::vector<Line> parseLines(const std::string& file, const std::string& text) {
    std::vector<Line> roots;
    // The pointers stay valid because a vector of siblings grows only after the earlier siblings
    // have been popped, so a reallocation never moves a line that is still on the stack.
    std::vector<Line*> stack;  // open lines, by increasing indent
    std::size_t pos = 0;
    int number = 0;
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) pos = 3;  // byte-order mark
    while (pos <= text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string raw = text.substr(pos, end - pos);
        pos = end + 1;
        ++number;
        std::size_t indent = 0;
        while (indent < raw.size() && (raw[indent] == ' ' || raw[indent] == '\t')) {
            // Runs before tokenizing, so a tab in the indent of a blank or comment line fails too.
            if (raw[indent] == '\t') fail(file, number, "indent with spaces, not tabs");
            ++indent;
        }
        Line l;
        l.file = file;
        l.number = number;
        l.indent = static_cast<int>(indent);
        l.tokens = tokenize(raw, indent, file, number);
        if (l.tokens.empty()) continue;
        while (!stack.empty() && stack.back()->indent >= l.indent) stack.pop_back();
        // The parent is the nearest earlier line with a smaller indent. With indents 0, 4, 2 the
        // third line pops the second and becomes another child of the first.
        std::vector<Line>& into = stack.empty() ? roots : stack.back()->children;
        if (stack.empty() && l.indent != 0) fail(file, number, "unexpected indent");
        into.push_back(std::move(l));
        stack.push_back(&into.back());
        if (end == text.size()) break;
    }
    return roots;
}

}  // namespace scenepack
