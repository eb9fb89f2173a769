#pragma once

#include "window.h"

namespace ui {

// The version dialog: modeless and without an owner, kept off the taskbar, and destroyed when
// it closes, so every showing starts from Form_Load.
class frmAbout final : public Window {
public:
    explicit frmAbout(Desktop &desktop);

    PictureBox *picIcon{};
    Label *lblTitle{};
    Label *lblVersion{};
    Label *lblDescription{};
    CommandButton *cmdOK{};

private:
    void Form_Load();
    void cmdOK_Click();
};

} // namespace ui
