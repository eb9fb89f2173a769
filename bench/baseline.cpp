#include <QApplication>
#include <QLayout>
#include <QMainWindow>
#include <QMenuBar>

// What any Qt main window of this shape costs: the game's menu bar, its fixed client area and
// window flags, and nothing inside.
int main(int argc, char *argv[]) {
    QApplication app(argc, argv);

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("ぽてとこ"));
    window.setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint);
    window.menuBar()->setNativeMenuBar(false);
    window.menuBar()->addAction(QStringLiteral("ばあじょん情報"));
    window.menuBar()->addAction(QStringLiteral("しゅーりょー"));

    auto *client = new QWidget(&window);
    client->setFixedSize(541, 564);
    window.setCentralWidget(client);
    window.layout()->setSizeConstraint(QLayout::SetFixedSize);

    window.show();
    return QApplication::exec();
}
