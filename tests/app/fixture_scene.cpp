/*
 * Builds a small scene library in code and hands it out as if it had been loaded. Helpers make
 * symbols (clips with plain box art) and placements, and playerScene() adds them from the
 * innermost outward, since a placement names its symbol by string, then marks "root" as the top.
 * The notice strip comes from two lists, kinds and languages, whose order gives the frame numbers.
 * Loader notes the address it was asked for and answers later through the main queue, building a
 * new library for each load so that loads share no clips.
 */
#include "fixture_scene.h"

#include "platform/main_queue.h"
#include "scene/clip.h"

namespace fixture {

using namespace scene;

namespace {

// The order gives the frames of each notice's language clip: ko is frame 1, ar 5, fr 8. The loop
// in playerScene() reads eight entries, so the list must not get shorter.
const std::vector<std::string> kLangs = {"ko", "en", "it", "zh", "ar", "ja", "es", "fr"};

ArtPtr box(double w, double h, const std::string& id) {
    auto a = std::make_shared<Art>();
    a->id = id;
    a->bounds = {0, 0, w, h};
    return a;
}

// Without autoplay a clip stays on its frame until code moves it, so a test can read frame numbers
// without a running animation changing them. A null art makes a pure container.
SymbolDef clip(const std::string& name, int frames, ArtPtr art = nullptr) {
    SymbolDef d;
    d.name = name;
    d.frames = frames;
    d.art = std::move(art);
    d.autoplay = false;
    return d;
}

// The field's name depends on the kind: the timer text and the two volume texts have names of
// their own, the rest share one.
std::string fieldFor(const std::string& kind) {
    if (kind == "timer_start") return "timer_txt";
    if (kind == "vol_con" || kind == "effect_vol_con") return "vol_txt";
    return "ar_txt";
}

}  // namespace

// One keyframe, set on the first frame of the range, so the child stands still for as long as it
// is placed.
Placement at(int id, const std::string& name, const std::string& symbol, int first, int last, double x, double y) {
    Placement p;
    p.id = id;
    p.name = name;
    p.symbol = symbol;
    p.first = first;
    p.last = last;
    Keyframe k;
    k.frame = first;
    k.t.x = x;
    k.t.y = y;
    p.keys.push_back(k);
    return p;
}

// The position in this list is the notice frame less one: music_stop has index 9 and so stands on
// frame 10. The list is built once and the reference stays good until the program ends.
const std::vector<std::string>& noticeKinds() {
    static const std::vector<std::string> k = {
        "timer_start", "timer_off", "vol_con", "effect_vol_con", "play_only", "random_all_play", "play_all",
        "prev_music", "next_music", "music_stop", "music_play", "fire_on", "fire_off", "footPrint_on",
        "footPrint_off", "river_on", "river_off", "snow_on", "snow_off"};
    return k;
}

std::string noticeText(const std::string& kind, const std::string& lang) {
    if (lang == "ar") return kind == "vol_con" || kind == "effect_vol_con" ? "مستوى الصوت" : "تم التشغيل";
    return lang + " " + kind;
}

std::shared_ptr<Library> playerScene() {
    auto lib = Library::create();
    SymbolDef text;
    text.name = "text";
    text.kind = SymbolKind::Text;
    lib->add(text);
    lib->add(clip("plain", 1, box(40, 40, "plain")));
    lib->add(clip("two", 2, box(40, 40, "two")));
    lib->add(clip("three", 3, box(40, 40, "three")));
    lib->add(clip("light", 20, box(10, 10, "light")));
    lib->add(clip("strip_anim", 10, box(10, 10, "point")));

    // A row: 60 wide, frame 2 highlighted, a lock and a separator line.
    SymbolDef row = clip("list_mc", 2, box(60, 30, "row"));
    // No placement here uses the row, and it is the one symbol marked exported; list_set, further
    // down, starts without children.
    row.exported = true;
    row.placements = {at(1, "lock_mc", "plain", 1, 2), at(2, "line_mc", "plain", 1, 2)};
    lib->add(row);

    SymbolDef mou = clip("mou", 1);
    mou.placements = {at(1, "point_mc", "strip_anim", 1, 1)};
    lib->add(mou);
    SymbolDef arrow = clip("arrow_btn", 10, box(40, 40, "arrow"));
    arrow.placements = {at(1, "mou_mc", "mou", 1, 10)};
    lib->add(arrow);

    SymbolDef letterBox = clip("letter_box", 1, box(30, 30, "box"));
    letterBox.placements = {at(1, "latter_mc", "two", 1, 1)};
    lib->add(letterBox);
    SymbolDef tree = clip("tree", 1);
    tree.placements = {at(1, "vol_tree_mc", "plain", 1, 1)};
    lib->add(tree);
    SymbolDef inner = clip("inner_ground", 1);
    inner.placements = {at(1, "home_btn", "two", 1, 1, 200, 100), at(2, "prev_btn", "arrow_btn", 1, 1, 100, 100),
                        at(3, "next_btn", "arrow_btn", 1, 1, 300, 100), at(4, "tree_mc", "tree", 1, 1, 20, 20),
                        at(5, "latter_box", "letter_box", 1, 1, 400, 20)};
    lib->add(inner);
    lib->add(clip("list_set", 1));
    // The ground holds a child with the name it has itself in the root, hence paths such as
    // ground_mc/ground_mc/home_btn.
    SymbolDef ground = clip("ground", 1);
    ground.placements = {at(1, "ground_mc", "inner_ground", 1, 1), at(2, "list_set_mc", "list_set", 1, 1, 240, 200)};
    lib->add(ground);

    SymbolDef panel = clip("title_panel", 1);
    panel.placements = {at(1, "title_txt", "text", 1, 1), at(2, "time_txt", "text", 1, 1, 0, 20)};
    lib->add(panel);
    SymbolDef title = clip("title", 1);
    title.placements = {at(1, "title_mc_", "title_panel", 1, 1), at(2, "title_mc2_", "title_panel", 1, 1)};
    lib->add(title);

    SymbolDef help = clip("help_button", 1, box(40, 40, "help"));
    help.placements = {at(1, "notice_btn_light_mc", "light", 1, 1)};
    lib->add(help);

    SymbolDef timer = clip("timer", 1);
    Placement min = at(1, "min_txt", "text", 1, 1);
    min.text = "0";
    timer.placements = {min};
    lib->add(timer);

    // The notice strip: one frame per kind, each with a language clip of its own.
    SymbolDef notice = clip("notice", static_cast<int>(noticeKinds().size()));
    int id = 1;
    for (size_t k = 0; k < noticeKinds().size(); ++k) {
        const std::string& kind = noticeKinds()[k];
        // Each kind gets its own eight-frame clip. For vol_con in Arabic: index 2 puts it on
        // notice frame 3, there notice_lang_vol_con on frame 5 shows a vol_txt field with the
        // Arabic volume text.
        SymbolDef langs = clip("notice_lang_" + kind, 8);
        for (int f = 1; f <= 8; ++f) {
            langs.labels[kLangs[f - 1]] = f;
            Placement p = at(f, fieldFor(kind), "text", f, f);
            p.text = noticeText(kind, kLangs[f - 1]);
            langs.placements.push_back(p);
        }
        lib->add(langs);
        const int frame = static_cast<int>(k) + 1;
        notice.labels[kind] = frame;
        // All these children are named notice_mc_, so one path finds the current one; the running
        // id and the one-frame range keep them apart.
        notice.placements.push_back(at(id++, "notice_mc_", langs.name, frame, frame));
    }
    lib->add(notice);
    SymbolDef strip = clip("touch_notice", 60);
    strip.placements = {at(1, "notice_mc", "notice", 1, 60)};
    lib->add(strip);

    SymbolDef root = clip("root", 1);
    root.placements = {
        at(1, "ground_mc", "ground", 1, 1, 0, 600), at(2, "title_mc", "title", 1, 1, 240, 480),
        at(3, "roop_mc", "three", 1, 1, 400, 380), at(4, "help_btn", "help_button", 1, 1, 20, 20),
        at(5, "reward_video_btn", "two", 1, 1, 80, 20), at(6, "timer_mc", "timer", 1, 1, 300, 20),
        at(7, "vol_con_set_mc", "plain", 1, 1, 40, 300), at(8, "reward_info_pop_mc", "plain", 1, 1, 40, 200),
        at(9, "touch_notice_mc", "touch_notice", 1, 1, 240, 90), at(10, "help_pop_mc", "plain", 1, 1),
        at(11, "review_pop_mc", "plain", 1, 1), at(12, "update_pop_mc", "plain", 1, 1),
        at(13, "all_block_btn", "plain", 1, 1), at(14, "moon_mc", "plain", 1, 1, 350, 170)};
    lib->add(root);
    lib->setRoot("root");
    return lib;
}

void Loader::load(const std::string& address, std::function<void(platform::LoadedScene)> done) {
    addresses.push_back(address);
    // Posted, not called, so done runs after load() has returned. The closure holds done and
    // nothing of the loader, so it does not need the loader to be alive.
    platform::mainQueue().post([done] {
        auto lib = playerScene();
        platform::LoadedScene s;
        s.ok = true;
        s.library = lib;
        s.root = std::dynamic_pointer_cast<Clip>(lib->instantiate("root"));
        done(s);
    });
}

}  // namespace fixture
