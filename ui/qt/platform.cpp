#include "platform.h"

#include <QDir>
#include <QLibraryInfo>

#include <cstdio>

namespace ui::qt {

// Qt 6.4 takes Wayland whenever WAYLAND_DISPLAY is set and aborts when that fails, its plugin
// missing or the compositor gone; X11, where the session has it, serves then.
PlatformChoice choosePlatform(const Session &session) {
    if (session.platformChosen || !session.wayland)
        return {};
    if (session.waylandPlugin)
        return {session.x11 ? QByteArrayLiteral("wayland;xcb") : QByteArrayLiteral("wayland"), {}};
    if (session.x11)
        return {QByteArrayLiteral("xcb"), {}};
    return {{},
            QStringLiteral("potetoko: this Wayland session has no X11, and Qt's Wayland "
                           "platform is missing: install the package qt6-wayland")};
}

Session currentSession() {
    Session session;
    session.platformChosen = !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
    session.wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    session.x11 = !qEnvironmentVariableIsEmpty("DISPLAY");
    QStringList folders =
        qEnvironmentVariable("QT_PLUGIN_PATH").split(QDir::listSeparator(), Qt::SkipEmptyParts);
    folders.append(QLibraryInfo::path(QLibraryInfo::PluginsPath));
    for (const QString &folder : folders)
        if (!QDir(folder + QStringLiteral("/platforms"))
                 .entryList({QStringLiteral("libqwayland-*.so")}, QDir::Files)
                 .isEmpty())
            session.waylandPlugin = true;
    return session;
}

bool preparePlatform() {
    const PlatformChoice choice = choosePlatform(currentSession());
    if (!choice.missing.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(choice.missing));
        return false;
    }
    if (!choice.platforms.isEmpty())
        qputenv("QT_QPA_PLATFORM", choice.platforms);
    return true;
}

} // namespace ui::qt
