/*
 * Builds a small fixed dialog with an icon, the program's title and version, a message and an OK
 * button; the constructor creates the controls, Form_Load() fills in the texts, and OK closes the
 * dialog through the desktop.
 */
#include "frm_about.h"

#include "desktop.h"
#include "identity.h"
#include "product.h"

#include <string>

namespace ui {

frmAbout::frmAbout(Desktop &desktop)
    : Window(desktop, "frmAbout", Style::FixedDialog, 3360, 3090) {
    setScreenPosition({2910, 3150});
    constexpr Color face = SystemColor::ButtonFace;
    constexpr Color text = SystemColor::ButtonText;

    picIcon = add<PictureBox>("picIcon", TwipsRect{240, 240, 540, 540}, iconPicture());
    picIcon->setBordered(true);
    picIcon->setAccessibleName(u"ぽてとこのアイコン");

    lblTitle = add<Label>("lblTitle", TwipsRect{840, 240, 2325, 480}, FontSize::Pt1575, Text{},
                          face, black);
    lblVersion = add<Label>("lblVersion", TwipsRect{840, 840, 2325, 225}, FontSize::Default, Text{},
                            face, text);
    lblDescription =
        add<Label>("lblDescription", TwipsRect{840, 1125, 2115, 1290}, FontSize::Default,
                   u"ご感想や不具合のお知らせは、配布元の連絡先までお寄せください。"
                   u"がんばって予想してねっ。",
                   face, black);

    cmdOK = add<CommandButton>("cmdOK", TwipsRect{1080, 2640, 1310, 345}, FontSize::Default, u"OK");
    cmdOK->setDefault(true);
    cmdOK->setCancel(true);
    cmdOK->onClick = [this] {
        cmdOK_Click();
    };

    setTabOrder({cmdOK, picIcon});
    // Must come after the labels exist, since it writes into lblVersion and lblTitle, which are
    // created empty.
    Form_Load();
}

void frmAbout::Form_Load() {
    const auto number = [](int value) {
        return fromAscii(std::to_string(value));
    };
    setCaption(applicationTitle + u"のﾊﾞｰｼﾞｮﾝ情報");
    // Joins three numbers with dots, so 1, 2 and 3 would read 1.2.3 after the prefix.
    lblVersion->setCaption(u"ﾊﾞｰｼﾞｮﾝ " + number(versionMajor) + u"." + number(versionMinor) + u"." +
                           number(versionRevision));
    lblTitle->setCaption(applicationTitle);
}

void frmAbout::cmdOK_Click() {
    // Takes the dialog off the screen but leaves this object to its owner; Desktop allows the call
    // from a window's own handler.
    desktop().close(*this);
}

} // namespace ui
