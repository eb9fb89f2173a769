#include "platform.h"

#include <QTest>

// Which platform the program asks Qt for in each kind of session.
class PlatformTest : public QObject {
    Q_OBJECT
private slots:
    void sessionPicksPlatform_data();
    void sessionPicksPlatform();
};

void PlatformTest::sessionPicksPlatform_data() {
    QTest::addColumn<bool>("chosen");
    QTest::addColumn<bool>("wayland");
    QTest::addColumn<bool>("x11");
    QTest::addColumn<bool>("plugin");
    QTest::addColumn<QByteArray>("platforms");
    QTest::addColumn<bool>("refused");
    // The player's QT_QPA_PLATFORM stands, whatever else the session has.
    QTest::newRow("player's choice") << true << true << false << false << QByteArray() << false;
    QTest::newRow("X11 alone: Qt's own choice")
        << false << false << true << false << QByteArray() << false;
    QTest::newRow("Wayland with XWayland")
        << false << true << true << true << QByteArray("wayland;xcb") << false;
    QTest::newRow("Wayland alone")
        << false << true << false << true << QByteArray("wayland") << false;
    QTest::newRow("no Wayland plugin: XWayland")
        << false << true << true << false << QByteArray("xcb") << false;
    QTest::newRow("no Wayland plugin, no X11")
        << false << true << false << false << QByteArray() << true;
}

void PlatformTest::sessionPicksPlatform() {
    QFETCH(bool, chosen);
    QFETCH(bool, wayland);
    QFETCH(bool, x11);
    QFETCH(bool, plugin);
    QFETCH(QByteArray, platforms);
    QFETCH(bool, refused);
    const ui::qt::PlatformChoice choice = ui::qt::choosePlatform({chosen, wayland, x11, plugin});
    QCOMPARE(choice.platforms, platforms);
    QCOMPARE(!choice.missing.isEmpty(), refused);
    if (refused) {
        QVERIFY(choice.missing.contains(QLatin1String("qt6-wayland")));
        QVERIFY(!choice.missing.contains(QLatin1Char('\n')));
    }
}

QTEST_GUILESS_MAIN(PlatformTest)
#include "qt_platform.moc"
