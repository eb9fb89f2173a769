#include "about_dialog.h"
#include "fonts.h"
#include "main_window.h"
#include "qt_driver.h"
#include "readable.h"
#include "rules/random_source.h"
#include "scheme.h"

#include <QApplication>
#include <QHash>
#include <QTest>

namespace {

// A dark high-contrast scheme as the desktop this game was made for ships it: white text on
// black faces, black text on a cyan highlight.
QPalette highContrastBlack() {
    const QColor black(0, 0, 0), white(255, 255, 255), grey(128, 128, 128);
    QPalette dark(white, black, white, grey, grey, white, white, black, black);
    dark.setColor(QPalette::ButtonText, white);
    dark.setColor(QPalette::Highlight, QColor(26, 235, 255));
    dark.setColor(QPalette::HighlightedText, black);
    dark.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(63, 242, 63));
    dark.setColor(QPalette::Disabled, QPalette::WindowText, QColor(63, 242, 63));
    return dark;
}

ui::Rgb rgbOf(QRgb pixel) {
    return {std::uint8_t(qRed(pixel)), std::uint8_t(qGreen(pixel)), std::uint8_t(qBlue(pixel))};
}

QImage shotOf(QWidget *widget) {
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The contrast a caption shows: its ground is the colour most of its box has, its text the
// colour there that stands out most, the inside of a stroke, where nothing is blended.
double shownContrast(const QImage &box) {
    QHash<QRgb, int> counts;
    for (int y = 0; y < box.height(); ++y) {
        for (int x = 0; x < box.width(); ++x)
            ++counts[box.pixel(x, y)];
    }
    QRgb ground = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > counts.value(ground))
            ground = it.key();
    }
    double most = 1.0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        most = std::max(most, ui::contrastRatio(rgbOf(it.key()), rgbOf(ground)));
    return most;
}

} // namespace

// The system colours are references: a scheme switched while the game runs repaints the window,
// its labels, the gate and the version dialog in the new one, every caption stays readable, and
// the standard scheme comes back exactly as it was.
class SchemeTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void aSchemeSwitchedMidGameRepaintsEverything_data();
    void aSchemeSwitchedMidGameRepaintsEverything();

private:
    QtRecordingDesktop m_desktop;
};

void SchemeTest::initTestCase() {
    ui::qt::installFontSubstitutes();
}

void SchemeTest::aSchemeSwitchedMidGameRepaintsEverything_data() {
    QTest::addColumn<int>("races");
    QTest::addColumn<QColor>("gate");
    // At start-up the gate is drawn in the window-text colour; a race opens it into the turf's
    // green and fills the board; the next race closes it in fixed black.
    QTest::newRow("before the first race") << 0 << QColor(255, 255, 255);
    QTest::newRow("a race finished") << 1 << QColor(0, 128, 0);
    QTest::newRow("the next race") << 2 << QColor(0, 0, 0);
}

void SchemeTest::aSchemeSwitchedMidGameRepaintsEverything() {
    QFETCH(int, races);
    QFETCH(QColor, gate);
    const QPalette standard = QApplication::palette();
    rules::Mt19937Source random(11);
    MainWindow form(m_desktop, random);
    m_desktop.desktop.show(form);
    QWidget *window = windowOf(form);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    if (races > 0) {
        click(form.horse(1).stakeButton);
        click(form.startButton);
        QVERIFY(tickClock(form.gateTimer));
        while (tickClock(form.runTimer)) {
        }
    }
    if (races > 1)
        click(form.nextRaceButton);
    clickMenu(form, form.versionMenu);
    QVERIFY(form.about());
    QWidget *about = windowOf(*form.about());
    QVERIFY(QTest::qWaitForWindowExposed(about));
    QWidget *client = mainWindowOf(form)->centralWidget();
    const QImage mainBefore = shotOf(client);
    const QImage aboutBefore = shotOf(about);

    QApplication::setPalette(highContrastBlack());
    // Windows hear of it from the event loop.
    QCoreApplication::sendPostedEvents();
    const QPalette dark = QApplication::palette();
    const QImage mainShot = shotOf(client);
    const QImage aboutShot = shotOf(about);
    // The window's ground, between the race buttons and the turf; a plain label's face.
    QCOMPARE(mainShot.pixelColor(300, 176), dark.color(QPalette::HighlightedText));
    QCOMPARE(mainShot.pixelColor(viewOf(form.balanceCaption)->geometry().topLeft()),
             dark.color(QPalette::Button));
    QCOMPARE(aboutShot.pixelColor(4, 4), dark.color(QPalette::Button));
    QCOMPARE(aboutShot.pixelColor(viewOf(form.about()->titleLabel)->geometry().topLeft()),
             dark.color(QPalette::Button));
    QCOMPARE(mainShot.pixelColor(96, 300), gate);

    int captions = 0;
    const auto checkCaptions = [&](const ui::Window &model, const QImage &shot) {
        for (const ui::Control *control : model.controls()) {
            if (control->kind() != ui::Control::Kind::Label)
                continue;
            const auto &label = static_cast<const ui::Label &>(*control);
            if (label.caption().empty())
                continue;
            // Inside a sunken edge, whose shades are not the caption's.
            const QRect box = label.isBordered()
                                  ? viewOf(control)->geometry().adjusted(2, 2, -2, -2)
                                  : viewOf(control)->geometry();
            const double shown = shownContrast(shot.copy(box));
            const double needed = neededContrast(model, label);
            QVERIFY2(shown >= needed,
                     qPrintable(QStringLiteral("%1 \"%2\": %3 : 1, needs %4")
                                    .arg(QString::fromStdString(control->name()), captionOf(&label))
                                    .arg(shown)
                                    .arg(needed)));
            ++captions;
        }
    };
    checkCaptions(form, mainShot);
    checkCaptions(*form.about(), aboutShot);
    for (const ui::CommandButton *button : {form.horse(1).stakeButton, form.startButton,
                                            form.nextRaceButton, form.about()->okButton}) {
        if (button->enabled())
            QVERIFY(shownContrast(viewOf(button)->grab().toImage().convertToFormat(
                        QImage::Format_RGB32)) >= 3.0);
    }
    QVERIFY(captions > 40);

    QApplication::setPalette(standard);
    QCoreApplication::sendPostedEvents();
    QCOMPARE(shotOf(client), mainBefore);
    QCOMPARE(shotOf(about), aboutBefore);
}

QTEST_MAIN(SchemeTest)
#include "qt_scheme.moc"
