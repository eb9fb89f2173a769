#include "design_only.h"
#include "fonts.h"
#include "main_window.h"
#include "main_window_design.h"
#include "qt_driver.h"
#include "rules/random_source.h"

#include <QApplication>
#include <QMenuBar>
#include <QTest>

namespace {

// Reads the application palette at the time of the call, so expectations follow whatever theme the
// test runs under instead of fixing RGB values.
QColor paletteColor(QPalette::ColorRole role) {
    return QApplication::palette().color(role);
}

// "face" and "text" stand for the system button colours, anything else is a colour name.
QColor expectedColor(const QString &name) {
    // Neither word is a colour name that QColor knows, so they can't clash with a real entry. A
    // value such as "#008000" falls through to QColor and gives (0, 128, 0).
    if (name == QLatin1String("face"))
        return paletteColor(QPalette::Button);
    if (name == QLatin1String("text"))
        return paletteColor(QPalette::ButtonText);
    return QColor(name);
}

// Collects one tipster's captions from horse 1 to horse 6, blanks included, so the list has six
// entries and its index is the horse number minus one. Horses count from 1 but tipsters from 0;
// the callers pass 0 to 3.
QStringList columnOfMarks(const ui::MainWindowDesign &form, int tipster) {
    QStringList marks;
    for (int k = 1; k <= 6; ++k)
        marks << captionOf(form.horse(k).markCells[tipster]);
    return marks;
}

} // namespace

// Qt Test runs each private slot as a test, apart from initTestCase, which it calls once
// beforehand, and the slots ending in _data, which fill the table for the test of the same name. A
// new test therefore needs only a slot declaration here and a body.
class BoardTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void windowFrame();
    void controlCounts();
    void labelsInDesignState_data();
    void labelsInDesignState();
    void buttonsInDesignState_data();
    void buttonsInDesignState();
    void picturesLinesAndTimers();
    void wrappedColumnsShowSixLines();
    void stackingPutsRunnersAndButtonsOnTop();
    void runnersStartWithAPictureOfTheirOwn();
    void startUpShowsBalanceAndAForecast();
    void differentSeedsGiveDifferentForecasts();
    void focusOrderSkipsDisabledButtons();
    void enterAndSpacePressOnlyAFocusedButton();

private:
    // One desktop serves the whole run, while the forms are locals of the individual tests and are
    // gone before the next one starts. Anything recorded here, such as messages, is shared by the
    // tests.
    QtRecordingDesktop m_desktop;
};

void BoardTest::initTestCase() {
    // Has to come before any form is built, because the label test expects the family name ＭＳ
    // Ｐゴシック and the button test measures text widths.
    ui::qt::installFontSubstitutes();
}

void BoardTest::windowFrame() {
    DesignOnly form(m_desktop);
    m_desktop.desktop.show(form);
    QMainWindow *window = mainWindowOf(form);
    QVERIFY(window);
    // Geometry and menu height are compared only once the window is really on screen and its
    // layout has settled.
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QCOMPARE(window->objectName(), QStringLiteral("Form1"));
    QCOMPARE(window->windowTitle(), QStringLiteral("ぽてとこ"));
    QCOMPARE(window->centralWidget()->size(), QSize(541, 564));
    // The client area begins right below the menu bar, so the coordinates in the other tests are
    // relative to the central widget, not to the window.
    QCOMPARE(window->centralWidget()->y(), window->menuBar()->height());
    // Equal minimum and maximum sizes are what stop the user from resizing the window.
    QCOMPARE(window->minimumSize(), window->maximumSize());
    QVERIFY(window->windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(!(window->windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(!window->windowIcon().isNull());
    QCOMPARE(window->centralWidget()->palette().color(QPalette::Window),
             paletteColor(QPalette::HighlightedText));
    // Without this flag a plain child widget doesn't paint its palette's Window colour, so the
    // colour compared above would be set but not seen.
    QVERIFY(window->centralWidget()->autoFillBackground());

    // A native menu bar would be drawn outside the window on some platforms, and the height used
    // above would no longer describe the space it takes.
    QVERIFY(!window->menuBar()->isNativeMenuBar());
    const QList<QAction *> entries = window->menuBar()->actions();
    QCOMPARE(entries.size(), 2);
    QCOMPARE(entries[0], actionOf(form, form.versionMenu));
    QCOMPARE(entries[1], actionOf(form, form.quitMenu));
    QCOMPARE(entries[0]->objectName(), QStringLiteral("Mnuversion"));
    QCOMPARE(entries[1]->objectName(), QStringLiteral("Mnuquit"));
    QCOMPARE(entries[0]->text(), QStringLiteral("ばあじょん情報"));
    QCOMPARE(entries[1]->text(), QStringLiteral("しゅーりょー"));
    for (QAction *entry : entries) {
        // Both entries act directly when clicked: they open no submenu and have no shortcut.
        QVERIFY(!entry->menu());
        QVERIFY(entry->shortcut().isEmpty());
        QVERIFY(entry->isEnabled());
    }
}

// The turf, its gate lines and the runners are drawn by one track; every other control has a
// widget of its own.
void BoardTest::controlCounts() {
    DesignOnly form(m_desktop);
    m_desktop.desktop.show(form);
    QWidget *window = windowOf(form);
    QCOMPARE(window->findChildren<ui::qt::TrackView *>().size(), 1);
    // 63 labels exist by name, but Label1 is the turf and is shown by the track, which leaves 62
    // label widgets. The 12 pictures are two frames for each of the six horses.
    QCOMPARE(window->findChildren<ui::qt::LabelPeer *>().size(), 62);
    QCOMPARE(window->findChildren<ui::qt::ButtonPeer *>().size(), 9);
    QCOMPARE(window->findChildren<ui::qt::PicturePeer *>().size(), 12);
    QCOMPARE(window->findChildren<ui::qt::TimerPeer *>().size(), 3);
    auto *track = window->findChild<ui::qt::TrackView *>();
    // The 13 controls that share the track widget: the turf, the gate line, five doors and six
    // runners. A control newly drawn by the track must be added here, or the comparison below
    // fails.
    const QList<const ui::Control *> onTrack{form.turf,
                                             form.gateLine,
                                             form.gateDoors[0],
                                             form.gateDoors[1],
                                             form.gateDoors[2],
                                             form.gateDoors[3],
                                             form.gateDoors[4],
                                             form.horse(1).runner,
                                             form.horse(2).runner,
                                             form.horse(3).runner,
                                             form.horse(4).runner,
                                             form.horse(5).runner,
                                             form.horse(6).runner};
    for (const ui::Control *control : form.controls()) {
        const QWidget *shown = viewOf(control);
        QVERIFY2(shown, control->name().c_str());
        // Works in both directions: a listed control must be shown by the track, and an unlisted
        // one must not be.
        QCOMPARE(shown == track, onTrack.contains(control));
    }
    for (int n = 1; n <= 63; ++n)
        QVERIFY2(window->findChild<QWidget *>(QStringLiteral("Label%1").arg(n)),
                 qPrintable(QString::number(n)));
}

void BoardTest::labelsInDesignState_data() {
    // Column names and types must match the QFETCH calls in the test. "em" is the font's pixel
    // size, and the two colour columns hold names for expectedColor.
    QTest::addColumn<QRect>("place");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("em");
    QTest::addColumn<QString>("back");
    QTest::addColumn<QString>("fore");
    QTest::addColumn<int>("align");
    QTest::addColumn<bool>("bordered");
    QTest::addColumn<bool>("opaque");

    // Alignments travel as int to match the column type; the test casts the label's own value the
    // same way.
    const int l = int(ui::Align::Left), r = int(ui::Align::Right), c = int(ui::Align::Center);
    QTest::newRow("Label1") << QRect(24, 184, 521, 345) << "" << 19 << "#008000"
                            << "text" << l << true << true;
    QTest::newRow("Label2") << QRect(8, 8, 17, 113) << "1 2 3 4 5 6" << 19 << "face"
                            << "text" << l << false << true;
    // Samples from a grid of small cells with columns 24 pixels apart. The tops 8, 24, 48, 64 and
    // 104 aren't evenly spaced, so the positions are written out and can't be worked out from a
    // row step.
    QTest::newRow("Label3") << QRect(32, 8, 17, 17) << "" << 16 << "face"
                            << "text" << l << false << true;
    QTest::newRow("Label8") << QRect(32, 104, 17, 17) << "" << 16 << "face"
                            << "text" << l << false << true;
    QTest::newRow("Label10") << QRect(56, 24, 17, 17) << "" << 16 << "face"
                             << "text" << l << false << true;
    QTest::newRow("Label17") << QRect(80, 48, 17, 17) << "" << 16 << "face"
                             << "text" << l << false << true;
    QTest::newRow("Label24") << QRect(104, 64, 17, 17) << "" << 16 << "face"
                             << "text" << l << false << true;
    QTest::newRow("Label26") << QRect(104, 104, 17, 17) << "" << 16 << "face"
                             << "text" << l << false << true;
    QTest::newRow("Label27") << QRect(160, 8, 41, 113) << "ばいばいばいばいばいばい" << 19 << "face"
                             << "text" << l << false << true;
    QTest::newRow("Label28") << QRect(128, 8, 25, 17) << "" << 19 << "face"
                             << "text" << r << false << true;
    QTest::newRow("Label32") << QRect(128, 88, 25, 17) << "" << 19 << "face"
                             << "text" << r << false << true;
    QTest::newRow("Label34") << QRect(208, 40, 41, 25) << "0" << 19 << "face"
                             << "text" << r << true << true;
    QTest::newRow("Label39") << QRect(408, 40, 41, 25) << "0" << 19 << "face"
                             << "text" << r << true << true;
    QTest::newRow("Label40") << QRect(208, 72, 49, 25) << "のこり" << 19 << "face"
                             << "text" << l << false << true;
    QTest::newRow("Label41") << QRect(256, 72, 73, 25) << "" << 19 << "face"
                             << "text" << r << false << true;
    QTest::newRow("Label42") << QRect(328, 72, 41, 25) << "point" << 19 << "face"
                             << "text" << l << false << true;
    QTest::newRow("Label43") << QRect(400, 72, 25, 25) << "第" << 21 << "face"
                             << "text" << l << false << true;
    QTest::newRow("Label44") << QRect(424, 72, 25, 25) << "1" << 21 << "face"
                             << "text" << r << false << true;
    QTest::newRow("Label45") << QRect(448, 72, 65, 25) << "れーす" << 21 << "face"
                             << "text" << l << false << true;
    // The six lane tags are 56 pixels apart, the same step as the runners. Each covers x 0 to 24
    // and the turf starts at 24, so they share one column of pixels, which the stacking test
    // checks.
    QTest::newRow("Label46") << QRect(0, 200, 25, 25) << "1" << 19 << "#ffffff"
                             << "text" << c << true << true;
    QTest::newRow("Label47") << QRect(0, 256, 25, 25) << "2" << 19 << "#000000"
                             << "#ffffff" << c << true << true;
    QTest::newRow("Label48") << QRect(0, 312, 25, 25) << "3" << 19 << "#ff0000"
                             << "text" << c << true << true;
    QTest::newRow("Label49") << QRect(0, 368, 25, 25) << "4" << 19 << "#0000ff"
                             << "text" << c << true << true;
    QTest::newRow("Label50") << QRect(0, 424, 25, 25) << "5" << 19 << "#ffff00"
                             << "text" << c << true << true;
    QTest::newRow("Label51") << QRect(0, 480, 25, 25) << "6" << 19 << "#00ff00"
                             << "text" << c << true << true;
    // The finishing row alternates a transparent caption with a bordered box, each kind 80 pixels
    // apart. Label numbers don't follow the positions: Label60 is at x 184, left of Label56 at
    // 224.
    QTest::newRow("Label52") << QRect(24, 536, 33, 25) << "１着" << 19 << "face"
                             << "text" << l << false << false;
    QTest::newRow("Label53") << QRect(64, 536, 25, 25) << "" << 19 << "#c0c0c0"
                             << "text" << c << true << true;
    QTest::newRow("Label54") << QRect(104, 536, 33, 25) << "２着" << 19 << "face"
                             << "text" << l << false << false;
    QTest::newRow("Label55") << QRect(144, 536, 25, 25) << "" << 19 << "#c0c0c0"
                             << "text" << c << true << true;
    QTest::newRow("Label56") << QRect(224, 536, 25, 25) << "" << 19 << "#c0c0c0"
                             << "text" << c << true << true;
    QTest::newRow("Label60") << QRect(184, 536, 33, 25) << "３着" << 19 << "face"
                             << "text" << l << false << false;
    QTest::newRow("Label57") << QRect(304, 536, 25, 25) << "" << 19 << "#c0c0c0"
                             << "text" << c << true << true;
    QTest::newRow("Label61") << QRect(264, 536, 33, 25) << "４着" << 19 << "face"
                             << "text" << l << false << false;
    QTest::newRow("Label58") << QRect(384, 536, 25, 25) << "" << 19 << "#c0c0c0"
                             << "text" << c << true << true;
    QTest::newRow("Label62") << QRect(344, 536, 33, 25) << "５着" << 19 << "face"
                             << "text" << l << false << false;
    QTest::newRow("Label59") << QRect(464, 536, 25, 25) << "" << 19 << "#c0c0c0"
                             << "text" << c << true << true;
    QTest::newRow("Label63") << QRect(424, 536, 33, 25) << "６着" << 19 << "face"
                             << "text" << l << false << false;
}

void BoardTest::labelsInDesignState() {
    QFETCH(QRect, place);
    QFETCH(QString, caption);
    QFETCH(int, em);
    QFETCH(QString, back);
    QFETCH(QString, fore);
    QFETCH(int, align);
    QFETCH(bool, bordered);
    QFETCH(bool, opaque);

    // A fresh form is built for each row, so no row sees changes made by another.
    DesignOnly form(m_desktop);
    m_desktop.desktop.show(form);
    const auto *view =
        windowOf(form)->findChild<QWidget *>(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(view);
    // The turf is the track's ground, with no caption and so no font of its own.
    const auto *labelPeer = qobject_cast<const ui::qt::LabelPeer *>(view);
    // The cast must fail for Label1 and succeed for every other row. This keeps the font checks
    // below from being skipped unnoticed for an ordinary label.
    QCOMPARE(!labelPeer, view->objectName() == QLatin1String("Label1"));
    const ui::Control *control = nullptr;
    for (const ui::Control *candidate : form.controls()) {
        if (QString::fromStdString(candidate->name()) == view->objectName())
            control = candidate;
    }
    // The kind is verified before the static_cast, which would be undefined for a control of
    // another type. The same check catches a name that matches no control.
    QVERIFY(control && control->kind() == ui::Control::Kind::Label);
    const auto *label = static_cast<const ui::Label *>(control);
    // The widget and the control were each found by name on their own; this ties the two together.
    QCOMPARE(viewOf(label), view);
    QCOMPARE(view->geometry(), place);
    QCOMPARE(captionOf(label), caption);
    if (labelPeer) {
        QCOMPARE(view->font().pixelSize(), em);
        QCOMPARE(view->font().family(), QStringLiteral("ＭＳ Ｐゴシック"));
    }
    // A label's colour may be a system colour, so the form resolves it first and only the
    // resulting colour is compared.
    QCOMPARE(ui::qt::toQColor(form.resolve(label->backColor())), expectedColor(back));
    QCOMPARE(ui::qt::toQColor(form.resolve(label->foreColor())), expectedColor(fore));
    QCOMPARE(int(label->alignment()), align);
    QCOMPARE(label->isBordered(), bordered);
    QCOMPARE(label->isOpaque(), opaque);
    // isHidden reports whether the widget itself was explicitly hidden, which is a different
    // question from whether it is currently visible on screen.
    QVERIFY(!view->isHidden());
}

void BoardTest::buttonsInDesignState_data() {
    QTest::addColumn<QRect>("place");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("em");
    QTest::addColumn<bool>("enabled");
    // The number buttons are 41 pixels wide but 40 apart: Command1 covers x 208 to 248 and
    // Command2 starts at 248. Command6 follows at 208 + 5 * 40 = 408.
    QTest::newRow("Command1") << QRect(208, 8, 41, 25) << "1" << 19 << true;
    QTest::newRow("Command2") << QRect(248, 8, 41, 25) << "2" << 19 << true;
    QTest::newRow("Command6") << QRect(408, 8, 41, 25) << "6" << 19 << true;
    QTest::newRow("Command7") << QRect(248, 104, 161, 33) << "れーすすたーと！" << 19 << true;
    QTest::newRow("Command8") << QRect(248, 136, 161, 33) << "つぎのれーすへ" << 19 << false;
    QTest::newRow("Command9") << QRect(456, 32, 81, 33) << "BETやり直し" << 12 << false;
}

void BoardTest::buttonsInDesignState() {
    QFETCH(QRect, place);
    QFETCH(QString, caption);
    QFETCH(int, em);
    QFETCH(bool, enabled);

    DesignOnly form(m_desktop);
    m_desktop.desktop.show(form);
    const auto *button = windowOf(form)->findChild<ui::qt::ButtonPeer *>(
        QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(button);
    QCOMPARE(button->geometry(), place);
    QCOMPARE(button->text(), caption);
    QCOMPARE(button->font().pixelSize(), em);
    QCOMPARE(button->isEnabled(), enabled);
    // With both flags off no button can claim Enter for the window, which fits the test that lets
    // only the focused button react to it.
    QVERIFY(!button->isDefault());
    QVERIFY(!button->autoDefault());
    // The caption must fit inside the frame with a few pixels to spare: Command9 is 81 wide, so
    // its text has to stay below 77.
    QVERIFY(QFontMetrics(button->font()).horizontalAdvance(caption) < place.width() - 4);
}

void BoardTest::picturesLinesAndTimers() {
    DesignOnly form(m_desktop);
    m_desktop.desktop.show(form);
    for (int k = 1; k <= 6; ++k) {
        const ui::MainWindowDesign::Horse &horse = form.horse(k);
        QVERIFY(trackOf(horse.runner));
        // Positions in the form are 15 units to a pixel, so the left of 480 compared below is
        // pixel 32. The tops run from 192 for horse 1 to 472 for horse 6.
        QCOMPARE(placeOf(horse.runner), QRect(32, 192 + 56 * (k - 1), 58, 41));
        QCOMPARE(horse.runner->left(), 480.0f);
        QVERIFY(viewOf(horse.frameA)->isHidden());
        QVERIFY(viewOf(horse.frameB)->isHidden());
        // Frames are numbered in pairs by horse: horse 3 has Picture5 and Picture6.
        QCOMPARE(viewOf(horse.frameA)->objectName(), QStringLiteral("Picture%1").arg(2 * k - 1));
        QCOMPARE(viewOf(horse.frameB)->objectName(), QStringLiteral("Picture%1").arg(2 * k));
    }

    // The gate line in the window-text colour, the doors unseen in the turf's green.
    const QImage shot = mainWindowOf(form)->centralWidget()->grab().toImage();
    QCOMPARE(placeOf(form.gateLine), QRect(96, 184, 1, 344));
    // The samples lie just below the top, in the middle and on the last row of the line, since 184
    // + 344 - 1 = 527. None falls on a door, whose rows are 240, 296, 352, 408 and 464.
    for (const int y : {185, 300, 527})
        QCOMPARE(shot.pixelColor(96, y), paletteColor(QPalette::WindowText));
    ui::Line *const doors[] = {form.gateDoors[0], form.gateDoors[1], form.gateDoors[2],
                               form.gateDoors[3], form.gateDoors[4]};
    for (int i = 0; i < 5; ++i) {
        // Each door covers x 96 to 143. Sampling starts at 97 because column 96 also belongs to
        // the gate line, which has a different colour.
        QCOMPARE(placeOf(doors[i]), QRect(96, 240 + 56 * i, 48, 1));
        for (const int x : {97, 120, 143})
            QCOMPARE(shot.pixelColor(x, 240 + 56 * i), QColor(0, 128, 0));
    }

    // These are the periods the controls ask for; the block below checks what the Qt timers were
    // given.
    QCOMPARE(form.gateTimer->interval(), 1500);
    QCOMPARE(form.runTimer->interval(), 1);
    QCOMPARE(form.gallopTimer->interval(), 200);
    // The running step asks for 1 ms and gets the desktop's shortest period.
    QCOMPARE(clockOf(form.gateTimer)->interval(), 1500);
    QCOMPARE(clockOf(form.runTimer)->interval(), 10);
    QCOMPARE(clockOf(form.gallopTimer)->interval(), 200);
    for (ui::Timer *timer : {form.gateTimer, form.runTimer, form.gallopTimer}) {
        QVERIFY(!timer->enabled());
        QVERIFY(!clockOf(timer)->isActive());
        // Qt's default coarse timer may be off by about 5 percent, which is 10 ms on the 200 ms
        // gallop; a precise timer keeps to the millisecond where the system allows.
        QCOMPARE(clockOf(timer)->timerType(), Qt::PreciseTimer);
        QCOMPARE(clockOf(timer)->objectName(), QString::fromStdString(timer->name()));
    }
}

void BoardTest::wrappedColumnsShowSixLines() {
    DesignOnly form(m_desktop);
    m_desktop.desktop.show(form);
    QCOMPARE(viewOf<ui::qt::LabelPeer>(form.forecastHorseNumbers)->lines(),
             QStringList({"1", "2", "3", "4", "5", "6"}));
    // This caption has no spaces, so it must break between characters, unlike the digits above,
    // which break at spaces that then vanish from the lines.
    QCOMPARE(viewOf<ui::qt::LabelPeer>(form.oddsUnits)->lines(),
             QStringList(6, QStringLiteral("ばい")));
    // A word too wide for its box stays whole.
    QCOMPARE(viewOf<ui::qt::LabelPeer>(form.balanceUnit)->lines(),
             QStringList{QStringLiteral("point")});
}

void BoardTest::stackingPutsRunnersAndButtonsOnTop() {
    DesignOnly form(m_desktop);
    m_desktop.desktop.show(form);
    QWidget *client = mainWindowOf(form)->centralWidget();
    ui::qt::TrackView *track = trackOf(form.horse(1).runner);
    // childAt returns the topmost visible child at a point, so each of these checks shows which
    // widget would receive a click there.
    QCOMPARE(client->childAt(placeOf(form.horse(1).runner).center()), track);
    QCOMPARE(client->childAt(placeOf(form.horse(6).runner).center()), track);
    QCOMPARE(client->childAt(QPoint(300, 400)), track);
    QCOMPARE(client->childAt(viewOf(form.startButton)->geometry().center()),
             viewOf(form.startButton));
    // The stake buttons overlap their neighbours by one pixel.
    QVERIFY(client->childAt(QPoint(248, 20)) == viewOf(form.horse(1).stakeButton) ||
            client->childAt(QPoint(248, 20)) == viewOf(form.horse(2).stakeButton));

    // A runner across the gate shows whole, above the turf and the gate line; the line shows
    // beside it.
    form.horse(2).runner->setLeft(1200.0f);
    const QRect runner = placeOf(form.horse(2).runner);
    // 1200 / 15 = 80, so the runner covers x 80 to 137 and crosses the gate line at 96. Its rows
    // are 248 to 288.
    QCOMPARE(runner, QRect(80, 248, 58, 41));
    // Both images are converted to one format because QImage treats images of different formats as
    // unequal even if they look the same.
    const QImage shot = client->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(
        shot.copy(runner),
        ui::qt::imageOf(form.horse(2).runner->picture()).convertToFormat(QImage::Format_RGB32));
    // Rows 246 and 290 are just outside the runner and also clear of the doors at 240 and 296, so
    // only the gate line can colour them.
    QCOMPARE(shot.pixelColor(96, runner.top() - 2), paletteColor(QPalette::WindowText));
    QCOMPARE(shot.pixelColor(96, runner.bottom() + 2), paletteColor(QPalette::WindowText));
    // Each lane tag lies over the turf's left edge, as it does alone.
    for (int k = 1; k <= 6; ++k) {
        QWidget *tag = viewOf(form.horse(k).laneTag);
        // x 24 is the column shared by tag and turf, and 12 pixels down is the middle of a tag 25
        // high.
        QCOMPARE(client->childAt(QPoint(24, tag->y() + 12)), tag);
        const QImage alone = tag->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // Compares that shared column pixel by pixel with a picture of the tag alone. For horse 1
        // these are rows 200 to 224; a turf drawn on top would change them.
        for (int y = 0; y < tag->height(); ++y)
            QCOMPARE(shot.pixel(24, tag->y() + y), alone.pixel(24, y));
    }
}

void BoardTest::runnersStartWithAPictureOfTheirOwn() {
    DesignOnly form(m_desktop);
    for (int k = 1; k <= 6; ++k) {
        const ui::MainWindowDesign::Horse &horse = form.horse(k);
        QVERIFY(horse.runner->picture());
        // The runner's picture is a different object from its first frame, yet the pixels are
        // equal. The two frames must differ from each other, or swapping them would show no
        // movement.
        QVERIFY(horse.runner->picture() != horse.frameA->picture());
        QVERIFY(!ui::qt::imageOf(horse.frameA->picture()).isNull());
        QCOMPARE(ui::qt::imageOf(horse.runner->picture()),
                 ui::qt::imageOf(horse.frameA->picture()));
        QVERIFY(ui::qt::imageOf(horse.frameA->picture()) !=
                ui::qt::imageOf(horse.frameB->picture()));
    }
}

void BoardTest::startUpShowsBalanceAndAForecast() {
    rules::Mt19937Source random(7);
    MainWindow form(m_desktop, random);
    QCOMPARE(form.state().balance, 30.0);
    QCOMPARE(captionOf(form.balance), QStringLiteral("30"));
    for (int t = 0; t < 4; ++t) {
        const QStringList marks = columnOfMarks(form, t);
        QCOMPARE(marks.count(QStringLiteral("◎")), 1);
        QCOMPARE(marks.count(QStringLiteral("○")), 1);
        QCOMPARE(marks.count(QString()), 4);
    }
    int sum = 0;
    for (int k = 1; k <= 6; ++k) {
        int expected = 10;
        for (const ui::Label *cell : form.horse(k).markCells)
            expected -= captionOf(cell) == QStringLiteral("◎")   ? 2
                        : captionOf(cell) == QStringLiteral("○") ? 1
                                                                 : 0;
        QCOMPARE(captionOf(form.horse(k).oddsCell), QString::number(expected));
        QCOMPARE(captionOf(form.horse(k).stakeCell), QStringLiteral("0"));
        sum += expected;
    }
    QCOMPARE(sum, 48);
    QCOMPARE(captionOf(form.raceNumber), QStringLiteral("1"));
    for (const ui::Label *slot : form.finishingSlots())
        QVERIFY(slot->caption().empty());
    QVERIFY(m_desktop.services.messages.isEmpty());
}

void BoardTest::differentSeedsGiveDifferentForecasts() {
    rules::Mt19937Source first(1), second(2);
    MainWindow a(m_desktop, first);
    MainWindow b(m_desktop, second);
    QStringList marksA, marksB;
    for (int t = 0; t < 4; ++t) {
        marksA << columnOfMarks(a, t);
        marksB << columnOfMarks(b, t);
    }
    // Compares all 24 cells as one list, so a single differing mark is enough.
    QVERIFY(marksA != marksB);
}

void BoardTest::focusOrderSkipsDisabledButtons() {
    DesignOnly form(m_desktop);
    // Keyboard focus needs an active window: without one QApplication::focusWidget() can be null
    // and the key clicks would have no target.
    QVERIFY(showActive(m_desktop, form));
    QCOMPARE(focusedControl(form), form.horse(1).runner);

    // Runners come first, then the stake buttons, then the start button, and the last entry wraps
    // round to horse 1. Command8 and Command9 are disabled in the design and so don't appear.
    const QList<const ui::Control *> expected{
        form.horse(2).runner,      form.horse(3).runner,      form.horse(4).runner,
        form.horse(5).runner,      form.horse(6).runner,      form.horse(1).stakeButton,
        form.horse(2).stakeButton, form.horse(3).stakeButton, form.horse(4).stakeButton,
        form.horse(5).stakeButton, form.horse(6).stakeButton, form.startButton,
        form.horse(1).runner};
    for (const ui::Control *next : expected) {
        // The focused widget is looked up again for each key, because focus moves from the track
        // to the separate button widgets on the way. While it stays on the track, focusedControl
        // tells the runners apart.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(focusedControl(form), next);
    }
    // And back again.
    for (auto it = expected.rbegin() + 1; it != expected.rend(); ++it) {
        // The walk back skips the last expected entry, where focus already is, so it goes from the
        // start button down to the runner of horse 2.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(focusedControl(form), *it);
    }
}

void BoardTest::enterAndSpacePressOnlyAFocusedButton() {
    rules::Mt19937Source random(3);
    MainWindow form(m_desktop, random);
    QVERIFY(showActive(m_desktop, form));

    QCOMPARE(focusedControl(form), form.horse(1).runner);
    // With a runner focused, neither key may place a stake, so the balance stays at its starting
    // 30.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QCOMPARE(captionOf(form.balance), QStringLiteral("30"));

    viewOf(form.horse(3).stakeButton)->setFocus();
    // Return, the keypad's Enter and Space each press the button once. Every press moves one point
    // to the stake, giving a stake of 3 and a balance of 30 - 3 = 27.
    QTest::keyClick(viewOf(form.horse(3).stakeButton), Qt::Key_Return);
    QTest::keyClick(viewOf(form.horse(3).stakeButton), Qt::Key_Enter);
    QTest::keyClick(viewOf(form.horse(3).stakeButton), Qt::Key_Space);
    QCOMPARE(captionOf(form.horse(3).stakeCell), QStringLiteral("3"));
    QCOMPARE(captionOf(form.balance), QStringLiteral("27"));
}

// Supplies main() with a QApplication and runs the class. The moc file has to be included after it
// because a class with Q_OBJECT defined in a source file needs its generated code compiled in the
// same unit.
QTEST_MAIN(BoardTest)
#include "qt_board.moc"
