#pragma once

#include <QByteArray>
#include <QString>

namespace ui::qt {

// The session the program starts in, as the environment tells it.
struct Session {
    bool platformChosen = false; // QT_QPA_PLATFORM, the player's own choice
    bool wayland = false;        // WAYLAND_DISPLAY
    bool x11 = false;            // DISPLAY, XWayland's included
    bool waylandPlugin = false;  // Qt's Wayland platform plugin is installed
};

// Which platforms Qt tries, in order; empty to leave Qt's own choice. Where none can work,
// `missing` says in one line what the player installs.
struct PlatformChoice {
    QByteArray platforms;
    QString missing;
};

PlatformChoice choosePlatform(const Session &session);
// The session this process runs in.
Session currentSession();
// Sets QT_QPA_PLATFORM before the application is made; false, with the line written to the
// standard error, where the program cannot open a window.
bool preparePlatform();

} // namespace ui::qt
