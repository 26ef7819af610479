#pragma once
// The content of a compiled asset as plain data: what the packer builds and the loader reads.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "scene/symbol.h"

namespace asset {

struct Sound {
    std::string format;               // "wav", "ogg" or "mp3"
    std::vector<std::uint8_t> bytes;  // the file as it was
};

struct AssetData {
    std::string root;                      // name of the root symbol (a clip)
    std::vector<scene::ArtPtr> arts;       // every drawing once; symbols point into this list
    std::vector<scene::SymbolDef> symbols;
    std::map<std::string, Sound> sounds;   // by sound id
};

// Encodes to the compiled format (format.h). Art pointers of the symbols must be in `arts`.
std::vector<std::uint8_t> encode(const AssetData& data);

// Decodes the compiled format; on failure returns false and says why in `error`.
bool decode(const std::uint8_t* bytes, std::size_t size, AssetData& out, std::string& error);

// Checks the references and limits of decoded or freshly built data: unknown symbols,
// spans, keyframes, labels, sounds, masks, nesting. Returns "" when sound.
std::string validate(const AssetData& data);

}  // namespace asset
