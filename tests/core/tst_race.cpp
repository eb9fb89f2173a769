#include "fonts.h"
#include "form1.h"
#include "form_driver.h"
#include "module1.h"
#include "phase.h"
#include "recording_desktop.h"
#include "rules/random_source.h"

#include <QTest>

namespace {

const QString allHome = QStringLiteral("はい　全馬ごーるいたしました");
const QString win = QStringLiteral("おめでとーございますっ！");
const QString miss = QStringLiteral("はずれー(T_T)");
const QString allOver = QStringLiteral("全レースしゅーりょーしましたっ\rおつかれさまでしたー");
const QString goodbye = QStringLiteral("またあそんでねっ。　ばいばーい。");

QString finalScore(const QString &points) {
    return QStringLiteral("さいしゅうけっか　") + points + QStringLiteral("ぽいんとでした。");
}

// Which of Command1..Command9 are enabled, as a string of 0 and 1.
QString enabledButtons(const Form1 &form) {
    return enabledFlags(form).left(9);
}

// Timer1..Timer3, as a string of 0 and 1.
QString timersOn(const Form1 &form) {
    return enabledFlags(form).mid(10);
}

void setBalance(Form1 &form, double points) {
    Module1::Points = points;
    form.Label41->setCaption(QString::number(points, 'f', 0));
}

// Start button, then the gate's one tick.
void startRace(Form1 &form) {
    click(form.Command7);
    QVERIFY(tickIfEnabled(form.Timer1));
}

// Running ticks as the desktop delivers them, a gallop tick for every twenty, until the race
// is settled. Returns the number of running ticks.
int runToSettlement(Form1 &form, int *ticksToFirstFinish = nullptr) {
    int ticks = 0;
    while (tickIfEnabled(form.Timer2)) {
        ++ticks;
        if (ticksToFirstFinish && *ticksToFirstFinish == 0 &&
            !form.finishingSlots().front()->caption().isEmpty())
            *ticksToFirstFinish = ticks;
        if (ticks % 20 == 0)
            tickIfEnabled(form.Timer3);
        if (ticks > 100000)
            break;
    }
    return ticks;
}

} // namespace

class RaceTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void stakes_data();
    void stakes();
    void raceRunsToOneSettlementWithSixHorsesInTheirColours();
    void settlement_data();
    void settlement();
    void ticksDuringTheMessagesMoveNothing();
    void nextRaceResetsTheBoardAndKeepsTheBalance();
    void raceEightIsTheLast();
    void gallopSwapsFramesByIdentity();
    void wholeGameOfEightRaces();
    void raceLengthsMatchTheRules();

private:
    RecordingDesktop m_desktop;
};

void RaceTest::initTestCase() {
    ui::installFontSubstitutes();
}

void RaceTest::init() {
    m_desktop = RecordingDesktop();
}

void RaceTest::stakes_data() {
    QTest::addColumn<double>("points");
    QTest::addColumn<QString>("clicks");
    QTest::addColumn<QString>("balance");
    QTest::addColumn<QString>("stakes");
    QTest::addColumn<QString>("buttons");
    QTest::addColumn<int>("beeps");

    // Clicks: a digit is a stake button, "r" the redo button.
    QTest::newRow("five on 3") << 30.0 << "33333"
                               << "25"
                               << "0 0 5 0 0 0"
                               << "001000101" << 0;
    QTest::newRow("redo") << 30.0 << "33333r"
                          << "30"
                          << "0 0 0 0 0 0"
                          << "111111100" << 0;
    QTest::newRow("no points left") << 0.0 << "6"
                                    << "0"
                                    << "0 0 0 0 0 0"
                                    << "000001101" << 1;
    QTest::newRow("31 clicks from 30") << 30.0 << QString(31, QLatin1Char('1')) << "0"
                                       << "30 0 0 0 0 0"
                                       << "100000101" << 1;
    QTest::newRow("locked buttons ignore clicks") << 30.0 << "2415"
                                                  << "29"
                                                  << "0 1 0 0 0 0"
                                                  << "010000101" << 0;
    QTest::newRow("redo then another horse") << 30.0 << "22r55"
                                             << "28"
                                             << "0 0 0 0 2 0"
                                             << "000010101" << 0;
    QTest::newRow("redo of a refused stake") << 0.0 << "4r"
                                             << "0"
                                             << "0 0 0 0 0 0"
                                             << "111111100" << 1;
}

void RaceTest::stakes() {
    QFETCH(double, points);
    QFETCH(QString, clicks);
    QFETCH(QString, balance);
    QFETCH(QString, stakes);
    QFETCH(QString, buttons);
    QFETCH(int, beeps);

    rules::Mt19937Source random(11);
    Form1 form(m_desktop, random);
    form.show();
    setBalance(form, points);
    for (const QChar c : clicks)
        click(c == QLatin1Char('r') ? form.Command9 : form.horse(c.digitValue()).stakeButton);

    QCOMPARE(form.Label41->caption(), balance);
    QCOMPARE(stakesOf(form), stakes);
    QCOMPARE(enabledButtons(form), buttons);
    QCOMPARE(m_desktop.beeps, beeps);
    QCOMPARE(timersOn(form), QStringLiteral("000"));
}

void RaceTest::raceRunsToOneSettlementWithSixHorsesInTheirColours() {
    rules::Mt19937Source random(2024);
    Form1 form(m_desktop, random);
    form.show();

    click(form.Command7);
    QCOMPARE(enabledButtons(form), QStringLiteral("000000000"));
    QCOMPARE(timersOn(form), QStringLiteral("100"));
    QCOMPARE(form.Line1->color(), form.palette().color(QPalette::WindowText));

    QVERIFY(tickIfEnabled(form.Timer1));
    QCOMPARE(timersOn(form), QStringLiteral("011"));
    QCOMPARE(form.Line1->color(), QColor(0, 128, 0));
    for (const ui::Line *door : {form.Line2, form.Line3, form.Line4, form.Line5, form.Line6})
        QCOMPARE(door->color(), QColor(Qt::black));
    for (int k = 1; k <= 6; ++k) {
        const float left = form.horse(k).runner->left();
        QVERIFY2(left == 600.0f || left == 840.0f || left == 1080.0f,
                 qPrintable(QString::number(left)));
    }

    // A horse keeps the place it was given, however often it is drawn afterwards.
    QString placed;
    int ticks = 0;
    while (tickIfEnabled(form.Timer2)) {
        const QString now = boardOf(form);
        QCOMPARE(now.left(placed.size()), placed);
        placed = now;
        placed.remove(QLatin1Char('-'));
        QVERIFY(++ticks < 10000);
    }
    QCOMPARE(m_desktop.messages, QStringList{allHome});
    QCOMPARE(placed.size(), 6);
    for (int k = 1; k <= 6; ++k)
        QCOMPARE(placed.count(QString::number(k)), 1);
    for (const ui::Label *slot : form.finishingSlots()) {
        const int k = slot->caption().toInt();
        QCOMPARE(slot->backColor(), form.horse(k).bracket);
        QCOMPARE(slot->foreColor(),
                 k == 2 ? QColor(Qt::white) : form.palette().color(QPalette::ButtonText));
        QVERIFY(form.horse(k).runner->left() > 7200.0f);
    }
    QCOMPARE(enabledButtons(form), QStringLiteral("000000010"));
    QCOMPARE(timersOn(form), QStringLiteral("000"));
    QCOMPARE(form.Label41->caption(), QStringLiteral("30"));
    QCOMPARE(m_desktop.endRequests, 0);
}

void RaceTest::settlement_data() {
    QTest::addColumn<double>("points");
    QTest::addColumn<QString>("clicks");
    QTest::addColumn<QString>("firstFive");
    QTest::addColumn<QString>("race");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("balance");

    QTest::newRow("win") << 30.0 << "33333"
                         << "31245"
                         << "1" << QStringList{allHome, win} << "55";
    QTest::newRow("miss") << 30.0 << "33333"
                          << "53124"
                          << "1" << QStringList{allHome, miss} << "25";
    QTest::newRow("no stake") << 30.0 << ""
                              << "31245"
                              << "1" << QStringList{allHome} << "30";
    QTest::newRow("refused stake counts as none") << 0.0 << "3"
                                                  << "31245"
                                                  << "1" << QStringList{allHome} << "0";
    QTest::newRow("race 8 won") << 30.0 << "33333"
                                << "31245"
                                << "8"
                                << QStringList{allHome, win, allOver, finalScore("55"), goodbye}
                                << "55";
    QTest::newRow("race 8 with nothing left")
        << 0.0 << ""
        << "31245"
        << "8" << QStringList{allHome, allOver, finalScore("0"), goodbye} << "0";
}

// Horse 3 stands at odds 6; the first five places are set and horse 6, just short of the
// finish, completes the board on the first tick that draws it.
void RaceTest::settlement() {
    QFETCH(double, points);
    QFETCH(QString, clicks);
    QFETCH(QString, firstFive);
    QFETCH(QString, race);
    QFETCH(QStringList, messages);
    QFETCH(QString, balance);

    rules::Mt19937Source random(5);
    Form1 form(m_desktop, random);
    form.show();
    setBalance(form, points);
    form.Label30->setCaption(QStringLiteral("6"));
    form.Label44->setCaption(race);
    for (const QChar c : clicks)
        click(form.horse(c.digitValue()).stakeButton);
    startRace(form);
    for (int p = 0; p < 5; ++p)
        form.finishingSlots()[p]->setCaption(firstFive.mid(p, 1));
    for (int k = 1; k <= 5; ++k)
        form.horse(k).runner->setLeft(9000.0f);
    form.horse(6).runner->setLeft(7199.0f);

    runToSettlement(form);
    QCOMPARE(form.Label59->caption(), QStringLiteral("6"));
    QCOMPARE(m_desktop.messages, messages);
    QCOMPARE(form.Label41->caption(), balance);
    QCOMPARE(Module1::Points, balance.toDouble());
    const bool last = race == QLatin1String("8");
    QCOMPARE(m_desktop.endRequests, last ? 1 : 0);
    QCOMPARE(enabledButtons(form),
             last ? QStringLiteral("000000000") : QStringLiteral("000000010"));
    QVERIFY(!form.Timer2->enabled());
    if (!last)
        QCOMPARE(timersOn(form), QStringLiteral("000"));
}

// A real message box runs a nested event loop in which the timers go on firing.
void RaceTest::ticksDuringTheMessagesMoveNothing() {
    rules::Mt19937Source random(99);
    Form1 form(m_desktop, random);
    form.show();
    click(form.Command1);
    startRace(form);

    QString boardAtFirstMessage;
    std::array<float, 6> leftsAtFirstMessage{};
    int deliveredGallops = 0;
    m_desktop.whileOpen = [&](const QString &) {
        if (boardAtFirstMessage.isEmpty()) {
            boardAtFirstMessage = boardOf(form);
            for (int k = 1; k <= 6; ++k)
                leftsAtFirstMessage[k - 1] = form.horse(k).runner->left();
        }
        for (int i = 0; i < 50; ++i) {
            tickIfEnabled(form.Timer1);
            tickIfEnabled(form.Timer2);
            deliveredGallops += tickIfEnabled(form.Timer3);
        }
        click(form.Command8);
    };
    runToSettlement(form);

    QVERIFY(!boardAtFirstMessage.contains(QLatin1Char('-')));
    QCOMPARE(boardOf(form), boardAtFirstMessage);
    for (int k = 1; k <= 6; ++k)
        QCOMPARE(form.horse(k).runner->left(), leftsAtFirstMessage[k - 1]);
    QCOMPARE(m_desktop.messages.count(allHome), 1);
    QCOMPARE(m_desktop.messages.size(), 2);
    const QString expectedBalance = form.Label53->caption() == QLatin1String("1")
                                        ? QString::number(29 + form.Label28->caption().toInt())
                                        : QStringLiteral("29");
    QCOMPARE(form.Label41->caption(), expectedBalance);
    QVERIFY(deliveredGallops > 0);
    QCOMPARE(form.Label44->caption(), QStringLiteral("1"));
    QCOMPARE(enabledButtons(form), QStringLiteral("000000010"));
    QCOMPARE(timersOn(form), QStringLiteral("000"));
}

void RaceTest::nextRaceResetsTheBoardAndKeepsTheBalance() {
    rules::Mt19937Source random(8);
    Form1 form(m_desktop, random);
    form.show();
    click(form.Command2);
    click(form.Command2);
    startRace(form);
    runToSettlement(form);
    const QString balance = form.Label41->caption();
    QStringList previousMarks;
    for (int k = 1; k <= 6; ++k)
        for (const ui::Label *cell : form.horse(k).markCells)
            previousMarks << cell->caption();

    click(form.Command8);
    QCOMPARE(form.Label41->caption(), balance);
    QCOMPARE(form.Label44->caption(), QStringLiteral("2"));
    QCOMPARE(stakesOf(form), QStringLiteral("0 0 0 0 0 0"));
    QCOMPARE(enabledButtons(form), QStringLiteral("111111100"));
    QCOMPARE(timersOn(form), QStringLiteral("000"));
    QCOMPARE(form.Line1->color(), QColor(Qt::black));
    for (const ui::Line *door : {form.Line2, form.Line3, form.Line4, form.Line5, form.Line6})
        QCOMPARE(door->color(), QColor(0, 128, 0));
    for (const ui::Label *slot : form.finishingSlots()) {
        QVERIFY(slot->caption().isEmpty());
        QCOMPARE(slot->backColor(), QColor(192, 192, 192));
        QCOMPARE(slot->foreColor(), QColor(Qt::black));
    }
    QStringList marks;
    int sum = 0;
    for (int t = 0; t < 4; ++t) {
        QStringList column;
        for (int k = 1; k <= 6; ++k)
            column << form.horse(k).markCells[t]->caption();
        QCOMPARE(column.count(QStringLiteral("◎")), 1);
        QCOMPARE(column.count(QStringLiteral("○")), 1);
    }
    for (int k = 1; k <= 6; ++k) {
        for (const ui::Label *cell : form.horse(k).markCells)
            marks << cell->caption();
        sum += form.horse(k).oddsCell->caption().toInt();
        QCOMPARE(form.horse(k).runner->left(), 480.0f);
        QCOMPARE(form.horse(k).runner->x(), 32);
        QCOMPARE(form.horse(k).runner->picture(), form.horse(k).frameA->picture());
    }
    QCOMPARE(sum, 48);
    QVERIFY(marks != previousMarks);
}

void RaceTest::raceEightIsTheLast() {
    rules::Mt19937Source random(12);
    Form1 form(m_desktop, random);
    form.show();
    form.Label44->setCaption(QStringLiteral("7"));
    startRace(form);
    runToSettlement(form);
    QCOMPARE(m_desktop.endRequests, 0);
    click(form.Command8);
    QCOMPARE(form.Label44->caption(), QStringLiteral("8"));
    startRace(form);
    runToSettlement(form);
    QCOMPARE(m_desktop.messages,
             QStringList({allHome, allHome, allOver, finalScore("30"), goodbye}));
    QCOMPARE(m_desktop.endRequests, 1);
    QVERIFY(!form.Command8->isEnabled());
}

void RaceTest::gallopSwapsFramesByIdentity() {
    rules::Mt19937Source random(21);
    Form1 form(m_desktop, random);
    form.show();
    const auto showsFrame = [&](char frame) {
        for (int k = 1; k <= 6; ++k) {
            const ui::Form1Design::Horse &horse = form.horse(k);
            const ui::Picture &expected =
                frame == 'A' ? horse.frameA->picture() : horse.frameB->picture();
            if (horse.runner->picture() != expected)
                return false;
        }
        return true;
    };

    // Race 1: the first tick turns the runners' own pictures into frame A itself.
    startRace(form);
    const float left = form.Picture13->left();
    QVERIFY(!showsFrame('A'));
    QVERIFY(tickIfEnabled(form.Timer3));
    QVERIFY(showsFrame('A'));
    QVERIFY(tickIfEnabled(form.Timer3));
    QVERIFY(showsFrame('B'));
    QVERIFY(tickIfEnabled(form.Timer3));
    QVERIFY(showsFrame('A'));
    QVERIFY(tickIfEnabled(form.Timer3));
    QVERIFY(showsFrame('B'));
    QCOMPARE(form.Picture13->left(), left);

    runToSettlement(form);
    click(form.Command8);
    QVERIFY(showsFrame('A'));
    // Later races show frame B on the first tick.
    startRace(form);
    QVERIFY(tickIfEnabled(form.Timer3));
    QVERIFY(showsFrame('B'));
}

// Eight races through the window's handlers, backing the shortest odds with a third of the
// balance each time, checked against a balance kept here.
void RaceTest::wholeGameOfEightRaces() {
    rules::Mt19937Source random(777);
    Form1 form(m_desktop, random);
    form.show();
    double expected = 30;
    QStringList expectedMessages;
    for (int race = 1; race <= 8; ++race) {
        QCOMPARE(form.Label44->caption(), QString::number(race));
        int favourite = 1;
        for (int k = 2; k <= 6; ++k)
            if (form.horse(k).oddsCell->caption().toInt() <
                form.horse(favourite).oddsCell->caption().toInt())
                favourite = k;
        const int stake = static_cast<int>(expected) / 3;
        for (int i = 0; i < stake; ++i)
            click(form.horse(favourite).stakeButton);
        expected -= stake;
        QCOMPARE(form.Label41->caption(), QString::number(expected, 'f', 0));

        startRace(form);
        runToSettlement(form);
        expectedMessages << allHome;
        if (stake > 0) {
            const bool won = form.Label53->caption() == QString::number(favourite);
            expectedMessages << (won ? win : miss);
            if (won)
                expected += stake * form.horse(favourite).oddsCell->caption().toDouble();
        }
        QCOMPARE(form.Label41->caption(), QString::number(expected, 'f', 0));
        QCOMPARE(m_desktop.endRequests, race == 8 ? 1 : 0);
        if (race < 8)
            click(form.Command8);
    }
    expectedMessages << allOver << finalScore(QString::number(expected, 'f', 0)) << goodbye;
    QCOMPARE(m_desktop.messages, expectedMessages);
    QCOMPARE(Module1::Points, expected);
}

// The race's length in ticks is what sets its length in time.
void RaceTest::raceLengthsMatchTheRules() {
    rules::Mt19937Source random(31337);
    constexpr int games = 250;
    double firstFinish = 0;
    double lastFinish = 0;
    for (int game = 0; game < games; ++game) {
        Form1 form(m_desktop, random);
        for (int race = 1; race <= 8; ++race) {
            startRace(form);
            int first = 0;
            lastFinish += runToSettlement(form, &first);
            firstFinish += first;
            if (race < 8)
                click(form.Command8);
        }
    }
    const int races = games * 8;
    firstFinish /= races;
    lastFinish /= races;
    qInfo("mean ticks over %d races: first finish %.1f, sixth %.1f", races, firstFinish,
          lastFinish);
    QVERIFY2(std::abs(firstFinish - 595) < 595 * 0.03, qPrintable(QString::number(firstFinish)));
    QVERIFY2(std::abs(lastFinish - 790) < 790 * 0.03, qPrintable(QString::number(lastFinish)));
}

QTEST_MAIN(RaceTest)
#include "tst_race.moc"
