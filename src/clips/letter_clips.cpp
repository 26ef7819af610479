// The letter's envelope and its opening motion.
#include "clips/behaviours.h"
#include "clips/detail.h"

namespace clips::detail {

void registerLetters() {
    on(cls::letterEnvelope, 1, [](scene::Clip& c) {
        c.stop();
        if (scene::Clip* b = clipAt(c, "letter_btn_mc")) b->gotoAndStop(1);
    });
    on(cls::letterEnvelope, 2, [](scene::Clip& c) {
        if (scene::Clip* b = clipAt(c, "letter_btn_mc")) b->gotoAndPlay(1);
    });
    // The sheet comes in at 12: it is filled in before it is drawn; the answers at 32.
    on(cls::letterEnvelope, 12, [](scene::Clip& c) { c.dispatch("letter_sheet_in"); });
    on(cls::letterEnvelope, 32, [](scene::Clip& c) { c.dispatch("letter_frame_end"); });
    on(cls::letterEnvelope, 46, [](scene::Clip& c) { c.stop(); });

    on(cls::letterOpening, 1, [](scene::Clip& c) {
        if (scene::Clip* g = clipAt(c, "go_other_link_mc")) g->gotoAndStop(1);
    });
    on(cls::letterOpening, 11, [](scene::Clip& c) {
        if (scene::Clip* g = clipAt(c, "go_other_link_mc")) g->gotoAndPlay(2);
    });
    on(cls::letterOpening, 24, [](scene::Clip& c) { c.stop(); });
}

}  // namespace clips::detail
