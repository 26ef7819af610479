#pragma once
// A sheet of previews: one column per language, one row per value of a frame step, in one PNG.
#include <string>
#include <vector>

#include "preview/preview.h"

namespace preview {

struct Sheet {
    std::vector<std::string> langs;  // columns
    std::string rowPath;             // frame step varied by row ("" for one row)
    std::vector<std::string> rowValues;
};

// Parses "--langs a,b" and "--rows PATH=v1,v2" out of args (the rest is left in place).
std::string takeSheetArgs(std::vector<std::string>& args, Sheet& s);
bool renderSheet(const Options& o, const Sheet& s, const std::string& out, std::string& error);

}  // namespace preview
