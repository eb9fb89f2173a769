#include "desktop.h"

#include "identity.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

namespace ui {

void SystemDesktop::message(QWidget *owner, const QString &text) {
    QPointer<QMessageBox> box =
        new QMessageBox(QMessageBox::NoIcon, applicationTitle(), text, QMessageBox::Ok, owner);
    // Some styles put a pictogram on dialog buttons; the box shows words only.
    box->button(QMessageBox::Ok)->setIcon(QIcon());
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
