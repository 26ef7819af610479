// scenepack: checks the scene source against its contract and writes the compiled asset.
//   scenepack --source scene.txt --contract contract.txt [--contract more.txt ...] --out package/main [--sound-dir DIR]
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "asset/asset_data.h"
#include "contract.h"
#include "scene_source.h"
#include "source_text.h"

namespace fs = std::filesystem;

namespace {

// Returns 2 so that a bad command line can be told from a failed build, for which main returns 1.
int usage() {
    std::cerr << "usage: scenepack --source FILE --contract FILE... --out FILE [--sound-dir DIR]\n";
    return 2;
}

// Writes to a neighbour of the target with ".part" added to its name, then renames it over the
// target. The old asset stays in place until the rename, and sharing a directory keeps both names
// on one file system.
bool writeAtomically(const fs::path& out, const std::vector<std::uint8_t>& bytes) {
    fs::path tmp = out;
    tmp += ".part";
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        if (!f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()))) return false;
    }
    std::error_code ec;
    // The stream's scope has ended, so the file is closed before it is renamed. Passing ec turns a
    // failed rename into a false return instead of an exception.
    fs::rename(tmp, out, ec);
    return !ec;
}

}  // namespace

int main(int argc, char** argv) {
    scenepack::BuildOptions opt;
    std::vector<fs::path> contracts;  // each checked on its own; errors name the file
    fs::path out;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Options come in name and value pairs, so a last argument standing alone is a usage
        // error.
        if (i + 1 >= argc) return usage();
        std::string v = argv[++i];
        // A repeated --contract adds a file, while the other options keep the last value given. An
        // empty --sound-dir counts as not given.
        if (a == "--source") opt.main = v;
        else if (a == "--contract") contracts.push_back(v);
        else if (a == "--out") out = v;
        else if (a == "--sound-dir") { if (!v.empty()) opt.soundDir = v; }
        else return usage();
    }
    if (opt.main.empty() || contracts.empty() || out.empty()) return usage();

    scenepack::BuiltScene built;
    try {
        built = scenepack::buildScene(opt);
    } catch (const scenepack::SourceError& e) {
        std::cerr << "scenepack: " << e.what() << "\n";
        return 1;
    }
    for (auto& w : built.warnings) std::cerr << "scenepack: warning: " << w << "\n";
    // validate returns an empty string when it finds nothing wrong.
    if (std::string e = asset::validate(built.data); !e.empty()) {
        std::cerr << "scenepack: " << e << "\n";
        return 1;
    }

    int contractLines = 0;
    bool broken = false;
    for (const fs::path& contract : contracts) {
        std::ifstream in(contract, std::ios::binary);
        if (!in) {
            std::cerr << "scenepack: cannot read contract " << contract << "\n";
            return 1;
        }
        std::stringstream text;
        text << in.rdbuf();
        scenepack::ContractResult c =
            scenepack::checkContract(text.str(), contract.stem().string(), built.data, built.droppedSounds);
        for (auto& w : c.warnings) std::cerr << "scenepack: warning: " << w << "\n";
        for (auto& e : c.errors) std::cerr << "scenepack: " << e << "\n";
        // Errors do not end the loop, so one run reports on several contracts. Only an unreadable
        // contract stops it at once.
        broken = broken || !c.errors.empty();
        contractLines += c.lines;
    }
    if (broken) return 1;

    std::vector<std::uint8_t> bytes = asset::encode(built.data);
    asset::AssetData back;
    std::string err;
    // Reads the encoded bytes back before anything touches the output. If decode fails, err holds
    // its message; otherwise the validate result is put into err.
    if (!asset::decode(bytes.data(), bytes.size(), back, err) || !(err = asset::validate(back)).empty()) {
        std::cerr << "scenepack: the written asset does not read back: " << err << "\n";
        return 1;
    }
    if (!writeAtomically(out, bytes)) {
        std::cerr << "scenepack: cannot write " << out << "\n";
        return 1;
    }
    std::cout << "scenepack: " << built.data.symbols.size() << " symbols, " << built.data.arts.size()
              << " drawings, " << built.data.sounds.size() << " sounds, " << contractLines << " contract lines, "
              << bytes.size() << " bytes -> " << out.string() << "\n";
    return 0;
}
