#include "about_dialog.h"

#include "desktop.h"
#include "identity.h"
#include "language.h"
#include "product.h"

#include <string>

namespace ui {

namespace {

// The design's name of every control: the name() it keeps, which the accessibility tree and the
// tests that find a control by name use.
namespace designName {

constexpr const char *window = "frmAbout";
constexpr const char *iconBox = "picIcon";
constexpr const char *titleLabel = "lblTitle";
constexpr const char *versionLabel = "lblVersion";
constexpr const char *descriptionLabel = "lblDescription";
constexpr const char *okButton = "cmdOK";

} // namespace designName

// On a phone the dialog keeps its design a little higher up, with an OK a finger can press in
// the column below the icon, so that it fits between the board's buttons and the finishing
// board, upright or on its side.
std::vector<Arrangement> thumbArrangements() {
    std::vector<Arrangement> arrangements;
    for (const Arrangement::Shape shape :
         {Arrangement::Shape::Portrait, Arrangement::Shape::Landscape}) {
        Arrangement compact{shape, 224, 158, {}, {}, {}};
        compact.regions = {{{0, 0, 3360, 2640}, 0, -8, 1}};
        compact.places = {{designName::okButton, {8, 109, 44, 44}}};
        arrangements.push_back(compact);
    }
    return arrangements;
}

} // namespace

AboutDialog::AboutDialog(Desktop &desktop)
    : Window(desktop, designName::window, Style::FixedDialog, 3360, 3090) {
    setScreenPosition({2910, 3150});
    constexpr Color face = SystemColor::ButtonFace;
    constexpr Color text = SystemColor::ButtonText;

    iconBox = add<PictureBox>(designName::iconBox, TwipsRect{240, 240, 540, 540}, iconPicture());
    iconBox->setBordered(true);
    iconBox->setAccessibleName(trFormat(u"%sのアイコン", {applicationTitle}));

    titleLabel = add<Label>(designName::titleLabel, TwipsRect{840, 240, 2325, 480},
                            FontSize::Pt1575, Text{}, face, black);
    versionLabel = add<Label>(designName::versionLabel, TwipsRect{840, 840, 2325, 225},
                              FontSize::Default, Text{}, face, text);
    descriptionLabel = add<Label>(
        designName::descriptionLabel, TwipsRect{840, 1125, 2115, 1290}, FontSize::Default,
        tr(u"ご感想や不具合のお知らせは、配布元の連絡先までお寄せください。") +
            tr(u"がんばって予想してねっ。"),
        face, black);

    okButton = add<CommandButton>(designName::okButton, TwipsRect{1080, 2640, 1310, 345},
                                  FontSize::Default, tr(u"OK"));
    okButton->setDefault(true);
    okButton->setCancel(true);
    okButton->onClick = [this] {
        okClicked();
    };

    setTabOrder({okButton, iconBox});
    setArrangements(thumbArrangements());
    fillTexts();
}

void AboutDialog::fillTexts() {
    const auto number = [](int value) {
        return fromAscii(std::to_string(value));
    };
    setCaption(trFormat(u"%sのﾊﾞｰｼﾞｮﾝ情報", {applicationTitle}));
    versionLabel->setCaption(trFormat(
        u"ﾊﾞｰｼﾞｮﾝ %s",
        {number(versionMajor) + u"." + number(versionMinor) + u"." + number(versionRevision)}));
    titleLabel->setCaption(applicationTitle);
    // Readers read a dialog's labels only when they look like sentences of several words.
    setAccessibleDescription(titleLabel->caption() + announcementSeparator() +
                             versionLabel->caption() + announcementSeparator() +
                             descriptionLabel->caption());
}

void AboutDialog::okClicked() {
    desktop().close(*this);
}

} // namespace ui
