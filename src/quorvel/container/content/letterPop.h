#pragma once
// The review letter and the update letter of the hub: an envelope opens, and when it
// brings the sheet in ("letter_sheet_in") it shows the UI language before it is drawn; when it
// announces "letter_frame_end" the answers are wired.
#include <memory>
#include <string>
#include <vector>

#include "scene/clip.h"

namespace quorvel::container::content {

class mainTotalEvent;

class letterPop {
public:
    enum Kind { Review, Update };
    letterPop(mainTotalEvent& hub, Kind kind) : hub_(hub), kind_(kind) {}
    ~letterPop();
    // Opens the letter from the start of its envelope (closing it first when it is open).
    void Fopen();
    // Closes it; a pending fill-in is dropped.
    void Fclose();
    // The answer that leads to the store: closes, then this edition's store page.
    void Fyes();
    bool isOpen() const { return open_; }
    // The letter's popup: review_pop_mc or update_pop_mc.
    const char* popName() const { return kind_ == Review ? "review_pop_mc" : "update_pop_mc"; }

private:
    scene::Element* pop() const;
    scene::Clip* envelope() const;
    scene::Clip* sheet() const;
    scene::Clip* invite() const;
    void FletterSheetIn();
    void FletterFrameEnd();
    void FotherStore();
    void answer(scene::Element* button, unsigned long tag, void (letterPop::*fn)());
    void unwire();

    mainTotalEvent& hub_;
    Kind kind_;
    bool open_ = false;
    std::vector<std::pair<std::weak_ptr<scene::Element>, unsigned long>> wired_;
};

}  // namespace quorvel::container::content
