#include "about_dialog.h"
#include "fonts.h"
#include "main_window.h"
#include "qt_desktop.h"
#include "qt_driver.h"
#include "rules/random_source.h"
#include "screen_phase.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>

namespace {

// Real message boxes; only the beep and the end of the program are recorded.
class RealBoxServices final : public ui::qt::DesktopServices {
public:
    void message(QWidget *owner, const QString &text, std::function<void()> answered) override {
        m_system.message(owner, text, std::move(answered));
    }
    void beep() override { ++beeps; }
    void endProgram() override { ++endRequests; }

    int beeps = 0;
    int endRequests = 0;

private:
    ui::qt::SystemServices m_system;
};

// A game on the screen with real boxes.
struct RealBoxGame {
    RealBoxGame() { desktop.show(form); }

    RealBoxServices services;
    ui::qt::QtDesktop desktop{services};
    rules::Mt19937Source random{4};
    MainWindow form{desktop, random};
};

QString colourName(ui::Rgb colour) {
    return ui::qt::toQColor(colour).name();
}

// Everything a handler could change but the runners' pictures, which the gallop may swap.
QString snapshot(const MainWindow &form) {
    QStringList parts{QString::number(form.state().balance, 'f', 0)};
    for (const ui::Control *control : form.controls()) {
        const QString name = QString::fromStdString(control->name());
        if (control->kind() == ui::Control::Kind::Label) {
            const auto *label = static_cast<const ui::Label *>(control);
            parts << name + QLatin1Char('=') + captionOf(label) +
                         colourName(form.resolve(label->backColor())) +
                         colourName(form.resolve(label->foreColor()));
        } else if (control->kind() == ui::Control::Kind::Line) {
            parts << name +
                         colourName(form.resolve(static_cast<const ui::Line *>(control)->color()));
        } else if (control->kind() == ui::Control::Kind::CommandButton) {
            parts << name + (static_cast<const ui::CommandButton *>(control)->enabled()
                                 ? QLatin1Char('1')
                                 : QLatin1Char('0'));
        }
    }
    for (const ui::Timer *timer : form.timers())
        parts << QString::fromStdString(timer->name()) + QString::number(timer->enabled());
    for (int k = 1; k <= 6; ++k)
        parts << QString::number(form.horse(k).runner->left());
    return parts.join(QLatin1Char(' '));
}

void driveTo(MainWindow &form, Stage phase) {
    if (phase == Stage::Ready)
        return;
    click(form.horse(3).stakeButton);
    click(form.horse(3).stakeButton);
    if (phase == Stage::HorseChosen)
        return;
    click(form.startButton);
    if (phase == Stage::Gate)
        return;
    tickClock(form.gateTimer);
    // Far fewer ticks than the first horse needs to finish.
    for (int i = 0; i < 20; ++i)
        tickClock(form.runTimer);
    if (phase == Stage::Running)
        return;
    while (tickClock(form.runTimer)) {
    }
}

// One point on horse 1, and the race started with its gate open.
bool startRace(MainWindow &form) {
    click(form.horse(1).stakeButton);
    click(form.startButton);
    return tickClock(form.gateTimer);
}

QList<ui::CommandButton *> buttons(const MainWindow &form) {
    return {form.horse(1).stakeButton, form.horse(2).stakeButton, form.horse(3).stakeButton,
            form.horse(4).stakeButton, form.horse(5).stakeButton, form.horse(6).stakeButton,
            form.startButton,          form.nextRaceButton,       form.redoButton};
}

} // namespace

class InputTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void disabledButtonsIgnoreClicks_data();
    void disabledButtonsIgnoreClicks();
    void aMessageBoxHoldsOffTheMainWindow();
    void closingTheWindowTakesItsBoxAlong();
    void closingTheWindowEndsTheGame_data();
    void closingTheWindowEndsTheGame();
    void everyBoxShowsItsWholeTitle_data();
    void everyBoxShowsItsWholeTitle();
};

void InputTest::initTestCase() {
    ui::qt::installFontSubstitutes();
}

void InputTest::disabledButtonsIgnoreClicks_data() {
    QTest::addColumn<int>("phase");
    for (const Stage phase :
         {Stage::Ready, Stage::HorseChosen, Stage::Gate, Stage::Running, Stage::Finished})
        QTest::newRow(stageName(phase)) << static_cast<int>(phase);
}

void InputTest::disabledButtonsIgnoreClicks() {
    QFETCH(int, phase);
    QtRecordingDesktop desktop;
    rules::Mt19937Source random(3);
    MainWindow form(desktop, random);
    desktop.desktop.show(form);
    driveTo(form, static_cast<Stage>(phase));
    QVERIFY(screenShows(form, static_cast<Stage>(phase)));

    const QString before = snapshot(form);
    const qsizetype messages = desktop.services.messages.size();
    int clicked = 0;
    for (ui::CommandButton *button : buttons(form)) {
        // What the screen shows and what the game holds agree.
        QCOMPARE(viewOf(button)->isEnabled(), button->enabled());
        if (button->enabled())
            continue;
        click(button);
        ++clicked;
        QCOMPARE(snapshot(form), before);
    }
    QVERIFY(clicked > 0);
    QCOMPARE(desktop.services.messages.size(), messages);
    QCOMPARE(desktop.services.beeps, 0);
    QCOMPARE(desktop.services.endRequests, 0);
}

// While a result box is open, clicks on every button and on both menu entries reach nothing,
// and the race stands still. The same clicks reach their handlers once the boxes are gone.
void InputTest::aMessageBoxHoldsOffTheMainWindow() {
    RealBoxGame game;
    MainWindow &form = game.form;
    RealBoxServices &services = game.services;
    QWidget *window = windowOf(form);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QVERIFY(startRace(form));

    QStringList boxes;
    QStringList changes;
    QTimer watcher;
    watcher.setInterval(20);
    QObject::connect(&watcher, &QTimer::timeout, window, [&] {
        QMessageBox *box = nullptr;
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (auto *found = qobject_cast<QMessageBox *>(top); found && found->isVisible())
                box = found;
        }
        if (!box || box->property("answered").toBool())
            return;
        box->setProperty("answered", true);
        boxes << box->text();
        QVERIFY(box->icon() == QMessageBox::NoIcon);
        QVERIFY(box->button(QMessageBox::Ok)->icon().isNull());
        QCOMPARE(box->parentWidget(), window);
        const QString before = snapshot(form);
        for (ui::CommandButton *button : buttons(form))
            clickInWindow(button);
        clickMenu(form, form.versionMenu);
        clickMenu(form, form.quitMenu);
        // Long enough for the race's own timers to act, were any of them left on.
        QTest::qWait(300);
        if (snapshot(form) != before)
            changes << snapshot(form);
        QWidget *ok = box->button(QMessageBox::Ok);
        clickInWindow(ok);
    });
    watcher.start();
    int ticks = 0;
    while (tickClock(form.runTimer))
        QVERIFY(++ticks < 100000);
    // The boxes come once the last tick has returned, one after the other.
    QTRY_VERIFY_WITH_TIMEOUT(form.nextRaceButton->enabled(), 20000);
    watcher.stop();

    QCOMPARE(boxes.size(), 2);
    QCOMPARE(boxes.front(), QStringLiteral("はい　全馬ごーるいたしました"));
    QCOMPARE(changes, QStringList());
    QCOMPARE(services.endRequests, 0);
    QWidgetList shown;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->isVisible())
            shown << top;
    }
    QCOMPARE(shown, QWidgetList{window});
    QVERIFY(screenShows(form, Stage::Finished));

    clickMenu(form, form.versionMenu);
    QPointer<QWidget> about = shownAbout();
    QVERIFY(about);
    QVERIFY(form.about());
    click(form.about()->okButton);
    QVERIFY(!form.about());
    clickInWindow(form.nextRaceButton);
    QCOMPARE(captionOf(form.raceNumber), QStringLiteral("2"));
    clickMenu(form, form.quitMenu);
    QCOMPARE(services.endRequests, 1);
}

// The main window closed while a result box is open: the box goes with it unanswered, nothing
// more is told or paid, and a click that was on its way finds nothing.
void InputTest::closingTheWindowTakesItsBoxAlong() {
    RealBoxGame game;
    MainWindow &form = game.form;
    RealBoxServices &services = game.services;
    QPointer<QWidget> window = windowOf(form);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QVERIFY(startRace(form));
    int ticks = 0;
    while (tickClock(form.runTimer))
        QVERIFY(++ticks < 100000);
    const auto openBox = [] {
        QPointer<QMessageBox> found;
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (auto *box = qobject_cast<QMessageBox *>(top); box && box->isVisible())
                found = box;
        }
        return found;
    };
    QPointer<QMessageBox> box = openBox();
    QVERIFY(box);
    QCOMPARE(box->text(), QStringLiteral("はい　全馬ごーるいたしました"));
    QPointer<QAbstractButton> ok = box->button(QMessageBox::Ok);

    QVERIFY(window->close());
    // OK pressed before the box has been deleted.
    if (ok)
        ok->click();
    QTRY_VERIFY(!box);
    QVERIFY(!openBox());
    QTest::qWait(100);
    QVERIFY(!openBox());
    QCOMPARE(form.state().phase, rules::Phase::Settling);
    QVERIFY(!form.state().settled);
    QCOMPARE(form.state().balance, 29.0);
    QCOMPARE(services.endRequests, 0);
    QVERIFY(!form.nextRaceButton->enabled());
    for (const ui::Timer *timer : form.timers())
        QVERIFY(!timer->enabled());
}

void InputTest::closingTheWindowEndsTheGame_data() {
    QTest::addColumn<int>("phase");
    for (const Stage phase : {Stage::Gate, Stage::Running})
        QTest::newRow(stageName(phase)) << static_cast<int>(phase);
}

// The version dialog can keep the program running after the main window closes; the game
// must not go on behind the closed window.
void InputTest::closingTheWindowEndsTheGame() {
    QFETCH(int, phase);
    QtRecordingDesktop desktop;
    rules::Mt19937Source random(5);
    MainWindow form(desktop, random);
    desktop.desktop.show(form);
    driveTo(form, static_cast<Stage>(phase));
    const qsizetype messages = desktop.services.messages.size();
    QPointer<QWidget> window = windowOf(form);
    const QList<ui::qt::TimerPeer *> clocks = window->findChildren<ui::qt::TimerPeer *>();
    QCOMPARE(clocks.size(), 3);

    QVERIFY(window->close());
    QVERIFY(!window || !window->isVisible());
    QVERIFY(!form.isOpen());
    QVERIFY(!windowOf(form));
    for (const ui::Timer *timer : form.timers())
        QVERIFY(!timer->enabled());
    for (const ui::qt::TimerPeer *clock : clocks)
        QVERIFY(!clock->isActive());
    const QString closed = snapshot(form);
    // Long enough for the gate to open and a race to be run, were any timer left on.
    QTest::qWait(1700);
    QVERIFY(window.isNull());
    QCOMPARE(snapshot(form), closed);
    QCOMPARE(desktop.services.messages.size(), messages);
    QCOMPARE(desktop.services.endRequests, 0);
}

void InputTest::everyBoxShowsItsWholeTitle_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("all home") << QStringLiteral("はい　全馬ごーるいたしました");
    QTest::newRow("win") << QStringLiteral("おめでとーございますっ！");
    QTest::newRow("miss") << QStringLiteral("はずれー(T_T)");
    QTest::newRow("all over") << QStringLiteral(
        "全レースしゅーりょーしましたっ\rおつかれさまでしたー");
    QTest::newRow("final score") << QStringLiteral("さいしゅうけっか　0ぽいんとでした。");
    QTest::newRow("goodbye") << QStringLiteral("またあそんでねっ。　ばいばーい。");
}

// The shortest texts make boxes narrower than their title bar needs, so that window managers
// elide the title; every box is widened to show it whole.
void InputTest::everyBoxShowsItsWholeTitle() {
    QFETCH(QString, text);
    int width = 0;
    int needed = 0;
    QTimer::singleShot(0, [&] {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (auto *box = qobject_cast<QMessageBox *>(top); box && box->isVisible()) {
                width = box->width();
                needed = ui::qt::titleBarWidth(*box);
                box->button(QMessageBox::Ok)->click();
            }
        }
    });
    ui::qt::SystemServices services;
    bool answered = false;
    services.message(nullptr, text, [&answered] { answered = true; });
    QTRY_VERIFY(answered);
    QVERIFY(needed > 0);
    QVERIFY2(width >= needed, qPrintable(QStringLiteral("%1 < %2").arg(width).arg(needed)));
    qInfo("box width %d px, its title needs %d px", width, needed);

    // Without the widening the miss box would cut its title: the check above has teeth.
    if (text == QStringLiteral("はずれー(T_T)")) {
        QMessageBox plain(QMessageBox::NoIcon, QStringLiteral("ぽてとこ"), text, QMessageBox::Ok);
        plain.show();
        QVERIFY(QTest::qWaitForWindowExposed(&plain));
        QVERIFY(plain.width() < needed);
    }
}

QTEST_MAIN(InputTest)
#include "qt_input.moc"
