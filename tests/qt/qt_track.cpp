#include "fonts.h"
#include "main_window.h"
#include "qt_driver.h"
#include "rules/random_source.h"

#include <QAccessible>
#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QTest>

#include <map>

namespace {

// Every paint and every layout or polish request the widgets receive, by widget.
class EventLog final : public QObject {
public:
    EventLog() { qApp->installEventFilter(this); }
    ~EventLog() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject *watched, QEvent *event) override {
        if (!watched->isWidgetType())
            return false;
        if (event->type() == QEvent::Paint)
            paints[watched] += static_cast<QPaintEvent *>(event)->region();
        else if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Polish)
            ++layouts;
        return false;
    }
    void clear() {
        paints.clear();
        layouts = 0;
    }

    std::map<QObject *, QRegion> paints;
    int layouts = 0;
};

QList<QRect> runnerPlaces(const MainWindow &form) {
    QList<QRect> places;
    for (int k = 1; k <= 6; ++k)
        places << placeOf(form.horse(k).runner);
    return places;
}

} // namespace

// The turf, the gate lines and the runners are one widget: what a running step costs, and what
// screen readers and the keyboard find of the runners.
class TrackTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void aStepRepaintsOnlyWhereTheRunnerWasAndIs();
    void aGallopTickRepaintsOnlyTheRunners();
    void readersFindTheRunnersAsGraphicsOfTheirOwn();
    void aFocusMarkShowsOnceTheKeyboardIsUsed();
    void focusMovesOnWhenItsControlGoes_data();
    void focusMovesOnWhenItsControlGoes();

private:
    QtRecordingDesktop m_desktop;
};

void TrackTest::initTestCase() {
    ui::qt::installFontSubstitutes();
}

// One paint of the track for a step that moves a runner to another pixel, none for a step
// within the same pixel, each clipped to the runner's old and new place; nothing is laid out.
void TrackTest::aStepRepaintsOnlyWhereTheRunnerWasAndIs() {
    rules::Mt19937Source random(5);
    MainWindow form(m_desktop, random);
    m_desktop.desktop.show(form);
    QVERIFY(QTest::qWaitForWindowExposed(windowOf(form)));
    ui::qt::TrackView *track = trackOf(form.horse(1).runner);
    click(form.startButton);
    QVERIFY(tickClock(form.gateTimer));
    QCoreApplication::sendPostedEvents();

    EventLog log;
    int steps = 0;
    int still = 0;
    for (;;) {
        const QList<QRect> before = runnerPlaces(form);
        log.clear();
        QVERIFY(tickClock(form.runTimer));
        QCoreApplication::sendPostedEvents();
        // The step that fills a finishing slot repaints that slot too.
        if (!form.finishingSlots().front()->caption().empty())
            break;
        const QList<QRect> after = runnerPlaces(form);
        QRegion moved;
        for (int k = 0; k < 6; ++k) {
            if (before[k] != after[k])
                moved += before[k].united(after[k]).translated(-track->pos());
        }
        QCOMPARE(log.layouts, 0);
        if (moved.isEmpty()) {
            QVERIFY(log.paints.empty());
            ++still;
            continue;
        }
        QCOMPARE(log.paints.size(), std::size_t(1));
        QCOMPARE(log.paints.begin()->first, track);
        QVERIFY2((log.paints.begin()->second - moved).isEmpty(), "painted beyond the step");
        ++steps;
    }
    qInfo("%d steps repainted one runner each, %d stayed on their pixel", steps, still);
    QVERIFY(steps > 100);
    QVERIFY(still > 0);
}

void TrackTest::aGallopTickRepaintsOnlyTheRunners() {
    rules::Mt19937Source random(6);
    MainWindow form(m_desktop, random);
    m_desktop.desktop.show(form);
    QVERIFY(QTest::qWaitForWindowExposed(windowOf(form)));
    ui::qt::TrackView *track = trackOf(form.horse(1).runner);
    click(form.startButton);
    QVERIFY(tickClock(form.gateTimer));
    QCoreApplication::sendPostedEvents();

    EventLog log;
    QRegion runners;
    for (const QRect &place : runnerPlaces(form))
        runners += place.translated(-track->pos());
    // The first tick of the first race shows frame A itself instead of the runner's own copy of
    // it, the second frame B: both repaint the six runners and nothing else.
    for (int tick = 0; tick < 2; ++tick) {
        log.clear();
        QVERIFY(tickClock(form.gallopTimer));
        QCoreApplication::sendPostedEvents();
        QCOMPARE(log.paints.size(), std::size_t(1));
        QCOMPARE(log.paints.begin()->first, track);
        QCOMPARE(log.paints.begin()->second, runners);
        QCOMPARE(log.layouts, 0);
    }
}

// As widgets of their own they were graphics named for their horse, one of them focused; they
// still are, as the children of the track that draws them.
void TrackTest::readersFindTheRunnersAsGraphicsOfTheirOwn() {
    rules::Mt19937Source random(7);
    MainWindow form(m_desktop, random);
    QVERIFY(showActive(m_desktop, form));
    ui::qt::TrackView *track = trackOf(form.horse(1).runner);
    QAccessibleInterface *reader = QAccessible::queryAccessibleInterface(track);
    QVERIFY(reader);
    QCOMPARE(reader->childCount(), 6);
    QVERIFY(!reader->state().focused);

    // Horse 0 for no runner focused.
    const auto check = [&](int focused) {
        for (int k = 1; k <= 6; ++k) {
            QAccessibleInterface *runner = reader->child(k - 1);
            const ui::PictureBox *box = form.horse(k).runner;
            QCOMPARE(runner->role(), QAccessible::Graphic);
            QCOMPARE(runner->text(QAccessible::Name), QStringLiteral("%1番の馬").arg(k));
            QCOMPARE(runner->parent(), reader);
            QCOMPARE(reader->indexOfChild(runner), k - 1);
            QVERIFY(runner->state().focusable);
            QVERIFY(!runner->state().invisible);
            QCOMPARE(runner->state().focused, k == focused);
            const QRect place = placeOf(box);
            QCOMPARE(runner->rect(),
                     QRect(track->parentWidget()->mapToGlobal(place.topLeft()), place.size()));
            QCOMPARE(reader->childAt(runner->rect().center().x(), runner->rect().center().y()),
                     runner);
        }
        QCOMPARE(reader->focusChild(), focused ? reader->child(focused - 1) : nullptr);
    };
    check(1);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    check(2);
    // Out of the track and back into it, at its last runner.
    viewOf(form.horse(1).stakeButton)->setFocus(Qt::TabFocusReason);
    check(0);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    check(6);

    // The runners move: so do their places.
    form.startButton->click();
    QVERIFY(tickClock(form.gateTimer));
    check(6);

    // The reader's own command to focus a runner.
    reader->child(2)->actionInterface()->doAction(QAccessibleActionInterface::setFocusAction());
    check(3);

    const QPoint middle = reader->child(3)->rect().center();
    QCOMPARE(reader->childAt(middle.x(), middle.y()), reader->child(3));
    form.horse(4).runner->setVisible(false);
    QVERIFY(reader->child(3)->state().invisible);
    QCOMPARE(reader->childAt(middle.x(), middle.y()), nullptr);
    form.horse(4).runner->setVisible(true);
    QVERIFY(!reader->child(3)->state().invisible);
}

// Nothing marks the focused runner until a key moves the focus, as on the desktop this game was
// made for; then a frame is drawn over the runner's own pixels, and nothing else changes.
void TrackTest::aFocusMarkShowsOnceTheKeyboardIsUsed() {
    rules::Mt19937Source random(8);
    MainWindow form(m_desktop, random);
    QVERIFY(showActive(m_desktop, form));
    QWidget *client = mainWindowOf(form)->centralWidget();
    const auto shot = [client] {
        return client->grab().toImage().convertToFormat(QImage::Format_RGB32);
    };
    const auto art = [](const ui::PictureBox *runner) {
        return ui::qt::imageOf(runner->picture()).convertToFormat(QImage::Format_RGB32);
    };
    QCOMPARE(focusedControl(form), form.horse(1).runner);
    const QImage untouched = shot();
    QCOMPARE(untouched.copy(placeOf(form.horse(1).runner)), art(form.horse(1).runner));

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(focusedControl(form), form.horse(2).runner);
    const QImage marked = shot();
    const QRect runner = placeOf(form.horse(2).runner);
    const QImage inside = marked.copy(runner);
    const QImage own = art(form.horse(2).runner);
    int framePixels = 0;
    for (int y = 0; y < runner.height(); ++y) {
        for (int x = 0; x < runner.width(); ++x) {
            const bool edge =
                x == 0 || y == 0 || x == runner.width() - 1 || y == runner.height() - 1;
            if (!edge || inside.pixel(x, y) == own.pixel(x, y)) {
                QCOMPARE(inside.pixel(x, y), own.pixel(x, y));
                continue;
            }
            // The inverse of the turf's colour.
            QCOMPARE(inside.pixelColor(x, y), QColor(255, 127, 255));
            ++framePixels;
        }
    }
    // A dotted frame: every other pixel of the edge.
    QVERIFY2(framePixels > runner.width() + runner.height() - 4,
             qPrintable(QString::number(framePixels)));
    QImage elsewhere = marked;
    QPainter(&elsewhere).drawImage(runner.topLeft(), untouched.copy(runner));
    QCOMPARE(elsewhere, untouched);

    // It goes with the focus, and stays gone when the focus leaves the runners.
    viewOf(form.horse(1).stakeButton)->setFocus(Qt::MouseFocusReason);
    QCOMPARE(shot().copy(runner), own);
}

void TrackTest::focusMovesOnWhenItsControlGoes_data() {
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("hidden");
    QTest::addColumn<QString>("focused");
    // Keys: t Tab, b Shift+Tab, s Space, r the race run to its end.
    QTest::newRow("BETやり直し disables itself") << "ttttttttsttss"
                                                 << ""
                                                 << "Picture13";
    QTest::newRow("the start button disables itself") << "tttttttttttts"
                                                      << ""
                                                      << "Picture13";
    QTest::newRow("つぎのれーすへ disables itself") << "ttttttttttttsrtttttts"
                                                    << ""
                                                    << "Picture13";
    QTest::newRow("a stake keeps the focus on its button") << "ttttttttts"
                                                           << ""
                                                           << "Command4";
    QTest::newRow("a hidden runner") << "tt"
                                     << "Picture15"
                                     << "Picture16";
    QTest::newRow("the last runner hidden in a race") << "ttttttttttttsb"
                                                      << "Picture18"
                                                      << "Picture13";
    QTest::newRow("the last runner hidden before the buttons") << "ttttt"
                                                               << "Picture18"
                                                               << "Command1";
}

// As a widget's focus moves on to the next enabled tab stop when the widget is disabled, so a
// runner's moves on when it is hidden; the window never holds no focus.
void TrackTest::focusMovesOnWhenItsControlGoes() {
    QFETCH(QString, keys);
    QFETCH(QString, hidden);
    QFETCH(QString, focused);
    rules::Mt19937Source random(9);
    MainWindow form(m_desktop, random);
    QVERIFY(showActive(m_desktop, form));
    const auto named = [&form](const QString &name) -> ui::Control * {
        for (ui::Control *control : form.controls()) {
            if (QString::fromStdString(control->name()) == name)
                return control;
        }
        return nullptr;
    };
    for (const QChar key : keys) {
        if (key == QLatin1Char('r')) {
            QVERIFY(tickClock(form.gateTimer));
            while (tickClock(form.runTimer)) {
            }
            continue;
        }
        QTest::keyClick(QApplication::focusWidget(), key == QLatin1Char('t')   ? Qt::Key_Tab
                                                     : key == QLatin1Char('b') ? Qt::Key_Backtab
                                                                               : Qt::Key_Space);
        const ui::Control *now = focusedControl(form);
        QVERIFY2(now && ui::Window::canTakeFocus(*now), qPrintable(keys));
    }
    if (!hidden.isEmpty()) {
        QCOMPARE(focusedControl(form), named(hidden));
        static_cast<ui::PictureBox *>(named(hidden))->setVisible(false);
    }
    const ui::Control *now = focusedControl(form);
    QVERIFY(now);
    QCOMPARE(QString::fromStdString(now->name()), focused);
    QVERIFY(ui::Window::canTakeFocus(*now));
}

QTEST_MAIN(TrackTest)
#include "qt_track.moc"
