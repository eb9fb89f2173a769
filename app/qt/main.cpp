#include "fonts.h"
#include "language.h"
#include "main_window.h"
#include "platform.h"
#include "product.h"
#include "qt_desktop.h"
#include "rules/random_source.h"

#include <QApplication>
#include <QByteArray>
#include <cstdio>
#include <cstdlib>

namespace {

// Qt ends a program that finds no display with an abort and advice to reinstall it: a player
// without a graphical session is told what is missing in one line instead, with status 1.
void noDisplay(const char *why) {
    std::fprintf(stderr,
                 "potetoko: cannot open the game's window: %s; start it in a graphical session\n",
                 why);
}

QtMessageHandler qtHandler = nullptr;

// Only while the window system is being opened: a fatal message then means it could not be.
void openingHandler(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    if (type != QtFatalMsg) {
        qtHandler(type, context, message);
        return;
    }
    const QByteArray why =
        "Qt could not start on the display named (DISPLAY=" + qgetenv("DISPLAY") +
        ", WAYLAND_DISPLAY=" + qgetenv("WAYLAND_DISPLAY") + ")";
    noDisplay(why.constData());
    std::_Exit(1);
}

} // namespace

#include <cstdlib>

int main(int argc, char *argv[]) {
    // A platform asked for by name (offscreen, say) needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        noDisplay("there is no display (DISPLAY and WAYLAND_DISPLAY are unset)");
        return 1;
    }
    if (!ui::qt::preparePlatform())
        return 1;
    qtHandler = qInstallMessageHandler(openingHandler);
    QApplication app(argc, argv);
    qInstallMessageHandler(qtHandler);
    QApplication::setApplicationName(QStringLiteral("potetoko"));
    QApplication::setApplicationVersion(QString::fromLatin1(ui::versionText));
    // Wayland shells find the window's icon and name through its desktop file.
    QGuiApplication::setDesktopFileName(QString::fromLatin1(ui::desktopFileId));
    ui::qt::installFontSubstitutes();

    ui::chooseLanguage(
        ui::environmentLanguages([](const char *name) { return std::getenv(name); }));
    ui::qt::SystemServices services;
    ui::qt::QtDesktop desktop(services);
    rules::Mt19937Source random(rules::clockSeed());
    MainWindow form(desktop, random);
    desktop.show(form);
    return QApplication::exec();
}
