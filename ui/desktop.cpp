#include "desktop.h"

#include "identity.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

namespace ui {

void SystemDesktop::message(QWidget *owner, const QString &text) {
    QPointer<QMessageBox> box =
        new QMessageBox(QMessageBox::NoIcon, applicationTitle(), text, QMessageBox::Ok, owner);
    box->exec();
    // The owner, and the box with it, may be gone once the nested loop returns.
    delete box.data();
}

void SystemDesktop::beep() {
    QApplication::beep();
}

void SystemDesktop::endProgram() {
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
}

} // namespace ui
