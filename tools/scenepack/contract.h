#pragma once
// The contract: what the app's behaviours expect of the scene, checked at build time.
//
//   element ground_mc/ground_mc/tree_mc kind=clip frames=3 labels=on,off class=트리 children=a,b
//   text    title_mc/title_mc_/title_txt
//   export  snow_ball_mc kind=clip
//   class   별_2 at=1,2,31 labels=DOWN,start        (at: frames that must exist)
//   event   remove_snow_event class=심볼59_233 frame=53
//   languages help_pop_mc/help_page_1_mc fields=t1,t2
//   sound   snow_touch
// Paths are instance names from the root symbol, each a child (on any frame) of the one before.
#include <set>
#include <string>
#include <vector>

#include "asset/asset_data.h"

namespace scenepack {

struct ContractResult {
    std::vector<std::string> errors;    // "contract: PATH: what (expected by contract line N)"
    std::vector<std::string> warnings;
    int lines = 0;                      // statements checked
};

// `droppedSounds` are declared sounds left out for want of a sound directory: their
// contract lines warn instead of failing.
// `name` is how messages call the file ("contract" for contract.txt).
ContractResult checkContract(const std::string& contractText, const std::string& name, const asset::AssetData& data,
                             const std::set<std::string>& droppedSounds);

}  // namespace scenepack
