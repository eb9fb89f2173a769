#include "js_page.h"

#include "language.h"

#include <emscripten.h>

#include <algorithm>

#include <cstdint>

// page_library.js. Texts go as UTF-16, colours as UTF-8 CSS, both terminated by a zero.
extern "C" {
void potetoko_page_init(const char *lang, const char16_t *ended, const char16_t *again,
                        const char16_t *close, const char16_t *menu, const char16_t *separator);
void potetoko_player_languages(char *buffer, int size);
void potetoko_system_color(const char *keyword, std::uint8_t *rgb);
void potetoko_beep();
void potetoko_open_window(int window, const char *name, int dialog, int width, int height);
void potetoko_set_window_caption(int window, const char16_t *caption);
void potetoko_describe(int element, const char16_t *description);
void potetoko_set_window_background(int window, const char *css);
void potetoko_set_window_icon(int window, int picture);
void potetoko_add_menu_entry(int window, int entry, const char *name, const char16_t *caption);
// Three ints a step: the control, where Tab goes from it, where Shift+Tab goes.
void potetoko_set_tab_steps(int window, const int *steps, int count);
void potetoko_set_window_buttons(int window, int defaultButton, int cancelButton);
void potetoko_raise_window(int window, int first);
void potetoko_add_arrangement(int window, int landscape, int width, int height, int clearX,
                              int clearY, int clearWidth, int clearHeight);
void potetoko_arrange(int element, int landscape, int x, int y, int width, int height,
                      int fontPixels, double scale);
void potetoko_close_window(int window);
void potetoko_add_label(int window, int label, const char *name, int x, int y, int width,
                        int height, int fontPixels, int align, int bordered, int opaque,
                        int fittedLines, int decoration);
void potetoko_set_label(int label, const char16_t *caption, const char16_t *spoken,
                        const char *back, const char *text);
void potetoko_add_button(int window, int button, const char *name, int x, int y, int width,
                         int height, int fontPixels, const char16_t *caption);
void potetoko_set_button_enabled(int button, int enabled);
void potetoko_add_picture(int window, int box, const char *name, int x, int y, int width,
                          int height, int bordered, const char16_t *spoken);
void potetoko_show_picture(int box, int picture, int left, int visible);
void potetoko_define_picture(int picture, int width, int height, const std::uint32_t *argb);
void potetoko_forget_picture(int picture);
void potetoko_add_line(int window, int line, const char *name, int x, int y, int width, int height);
void potetoko_set_line_color(int line, const char *css);
int potetoko_has_focus(int control);
void potetoko_focus(int control);
void potetoko_start_timer(int timer, int periodMs);
void potetoko_stop_timer(int timer);
void potetoko_show_box(int box, const char16_t *title, const char16_t *text);
void potetoko_hide_box(int box);
void potetoko_announce(const char16_t *text);
void potetoko_show_end_notice(int shown);
}

namespace ui::web {

namespace {

// As page_library.js packs an event: the kind above the low 24 bits of the target.
Event unpack(int packed) {
    return {static_cast<EventKind>(packed >> 24), packed & 0xFFFFFF};
}

std::function<void(const Event &)> &listener() {
    static std::function<void(const Event &)> listening;
    return listening;
}

int alignIndex(Align align) {
    switch (align) {
    case Align::Right:
        return 1;
    case Align::Center:
        return 2;
    case Align::Left:
        break;
    }
    return 0;
}

} // namespace

JsPage::JsPage() {
    std::string lang = language();
    std::replace(lang.begin(), lang.end(), '_', '-');
    potetoko_page_init(lang.c_str(), tr(u"ゲームはおわりました。").c_str(),
                       tr(u"あたらしいゲームをはじめる").c_str(), tr(u"閉じる").c_str(),
                       tr(u"メニュー").c_str(), announcementSeparator().c_str());
}

std::vector<std::string> JsPage::playerLanguages() {
    char buffer[512] = {};
    potetoko_player_languages(buffer, sizeof buffer);
    return languageList(buffer);
}

void JsPage::listen(std::function<void(const Event &)> listening) {
    listener() = std::move(listening);
}

Rgb JsPage::systemColor(SystemColor color) {
    std::uint8_t rgb[3]{};
    potetoko_system_color(cssOf(color).c_str(), rgb);
    return {rgb[0], rgb[1], rgb[2]};
}

void JsPage::beep() {
    potetoko_beep();
}

void JsPage::openWindow(int window, const std::string &name, Window::Style style, int width,
                        int height) {
    potetoko_open_window(window, name.c_str(), style == Window::Style::FixedDialog, width, height);
}

void JsPage::setWindowCaption(int window, const Text &caption) {
    potetoko_set_window_caption(window, caption.c_str());
}

void JsPage::describe(int element, const Text &description) {
    potetoko_describe(element, description.c_str());
}

void JsPage::setWindowBackground(int window, const std::string &css) {
    potetoko_set_window_background(window, css.c_str());
}

void JsPage::setWindowIcon(int window, int picture) {
    potetoko_set_window_icon(window, picture);
}

void JsPage::addMenuEntry(int window, int entry, const std::string &name, const Text &caption) {
    potetoko_add_menu_entry(window, entry, name.c_str(), caption.c_str());
}

void JsPage::setTabSteps(int window, const std::vector<TabStep> &steps) {
    std::vector<int> packed;
    for (const TabStep &step : steps)
        packed.insert(packed.end(), {step.control, step.next, step.previous});
    potetoko_set_tab_steps(window, packed.data(), static_cast<int>(steps.size()));
}

void JsPage::setWindowButtons(int window, int defaultButton, int cancelButton) {
    potetoko_set_window_buttons(window, defaultButton, cancelButton);
}

void JsPage::raiseWindow(int window, int first) {
    potetoko_raise_window(window, first);
}

void JsPage::addArrangement(int window, const Arrangement &arrangement) {
    const PixelRect &clear = arrangement.uncovered;
    potetoko_add_arrangement(window, arrangement.shape == Arrangement::Shape::Landscape,
                             arrangement.width, arrangement.height, clear.x, clear.y, clear.width,
                             clear.height);
}

void JsPage::arrange(int element, Arrangement::Shape shape, const ArrangedPlace &place) {
    potetoko_arrange(element, shape == Arrangement::Shape::Landscape, place.rect.x, place.rect.y,
                     place.rect.width, place.rect.height, place.fontPixels, place.scale);
}

void JsPage::closeWindow(int window) {
    potetoko_close_window(window);
}

void JsPage::addLabel(int window, int label, const std::string &name, const LabelLook &look) {
    potetoko_add_label(window, label, name.c_str(), look.place.x, look.place.y, look.place.width,
                       look.place.height, emPixels(look.font), alignIndex(look.align),
                       look.bordered, look.opaque, look.fittedLines, look.decoration);
}

void JsPage::setLabel(int label, const Text &caption, const Text &spoken, const std::string &back,
                      const std::string &text) {
    potetoko_set_label(label, caption.c_str(), spoken.c_str(), back.c_str(), text.c_str());
}

void JsPage::addButton(int window, int button, const std::string &name, PixelRect place,
                       FontSize font, const Text &caption) {
    potetoko_add_button(window, button, name.c_str(), place.x, place.y, place.width, place.height,
                        emPixels(font), caption.c_str());
}

void JsPage::setButtonEnabled(int button, bool enabled) {
    potetoko_set_button_enabled(button, enabled);
}

void JsPage::addPicture(int window, int box, const std::string &name, PixelRect place,
                        bool bordered, const Text &spoken) {
    potetoko_add_picture(window, box, name.c_str(), place.x, place.y, place.width, place.height,
                         bordered, spoken.c_str());
}

void JsPage::showPicture(int box, int picture, int left, bool visible) {
    potetoko_show_picture(box, picture, left, visible);
}

void JsPage::definePicture(int picture, const Bitmap &bitmap) {
    potetoko_define_picture(picture, bitmap.width, bitmap.height, bitmap.pixels.data());
}

void JsPage::forgetPicture(int picture) {
    potetoko_forget_picture(picture);
}

void JsPage::addLine(int window, int line, const std::string &name, PixelRect place) {
    potetoko_add_line(window, line, name.c_str(), place.x, place.y, place.width, place.height);
}

void JsPage::setLineColor(int line, const std::string &css) {
    potetoko_set_line_color(line, css.c_str());
}

bool JsPage::hasFocus(int control) {
    return potetoko_has_focus(control) != 0;
}

void JsPage::focus(int control) {
    potetoko_focus(control);
}

void JsPage::startTimer(int timer, int periodMs) {
    potetoko_start_timer(timer, periodMs);
}

void JsPage::stopTimer(int timer) {
    potetoko_stop_timer(timer);
}

void JsPage::showBox(int box, const Text &title, const Text &text) {
    potetoko_show_box(box, title.c_str(), text.c_str());
}

void JsPage::hideBox(int box) {
    potetoko_hide_box(box);
}

void JsPage::announce(const Text &text) {
    potetoko_announce(text.c_str());
}

void JsPage::showEndNotice(bool shown) {
    potetoko_show_end_notice(shown);
}

} // namespace ui::web

// Each event of the page, called by page_library.js in a task of its own.
extern "C" EMSCRIPTEN_KEEPALIVE void potetoko_event(int packed) {
    if (ui::web::listener())
        ui::web::listener()(ui::web::unpack(packed));
}
