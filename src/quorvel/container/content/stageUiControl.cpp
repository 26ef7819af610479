#include "quorvel/container/content/stageUiControl.h"

#include "SolutionMain.h"
#include "com/zentrova/Unicode.h"
#include "com/zentrova/UnicodeStatic.h"

namespace quorvel::container::content {

namespace {

void showAndStop(scene::Element* e, int frame) {
    if (scene::Clip* c = e ? e->asClip() : nullptr) c->gotoAndStop(frame);
}

void showAndStop(scene::Element* e, const std::string& label) {
    if (scene::Clip* c = e ? e->asClip() : nullptr) c->gotoAndStop(label);
}

// The Arabic help texts, in the order they are converted (paths inside help_pop_mc).
std::vector<std::string> arabicHelpFields(const std::string& theme) {
    std::vector<std::string> f = {"help_page_1_mc/reward_tip_mc/ar_txt"};
    for (int i = 1; i <= 7; ++i) f.push_back("help_page_1_mc/t" + std::to_string(i));
    f.push_back(theme == "ori" ? "help_page_2_mc/sunset_on_off_tip/t1" : "help_page_2_mc/snow_on_off_tip_mc/t1");
    f.push_back("help_page_2_mc/timer_tip_txt");
    if (theme == "rerede") f.push_back("help_page_2_mc/touch_tip_mc/t1");
    for (const char* n : {"prev_txt", "next_txt", "list_txt"}) f.push_back(std::string("help_page_2_mc/") + n);
    f.push_back("help_page_3_mc/e_vol_tip_mc/t1");
    f.push_back("help_page_3_mc/touch_tip_mc/t1");
    for (int i = 1; i <= 3; ++i) f.push_back("help_page_3_mc/t" + std::to_string(i));
    return f;
}

}  // namespace

stageUiControl::stageUiControl(std::shared_ptr<scene::Clip> root) : content(std::move(root)) {
    if (scene::Element* g = content ? content->child("ground_mc") : nullptr) ground_ori_y = g->y();
}

void stageUiControl::FstageUiControl() {
    FsetUILanguage();
    FsetDeviceForLayout();
}

void stageUiControl::FsetUILanguage() {
    if (!content) return;
    showAndStop(content->find("review_pop_mc/letter_mc"), 1);
    showAndStop(content->find("update_pop_mc/letter_mc"), 1);
    scene::Element* help = content->child("help_pop_mc");
    if (!help) return;
    for (const char* page : {"help_page_1_mc", "help_page_2_mc", "help_page_3_mc"})
        showAndStop(help->child(page), SolutionMain::defaultLan);
    const std::string& theme = SolutionMain::themeName;
    if (SolutionMain::defaultLan != "ar" || (theme != "ori" && theme != "rerede")) return;
    for (const std::string& path : arabicHelpFields(theme))
        if (scene::Element* e = help->find(path)) FchangeArabTxt(e->asText());
}

void stageUiControl::FsetDeviceForLayout() {
    // The per-aspect-class placement comes with the layout work; nothing moves yet.
}

void stageUiControl::FchangeArabTxt(scene::TextField* field) {
    if (!field) return;
    field->setText(com::zentrova::UnicodeStatic::convert(field->text()));
}

}  // namespace quorvel::container::content
