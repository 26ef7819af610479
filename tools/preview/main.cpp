// preview: draws an element of the scene asset in a chosen state and language to a PNG.
#include <cstdio>

#include "preview/preview.h"
#include "preview/sheet.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && (args[0] == "-h" || args[0] == "--help")) {
        std::fputs(preview::usage().c_str(), stdout);
        return 0;
    }
    preview::Options o;
    preview::Sheet sheet;
    std::string out;
    // Must run before parseArgs, which would reject --langs and --rows as unknown options; it
    // takes them out of args.
    std::string bad = preview::takeSheetArgs(args, sheet);
    if (bad.empty()) bad = preview::parseArgs(args, o, out);
    if (!bad.empty()) {
        std::fprintf(stderr, "preview: %s\n%s", bad.c_str(), preview::usage().c_str());
        return 2;
    }
    std::string error;
    bool ok = false;
    // Either list is enough for a sheet; renderSheet fills in the other one with a single entry.
    if (!sheet.langs.empty() || !sheet.rowValues.empty()) {
        ok = preview::renderSheet(o, sheet, out, error);
    } else {
        preview::Prepared p = preview::prepare(o);
        // A failed prepare is not tested here: renderPng sees the null element and hands on its
        // error.
        ok = preview::renderPng(p, o, out, error);
    }
    if (!ok) {
        std::fprintf(stderr, "preview: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
