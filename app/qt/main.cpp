#include "fonts.h"
#include "language.h"
#include "main_window.h"
#include "platform.h"
#include "product.h"
#include "qt_desktop.h"
#include "rules/random_source.h"

#include <QApplication>

#include <cstdlib>

int main(int argc, char *argv[]) {
    if (!ui::qt::preparePlatform())
        return 1;
    QApplication app(argc, argv);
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
