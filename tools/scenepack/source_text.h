#pragma once
// The scene source as lines: tokens per line and nesting by indentation.
//
//   clip moon_glow frames=60 class=별_2     <- words, key=value pairs, "quoted strings"
//     child halo halo_art alpha=0.5          <- indented lines belong to the line above
//       key 30 alpha=1 tween
//   # a comment line; a token starting with '#' ends the line (colour values sit after '=')
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace scenepack {

struct Token {
    std::string key;    // set for key=value
    std::string value;  // the word, the string, or the value of key=value
    bool hasKey = false;
    bool quoted = false;
};

struct Line {
    std::string file;
    int number = 0;
    int indent = 0;
    std::vector<Token> tokens;
    std::vector<Line> children;

    std::string where() const { return file + ":" + std::to_string(number); }
};

// An error in the source, already prefixed with file:line.
struct SourceError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Splits `text` (the content of `file`) into a tree of lines. Throws SourceError.
std::vector<Line> parseLines(const std::string& file, const std::string& text);

}  // namespace scenepack
