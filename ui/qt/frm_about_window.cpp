#include "frm_about.h"

#include "fonts.h"
#include "identity.h"
#include "product.h"

#include <QKeyEvent>

#if defined(POTETOKO_X11)
#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#endif

namespace ui {

namespace {

#if defined(POTETOKO_X11)
// X11 taskbars list ownerless dialogs and tool windows alike; this window state is the standard
// request to leave a window out. Qt merges its own states into the property when it maps it.
void keepOffTaskbar(QWidget *window) {
    // The offscreen platform answers as an X11 application too, without a connection.
    auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !x11 || !x11->connection())
        return;
    xcb_connection_t *connection = x11->connection();
    const auto atom = [connection](const char *name) {
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(reply);
        return atom;
    };
    const xcb_atom_t state = atom("_NET_WM_STATE");
    const xcb_atom_t skipTaskbar = atom("_NET_WM_STATE_SKIP_TASKBAR");
    if (state == XCB_ATOM_NONE || skipTaskbar == XCB_ATOM_NONE)
        return;
    xcb_change_property(connection, XCB_PROP_MODE_APPEND, window->winId(), state, XCB_ATOM_ATOM, 32,
                        1, &skipTaskbar);
}
#else
// Elsewhere the tool-window type alone keeps the dialog off the taskbar.
void keepOffTaskbar(QWidget *) {}
#endif

Label *makeLabel(QWidget *dialog, QRect twips, FontSize font) {
    auto *label = new Label(dialog);
    label->setGeometry(twipsRect(twips.x(), twips.y(), twips.width(), twips.height()));
    label->setFont(designFont(font));
    return label;
}

} // namespace

frmAbout::frmAbout()
    : QDialog(nullptr, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
    // Qt does not let a tool window keep the program running; this one must, after the main
    // window has been closed.
    setAttribute(Qt::WA_QuitOnClose, true);
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(pixels(3360), pixels(3090));
    QPalette face = palette();
    face.setColor(QPalette::Window, face.color(QPalette::Button));
    setPalette(face);
    setAutoFillBackground(true);

    picIcon = new PictureBox(this);
    picIcon->setGeometry(twipsRect(240, 240, 540, 540));
    picIcon->setBordered(true);
    picIcon->setPicture(std::make_shared<const QPixmap>(QStringLiteral(":/assets/icon_32.png")));
    picIcon->setFocusPolicy(Qt::StrongFocus);
    picIcon->setAccessibleName(QStringLiteral("ぽてとこのアイコン"));

    lblTitle = makeLabel(this, {840, 240, 2325, 480}, FontSize::Pt1575);
    lblTitle->setForeColor(Qt::black);
    lblVersion = makeLabel(this, {840, 840, 2325, 225}, FontSize::Default);
    lblDescription = makeLabel(this, {840, 1125, 2115, 1290}, FontSize::Default);
    lblDescription->setForeColor(Qt::black);
    lblDescription->setCaption(
        QStringLiteral("ご感想や不具合のお知らせは、配布元の連絡先までお寄せください。"
                       "がんばって予想してねっ。"));

    cmdOK = new CommandButton(QStringLiteral("OK"), this);
    cmdOK->setGeometry(twipsRect(1080, 2640, 1310, 345));
    cmdOK->setFont(designFont(FontSize::Default));
    cmdOK->setDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, &frmAbout::cmdOK_Click);

    setTabOrder(cmdOK, picIcon);
    cmdOK->setFocus();
    keepOffTaskbar(this);
    Form_Load();
}

void frmAbout::Form_Load() {
    setWindowTitle(applicationTitle() + QStringLiteral("のﾊﾞｰｼﾞｮﾝ情報"));
    lblVersion->setCaption(QStringLiteral("ﾊﾞｰｼﾞｮﾝ ") + QString::number(versionMajor) + u'.' +
                           QString::number(versionMinor) + u'.' + QString::number(versionRevision));
    lblTitle->setCaption(applicationTitle());
}

void frmAbout::cmdOK_Click() {
    close();
}

// OK is the cancel button as well: Esc presses it instead of rejecting the dialog.
void frmAbout::keyPressEvent(QKeyEvent *event) {
    if (event->matches(QKeySequence::Cancel)) {
        cmdOK->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace ui
