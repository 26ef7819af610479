#pragma once
// The packed scene asset, loaded once for the popup tests, and walks over its popup symbols.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "asset/loader.h"
#include "scene/symbol.h"

namespace popups_test {

const std::shared_ptr<const asset::Asset>& packedAsset();

// The symbols the seven popups reach through their placements.
std::vector<const scene::SymbolDef*> popupSymbols();

// A text placed by a popup symbol: where, with which style and text, and for which
// language ("" when the symbol has no language frames).
struct PlacedText {
    const scene::SymbolDef* owner;
    const scene::Placement* placement;
    const scene::SymbolDef* style;
    std::string text;
    std::string lang;
};
std::vector<PlacedText> popupTexts();

// The notice kinds with the field each fills.
struct NoticeKind {
    std::string kind, field;
};
const std::vector<NoticeKind>& noticeKinds();

}  // namespace popups_test
