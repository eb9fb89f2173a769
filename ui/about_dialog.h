#pragma once

#include "window.h"

namespace ui {

// The version dialog: modeless and without an owner, kept off the taskbar, and destroyed when
// it closes, so every showing starts from fillTexts().
class AboutDialog final : public Window {
public:
    explicit AboutDialog(Desktop &desktop);

    PictureBox *iconBox{};
    Label *titleLabel{};
    Label *versionLabel{};
    Label *descriptionLabel{};
    CommandButton *okButton{};

private:
    void fillTexts();
    void okClicked();
};

} // namespace ui
