#include "fonts.h"
#include "form1.h"
#include "form_driver.h"
#include "rules/random_source.h"

#include <QAccessible>
#include <QApplication>
#include <QPaintEvent>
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

QList<QRect> runnerPlaces(const Form1 &form) {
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
    Form1 form(m_desktop, random);
    m_desktop.desktop.show(form);
    QVERIFY(QTest::qWaitForWindowExposed(windowOf(form)));
    ui::qt::TrackView *track = trackOf(form.Picture13);
    click(form.Command7);
    QVERIFY(tickIfEnabled(form.Timer1));
    QCoreApplication::sendPostedEvents();

    EventLog log;
    int steps = 0;
    int still = 0;
    for (;;) {
        const QList<QRect> before = runnerPlaces(form);
        log.clear();
        QVERIFY(tickIfEnabled(form.Timer2));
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
    Form1 form(m_desktop, random);
    m_desktop.desktop.show(form);
    QVERIFY(QTest::qWaitForWindowExposed(windowOf(form)));
    ui::qt::TrackView *track = trackOf(form.Picture13);
    click(form.Command7);
    QVERIFY(tickIfEnabled(form.Timer1));
    QCoreApplication::sendPostedEvents();

    EventLog log;
    QRegion runners;
    for (const QRect &place : runnerPlaces(form))
        runners += place.translated(-track->pos());
    // The first tick of the first race shows frame A itself instead of the runner's own copy of
    // it, the second frame B: both repaint the six runners and nothing else.
    for (int tick = 0; tick < 2; ++tick) {
        log.clear();
        QVERIFY(tickIfEnabled(form.Timer3));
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
    Form1 form(m_desktop, random);
    m_desktop.desktop.show(form);
    QWidget *window = windowOf(form);
    QApplication::setActiveWindow(window);
    QVERIFY(QTest::qWaitForWindowActive(window));
    ui::qt::TrackView *track = trackOf(form.Picture13);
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
    viewOf(form.Command1)->setFocus(Qt::TabFocusReason);
    check(0);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    check(6);

    // The runners move: so do their places.
    form.Command7->click();
    QVERIFY(tickIfEnabled(form.Timer1));
    check(6);

    // The reader's own command to focus a runner.
    reader->child(2)->actionInterface()->doAction(QAccessibleActionInterface::setFocusAction());
    check(3);

    const QPoint middle = reader->child(3)->rect().center();
    QCOMPARE(reader->childAt(middle.x(), middle.y()), reader->child(3));
    form.Picture16->setVisible(false);
    QVERIFY(reader->child(3)->state().invisible);
    QCOMPARE(reader->childAt(middle.x(), middle.y()), nullptr);
    form.Picture16->setVisible(true);
    QVERIFY(!reader->child(3)->state().invisible);
}

QTEST_MAIN(TrackTest)
#include "tst_track.moc"
