/*
 * Turns a path or a byte range into a ready asset. load() strips the query, reads the whole file
 * and passes the bytes to loadFromMemory(), which decodes, validates and only then fills a
 * library. The asset pointer is set as the last step, so a failure leaves just an error text.
 * createRoot() relies on validation having made sure that the root symbol is a clip.
 */
#include "asset/loader.h"

#include <filesystem>
#include <fstream>

#include "asset/format.h"

namespace asset {

std::shared_ptr<scene::Clip> Asset::createRoot() const {
    scene::ElementPtr e = library_->instantiate(library_->rootName());
    return std::dynamic_pointer_cast<scene::Clip>(e);
}

const Sound* Asset::sound(const std::string& id) const {
    auto it = sounds_.find(id);
    return it == sounds_.end() ? nullptr : &it->second;
}

// Without either character find_first_of gives npos, and substr then takes the whole string.
std::string stripQuery(const std::string& address) { return address.substr(0, address.find_first_of("?#")); }

LoadResult loadFromMemory(std::span<const std::uint8_t> bytes) {
    LoadResult r;
    AssetData data;
    if (!decode(bytes.data(), bytes.size(), data, r.error)) return r;
    if (std::string e = validate(data); !e.empty()) {
        r.error = e;
        return r;
    }
    auto a = std::make_shared<Asset>();
    a->library_ = scene::Library::create();
    // The definitions are moved out, so data.symbols must not be read after this loop.
    for (auto& s : data.symbols) a->library_->add(std::move(s));
    a->library_->setRoot(data.root);
    a->sounds_ = std::move(data.sounds);
    r.asset = std::move(a);
    return r;
}

LoadResult load(const std::string& address) {
    const std::string path = stripQuery(address);
    LoadResult r;
    // A FIFO or device would block the open or never end: only a plain file is a scene.
    std::error_code ec;
    const auto st = std::filesystem::status(path, ec);
    if (!ec && st.type() != std::filesystem::file_type::regular) {
        r.error = "scene asset " + path + " is not a regular file";
        return r;
    }
    // Opened at the end, so that tellg() gives the size, which is tested before the buffer is
    // allocated.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        r.error = "cannot open scene asset " + path;
        return r;
    }
    std::streamoff size = in.tellg();
    if (size < 0 || static_cast<std::uint64_t>(size) > format::kMaxFileSize) {
        r.error = "scene asset " + path + " has an implausible size";
        return r;
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    in.seekg(0);
    if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), size)) {
        r.error = "cannot read scene asset " + path;
        return r;
    }
    r = loadFromMemory(bytes);
    if (!r.ok()) r.error = path + ": " + r.error;
    return r;
}

}  // namespace asset
