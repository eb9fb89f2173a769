#pragma once

#include "controls.h"

#include <QDialog>

namespace ui {

// The version dialog: modeless and without an owner, kept off the taskbar, and destroyed when
// it closes, so every showing starts from Form_Load.
class frmAbout : public QDialog {
    Q_OBJECT
public:
    frmAbout();

    PictureBox *picIcon{};
    Label *lblTitle{};
    Label *lblVersion{};
    Label *lblDescription{};
    CommandButton *cmdOK{};

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void Form_Load();
    void cmdOK_Click();
};

} // namespace ui
