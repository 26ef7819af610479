#pragma once
// The three-page help booklet of the hub: while a page is open the scene's own controls
// that it explains are shown and the others hidden, so its callouts point at live controls.
#include "scene/element.h"

namespace quorvel::container::content {

class mainTotalEvent;

class helpBooklet {
public:
    explicit helpBooklet(mainTotalEvent& hub) : hub_(hub) {}
    ~helpBooklet();
    // Opens on page 1; the help button's light goes out for good.
    void FhelpPop();
    void FhelpNext();
    void FhelpPrev();
    void FhelpClose();
    // 0 while closed, else the page shown.
    int page() const { return page_; }

private:
    scene::Element* root() const;
    scene::Element* pop() const;
    scene::Element* ground() const;
    scene::Element* inner() const;
    void showPage(int n);
    void startPage2Demos();
    void wire(bool on);

    mainTotalEvent& hub_;
    int page_ = 0;
};

}  // namespace quorvel::container::content
