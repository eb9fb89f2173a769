#pragma once

#include "page.h"

namespace ui::web {

// The page as the browser holds it: the functions of page_library.js, linked into the program.
class JsPage final : public Page {
public:
    // Builds the page in the language chosen (chooseLanguage()).
    JsPage();
    // The player's languages as the page knows them, for chooseLanguage().
    static std::vector<std::string> playerLanguages();

    void listen(std::function<void(const Event &)> listener) override;
    Rgb systemColor(SystemColor color) override;
    void beep() override;

    void openWindow(int window, const std::string &name, Window::Style style, int width,
                    int height) override;
    void setWindowCaption(int window, const Text &caption) override;
    void describe(int element, const Text &description) override;
    void setWindowBackground(int window, const std::string &css) override;
    void setWindowIcon(int window, int picture) override;
    void addMenuEntry(int window, int entry, const std::string &name, const Text &caption) override;
    void setTabSteps(int window, const std::vector<TabStep> &steps) override;
    void setWindowButtons(int window, int defaultButton, int cancelButton) override;
    void raiseWindow(int window, int first) override;
    void addArrangement(int window, const Arrangement &arrangement) override;
    void arrange(int element, Arrangement::Shape shape, const ArrangedPlace &place) override;
    void closeWindow(int window) override;

    void addLabel(int window, int label, const std::string &name, const LabelLook &look) override;
    void setLabel(int label, const Text &caption, const Text &spoken, const std::string &back,
                  const std::string &text) override;
    void addButton(int window, int button, const std::string &name, PixelRect place, FontSize font,
                   const Text &caption) override;
    void setButtonEnabled(int button, bool enabled) override;
    void addPicture(int window, int box, const std::string &name, PixelRect place, bool bordered,
                    const Text &spoken) override;
    void showPicture(int box, int picture, int left, bool visible) override;
    void definePicture(int picture, const Bitmap &bitmap) override;
    void forgetPicture(int picture) override;
    void addLine(int window, int line, const std::string &name, PixelRect place) override;
    void setLineColor(int line, const std::string &css) override;

    bool hasFocus(int control) override;
    void focus(int control) override;

    void startTimer(int timer, int periodMs) override;
    void stopTimer(int timer) override;

    void showBox(int box, const Text &title, const Text &text) override;
    void hideBox(int box) override;
    void announce(const Text &text) override;
    void showEndNotice(bool shown) override;
};

} // namespace ui::web
