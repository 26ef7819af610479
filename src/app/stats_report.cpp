/*
 * Prints the running app's controls and playing state as text lines on standard output. A
 * Reporter's timer drives it: each tick reads the player, prints the controls once when they are
 * due, then prints the state. printControls walks the scene and uses placeOf to turn each control
 * into a picture point, while printState combines the player's snapshot with live sound and text
 * objects. Both flush at the end, so a reader on a pipe gets each report promptly.
 */
#include "app/stats_report.h"

#include <cstdio>
#include <string>

#include "app/player_commands.h"
#include "quorvel/container/content/mainContent.h"
#include "quorvel/container/content/playMusicEffectSnd.h"
#include "scene/press_point.h"
#include "scene/text_field.h"

namespace app::stats {

namespace {
// A picture point where a press reaches `e`, among the points the picture shows.
scene::Point placeOf(const scene::Stage& stage, const Picture& picture, const scene::Element& e) {
    // The size is read anew for each control, so a resized window is followed. Points on the right
    // or bottom edge are outside: in a picture 800 wide, x may reach just under 800.
    const auto [w, h] = picture.size();
    const scene::Point p = scene::pressPoint(stage, e, [&](scene::Point s) {
        const scene::Point q = picture.toPixels(s);
        return q.x >= 0 && q.y >= 0 && q.x < w && q.y < h;
    });
    return picture.toPixels(p);
}
}  // namespace

void printControls(const scene::Stage& stage, const Picture& picture) {
    auto* holder = player::holder();
    if (!holder || !holder->content) return;
    // A std::function because the lambda calls itself by name.
    std::function<void(scene::Element&, const std::string&)> walk = [&](scene::Element& e, const std::string& path) {
        // A hidden element ends the walk for its whole subtree, so shown children of a hidden
        // parent are not listed.
        if (!e.visible()) return;
        if (e.hasListeners(scene::ev::press) || e.hasListeners(scene::ev::click)) {
            scene::Point c = placeOf(stage, picture, e);
            std::printf("lullora: control %s at %.0f %.0f (%s)\n", e.name().empty() ? "-" : e.name().c_str(), c.x,
                        c.y, path.c_str());
        }
        // The root's own name is left out, so paths start at its children and can be passed to
        // find on the content.
        for (auto& child : e.children()) walk(*child, path.empty() ? child->name() : path + "/" + child->name());
    };
    walk(*holder->content, "");
    // The nature sounds' places and the effect-volume controls, by path.
    for (const char* path : {"ground_mc/fire_mc", "ground_mc/footPrint_mc", "ground_mc/river_mc/river_btn",
                             "vol_con_btn", "vol_con_set_mc/vol_close_btn", "vol_con_set_mc/fire_btn",
                             "vol_con_set_mc/fire_bar_mc/circle_mc"}) {
        // These are looked up whether or not they are visible or have listeners, so one that the
        // walk also found is printed twice, here with its path as the name.
        scene::Element* e = holder->content->find(path);
        if (!e) continue;
        scene::Point c = placeOf(stage, picture, *e);
        std::printf("lullora: control %s at %.0f %.0f\n", path, c.x, c.y);
    }
    std::fflush(stdout);
}

void printState() {
    auto* holder = player::holder();
    PlayerState s = player::state();
    if (!s.ready || !holder) return;
    // Volumes as they are used (a stored value out of range counts as its nearest end).
    for (const PlayerState::Effect& fx : s.effects) {
        // "on" is the effect's setting, "playing" whether its sound runs now; the two can differ,
        // so both are printed.
        auto& f = holder->playMusicEffectSndObj->effect(fx.name);
        std::printf("lullora: effect %s %s %s volume %.2f\n", fx.name.c_str(), fx.on ? "on" : "off",
                    f.sh && f.sh->playing() ? "playing" : "silent", fx.volume);
    }
    // The title is the text on the screen, not the snapshot's title; "-" stands when the field is
    // not found.
    std::string title = "-";
    if (scene::Element* e = holder->content->find("title_mc/title_mc_/title_txt"); e && e->asText())
        title = e->asText()->text();
    // Playing: the playing look with a track that plays or is on its way (none, or one whose
    // load failed, plays nothing).
    const bool playing = s.playing && s.track > 0 && !s.loadFailed;
    std::printf("lullora: music \"%s\" at %.0f ms %s %s volume %.2f |", title.c_str(), s.positionMs,
                playing ? "playing" : "stopped", s.roopMode.c_str(), s.musicVol);
    for (auto& fx : s.effects) std::printf(" %s %s %.2f", fx.name.c_str(), fx.on ? "on" : "off", fx.volume);
    std::printf("\n");
    if (scene::Element* t = holder->content->find("timer_mc"); t && t->visible())
        if (scene::Element* m = t->child("min_txt"); m && m->asText())
            std::printf("lullora: sleep timer %s\n", m->asText()->text().c_str());
    std::fflush(stdout);
}

// The stage is held by reference and must outlive the Reporter. The tick captures this, and the
// Reporter owns the timer.
Reporter::Reporter(const scene::Stage& stage, Picture picture)
    : stage_(stage), picture_(std::move(picture)), timer_(std::make_unique<platform::Timer>(1000, 0)) {
    timer_->onTick = [this] {
        auto* holder = player::holder();
        if (!player::state().ready || !holder) return;
        // reports_ grows only on ticks where the player is ready but the volume tree is missing,
        // because || stops at the first true side. Without the tree, the fourth such tick prints
        // the controls.
        if (!placed_ && (holder->treeVolObj || ++reports_ > 3)) {
            printControls(stage_, picture_);
            placed_ = true;
        }
        printState();
    };
    timer_->start();
}

void Reporter::report() {
    if (!player::state().ready) return;
    printControls(stage_, picture_);
    // Marks the controls as printed, so a later tick gives only the state.
    placed_ = true;
    printState();
}

}  // namespace app::stats
