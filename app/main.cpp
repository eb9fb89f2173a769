#include "desktop.h"
#include "fonts.h"
#include "form1.h"
#include "rules/random_source.h"

#include <QApplication>

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    ui::installFontSubstitutes();

    ui::SystemDesktop desktop;
    rules::Mt19937Source random(rules::clockSeed());
    Form1 form(desktop, random);
    form.show();
    return QApplication::exec();
}
