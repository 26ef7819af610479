/*
 * Draws a grid of previews into one PNG by running the single-picture path of prepare and
 * Compositor once per cell. takeSheetArgs takes its two options out of the argument list and
 * leaves the rest for parseArgs, so it has to run first. renderSheet loads the asset once, gives
 * each cell its own copy of the options, and stops at the first cell that fails without writing a
 * file.
 */
#include "preview/sheet.h"

#include <cairo.h>

#include <cstring>
#include <sstream>

#include "render/compositor.h"

namespace preview {

namespace {
std::vector<std::string> commaList(const std::string& v) {
    std::vector<std::string> out;
    std::stringstream ss(v);
    // Empty parts are skipped: "en,,ar" gives en and ar.
    for (std::string part; std::getline(ss, part, ',');)
        if (!part.empty()) out.push_back(part);
    return out;
}
}  // namespace

std::string takeSheetArgs(std::vector<std::string>& args, Sheet& s) {
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // An option with no value after it goes to rest, where parseArgs reports that it needs
        // one.
        if ((args[i] == "--langs" || args[i] == "--rows") && i + 1 < args.size()) {
            const std::string& v = args[++i];
            if (args[i - 1] == "--langs") {
                s.langs = commaList(v);
                for (auto& l : s.langs)
                    if (std::find(languageCodes().begin(), languageCodes().end(), l) == languageCodes().end())
                        return "unknown language " + l;
            } else {
                auto eq = v.find('=');
                if (eq == std::string::npos) return "--rows takes PATH=V1,V2,...";
                s.rowPath = v.substr(0, eq);
                s.rowValues = commaList(v.substr(eq + 1));
            }
        } else {
            rest.push_back(args[i]);
        }
    }
    // Reached on success alone; after a complaint args is as the caller passed it.
    args = std::move(rest);
    return "";
}

bool renderSheet(const Options& o, const Sheet& s, const std::string& out, std::string& error) {
    asset::LoadResult r = asset::load(o.package + "/main");
    if (!r) {
        error = "cannot load " + o.package + "/main: " + r.error;
        return false;
    }
    std::vector<std::string> langs = s.langs.empty() ? std::vector<std::string>{o.lang} : s.langs;
    // The single empty entry makes one row; no step is added for it below.
    std::vector<std::string> rows = s.rowValues.empty() ? std::vector<std::string>{""} : s.rowValues;
    const int cols = static_cast<int>(langs.size()), nrows = static_cast<int>(rows.size());
    cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, o.width * cols, o.height * nrows);
    const int stride = cairo_image_surface_get_stride(sheet);
    unsigned char* data = cairo_image_surface_get_data(sheet);
    bool ok = true;
    for (int ri = 0; ri < nrows && ok; ++ri) {
        for (int ci = 0; ci < cols && ok; ++ci) {
            // A copy per cell, or the row steps would pile up. The row's step comes after those of
            // the command line, so it can name a child that they brought in.
            Options one = o;
            one.lang = langs[ci];
            if (!s.rowValues.empty()) one.steps.push_back({Step::Goto, s.rowPath, rows[ri]});
            Prepared p = prepare(one, r.asset);
            if (!p.element) {
                error = p.error;
                ok = false;
                break;
            }
            render::Compositor c;
            c.setTarget(o.width, o.height);
            c.renderFull(p.stage->root());
            render::Image im = c.image();
            cairo_surface_flush(sheet);
            // The cell's origin is (ci * width, ri * height). At a width of 720, column 1 starts
            // 2880 bytes into the row.
            for (int y = 0; y < im.height; ++y)
                std::memcpy(data + static_cast<long>(ri * o.height + y) * stride + ci * o.width * 4,
                            reinterpret_cast<const unsigned char*>(im.pixels) + static_cast<long>(y) * im.stride,
                            static_cast<std::size_t>(im.width) * 4);
            cairo_surface_mark_dirty(sheet);
        }
    }
    if (ok && cairo_surface_write_to_png(sheet, out.c_str()) != CAIRO_STATUS_SUCCESS) {
        error = "cannot write " + out;
        ok = false;
    }
    cairo_surface_destroy(sheet);
    return ok;
}

}  // namespace preview
