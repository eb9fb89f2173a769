#pragma once

#include <QString>

namespace ui {

// The title of the main window and of every message box.
inline QString applicationTitle() {
    return QStringLiteral("ぽてとこ");
}

} // namespace ui
