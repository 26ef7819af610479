/*
 * Loads the packed asset and flattens its popups into plain lists that the tests can loop over.
 * The walk starts from seven root symbols and follows placements through the library; popupTexts
 * then turns each text placement it meets into a row with its language and final wording. The rows
 * point into the library, which the static pointer in packedAsset keeps alive. A test must check
 * packedAsset() before it calls popupTexts(), which dereferences it straight away, while the table
 * of notice kinds needs no asset.
 */
#include "popup_asset.h"

#include <algorithm>
#include <map>
#include <set>

#include "preview/preview.h"

namespace popups_test {

const std::shared_ptr<const asset::Asset>& packedAsset() {
    // Runs on the first call only. The result is kept whatever it is, so a failed load is not
    // tried again.
    static std::shared_ptr<const asset::Asset> a = [] {
        asset::LoadResult r = asset::load(std::string(LULLORA_TEST_PACKAGE) + "/main");
        return r.asset;
    }();
    return a;
}

std::vector<const scene::SymbolDef*> popupSymbols() {
    std::vector<const scene::SymbolDef*> out;
    if (!packedAsset()) return out;
    const auto& lib = *packedAsset()->library();
    std::set<std::string> seen;
    std::vector<std::string> todo{"touch_notice", "help_pop", "review_pop", "update_pop",
                                  "vol_con_set", "reward_info_pop", "all_block"};
    while (!todo.empty()) {
        std::string n = todo.back();
        todo.pop_back();
        // Marking a name before it is looked up lists a symbol shared by several parents once and
        // ends the walk if placements form a loop.
        if (!seen.insert(n).second) continue;
        const scene::SymbolDef* d = lib.find(n);
        if (!d) continue;
        out.push_back(d);
        for (auto& p : d->placements) todo.push_back(p.symbol);
    }
    return out;
}

std::vector<PlacedText> popupTexts() {
    std::vector<PlacedText> out;
    const auto& lib = *packedAsset()->library();
    const auto& codes = preview::languageCodes();
    // A symbol placed on one language frame of its parent speaks that language.
    std::map<std::string, std::string> inherited;
    // This pass has to finish before the next one, because a symbol may come up in the list before
    // the parent that gives it a language. A placement counts when it lasts one frame and that
    // frame carries a language label: first 3, last 3 and "ko" on frame 3 give "ko". If a symbol
    // is placed on several such frames, emplace keeps the first label met.
    for (const scene::SymbolDef* d : popupSymbols())
        for (const auto& p : d->placements)
            for (const auto& [label, frame] : d->labels)
                if (p.first == p.last && p.first == frame && std::find(codes.begin(), codes.end(), label) != codes.end())
                    inherited.emplace(p.symbol, label);
    for (const scene::SymbolDef* d : popupSymbols()) {
        for (const auto& p : d->placements) {
            const scene::SymbolDef* s = lib.find(p.symbol);
            if (!s || s->kind != scene::SymbolKind::Text) continue;
            std::string lang;
            for (const auto& [label, frame] : d->labels)
                if (p.first == p.last && p.first == frame && std::find(codes.begin(), codes.end(), label) != codes.end())
                    lang = label;
            // The owner's own language frame wins. Otherwise the text takes the language of the
            // frame its owner is placed on, one level up and no further.
            if (lang.empty())
                if (auto it = inherited.find(d->name); it != inherited.end()) lang = it->second;
            // Text set on the placement replaces the text symbol's own.
            out.push_back({d, &p, s, p.text.value_or(s->text), lang});
        }
    }
    return out;
}

const std::vector<NoticeKind>& noticeKinds() {
    static const std::vector<NoticeKind> kinds = [] {
        // These three kinds write to a field of their own; the plain ones below share ar_txt, in
        // all languages and not just Arabic.
        std::vector<NoticeKind> k{{"timer_start", "timer_txt"}, {"vol_con", "vol_txt"}, {"effect_vol_con", "vol_txt"}};
        for (const char* plain : {"timer_off", "play_only", "random_all_play", "play_all", "prev_music", "next_music",
                                  "music_stop", "music_play", "fire_on", "fire_off", "footPrint_on", "footPrint_off",
                                  "river_on", "river_off", "rain_on", "rain_off", "wave_on", "wave_off", "snow_on",
                                  "snow_off"})
            k.push_back({plain, "ar_txt"});
        return k;
    }();
    return kinds;
}

}  // namespace popups_test
