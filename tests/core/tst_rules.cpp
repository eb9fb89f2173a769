/*
 * Checks the race arithmetic with no window and no event loop: the forecast draw, odds, dice,
 * running, the finish, the payout and the text of numbers. QTest calls a method ending in _data
 * first, then runs the method of the same name once for each row of the table it filled.
 * Randomness is pinned down in two ways: ScriptedSource fixes the exact numbers, so the order of
 * draws can be checked, while Mt19937Source with known seeds shows what holds over many draws. The
 * tests share no state, so each can run alone.
 */
#include "rules/forecast.h"
#include "rules/number_text.h"
#include "rules/race.h"
#include "rules/random_source.h"

#include <QTest>

#include <cmath>
#include <vector>

using rules::Mark;

namespace {

// Hands out the numbers it was given, in order.
class ScriptedSource final : public rules::RandomSource {
public:
    explicit ScriptedSource(std::vector<float> values)
        : m_values(std::move(values)) {}
    // at() throws std::out_of_range when the script runs out, so one draw too many stops the test.
    // A draw too few shows only in used().
    float nextUnit() override { return m_values.at(m_next++); }
    std::size_t used() const { return m_next; }

private:
    std::vector<float> m_values;
    std::size_t m_next = 0;
};

} // namespace

// Lets QTest keep a Mark in a table column; it stands at global scope because the macro
// specialises a Qt template.
Q_DECLARE_METATYPE(Mark)

class RulesTest : public QObject {
    Q_OBJECT

private slots:
    void oddsFromMarks_data();
    void oddsFromMarks();
    void forecastKeepsOneMarkOfEachKindPerTipster();
    void forecastDrawsFavouritesFirstAndRerollsASecondPickOnThem();
    void rollsStayInRangeAtTheEndsOfTheUnitInterval_data();
    void rollsStayInRangeAtTheEndsOfTheUnitInterval();
    void seededSourceRepeatsAndStaysBelowOne();
    void startDashByDie();
    void stepLengthAddsAFractionalOddsBonus_data();
    void stepLengthAddsAFractionalOddsBonus();
    void runnerPositionIsSinglePrecision();
    void finishIsStrictlyBeyondTheLine();
    void payoutIncludesTheStake();
    void numberTextShowsEveryDigit_data();
    void numberTextShowsEveryDigit();
    void parseNumberReadsFieldText();
};

void RulesTest::oddsFromMarks_data() {
    QTest::addColumn<Mark>("t1");
    QTest::addColumn<Mark>("t2");
    QTest::addColumn<Mark>("t3");
    QTest::addColumn<Mark>("t4");
    QTest::addColumn<int>("odds");
    const Mark n = Mark::None, f = Mark::Favourite, s = Mark::Second;
    // The rows fit 10 less 2 for each favourite mark and less 1 for each second pick: a favourite
    // and a second give 10 - 2 - 1 = 7.
    QTest::newRow("untipped") << n << n << n << n << 10;
    QTest::newRow("all four favourites") << f << f << f << f << 2;
    QTest::newRow("one favourite, another tipster's second") << f << n << s << n << 7;
    QTest::newRow("all four second picks") << s << s << s << s << 6;
    QTest::newRow("one second pick") << n << n << n << s << 9;
    QTest::newRow("two favourites") << n << f << f << n << 6;
}

void RulesTest::oddsFromMarks() {
    QFETCH(Mark, t1);
    QFETCH(Mark, t2);
    QFETCH(Mark, t3);
    QFETCH(Mark, t4);
    QFETCH(int, odds);
    QCOMPARE(rules::oddsFromMarks({t1, t2, t3, t4}), odds);
}

void RulesTest::forecastKeepsOneMarkOfEachKindPerTipster() {
    bool sawSharedFavourite = false;
    for (std::uint32_t seed = 1; seed <= 2000; ++seed) {
        rules::Mt19937Source random(seed);
        const rules::MarkTable table = rules::drawForecast(random);
        for (const auto &tipster : table) {
            QCOMPARE(std::count(tipster.begin(), tipster.end(), Mark::Favourite), 1);
            QCOMPARE(std::count(tipster.begin(), tipster.end(), Mark::Second), 1);
        }
        int sum = 0;
        for (int k = 0; k < rules::horseCount; ++k) {
            // The table is indexed by tipster, then horse, so a horse's odds come from one column
            // across the four rows.
            const int odds =
                rules::oddsFromMarks({table[0][k], table[1][k], table[2][k], table[3][k]});
            QVERIFY2(odds >= 2 && odds <= 10, qPrintable(QString::number(seed)));
            sum += odds;
        }
        // Each tipster takes 2 + 1 off the odds wherever the marks fall, so six horses total 6 *
        // 10 - 4 * 3 = 48.
        QCOMPARE(sum, 48);
        const auto favouriteOf = [&](int t) {
            return std::find(table[t].begin(), table[t].end(), Mark::Favourite) - table[t].begin();
        };
        sawSharedFavourite = sawSharedFavourite || favouriteOf(0) == favouriteOf(1);
    }
    // Tipsters draw independently, so two of them often favour the same horse.
    QVERIFY(sawSharedFavourite);
}

void RulesTest::forecastDrawsFavouritesFirstAndRerollsASecondPickOnThem() {
    // Dice: favourites 1, 1, 1, 1; tipster 1's second pick lands on 1 twice before 2; then 6, 5,
    // and tipster 4 lands on 1 once before 3.
    const float one = 0.0f, two = 0.2f, three = 0.4f, five = 0.7f, six = 0.9f;
    // A number becomes a die by taking six times it, rounded down, plus one: 0.7 gives 4.2, hence
    // 5. Four favourites and 3 + 1 + 1 + 2 draws for the second picks use up all 11.
    ScriptedSource random({one, one, one, one, one, one, two, six, five, one, three});
    const rules::MarkTable table = rules::drawForecast(random);
    QCOMPARE(random.used(), std::size_t(11));
    for (const auto &tipster : table)
        QCOMPARE(tipster[0], Mark::Favourite);
    // A horse's index is its die less one, so the accepted dice 2, 6, 5 and 3 mark columns 1, 5, 4
    // and 2.
    QCOMPARE(table[0][1], Mark::Second);
    QCOMPARE(table[1][5], Mark::Second);
    QCOMPARE(table[2][4], Mark::Second);
    QCOMPARE(table[3][2], Mark::Second);
    QCOMPARE(rules::oddsFromMarks({table[0][0], table[1][0], table[2][0], table[3][0]}), 2);
}

void RulesTest::rollsStayInRangeAtTheEndsOfTheUnitInterval_data() {
    QTest::addColumn<float>("r");
    QTest::addColumn<int>("die");
    QTest::addColumn<int>("step");
    QTest::newRow("zero") << 0.0f << 1 << 1;
    // The product with 6 or 100 must not round up to the whole number, which would give a die of 7
    // or a step of 101.
    QTest::newRow("largest float below one") << std::nextafter(1.0f, 0.0f) << 6 << 100;
    QTest::newRow("just below a sixth") << std::nextafter(1.0f / 6.0f, 0.0f) << 1 << 17;
    QTest::newRow("half") << 0.5f << 4 << 51;
}

void RulesTest::rollsStayInRangeAtTheEndsOfTheUnitInterval() {
    QFETCH(float, r);
    QFETCH(int, die);
    QFETCH(int, step);
    QCOMPARE(rules::dieFromUnit(r), die);
    QCOMPARE(rules::stepRollFromUnit(r), step);
}

void RulesTest::seededSourceRepeatsAndStaysBelowOne() {
    rules::Mt19937Source a(42), b(42), c(43);
    bool differs = false;
    std::array<int, 7> faces{};
    for (int i = 0; i < 60000; ++i) {
        const float r = a.nextUnit();
        QCOMPARE(r, b.nextUnit());
        // Once a difference is found the short circuit stops drawing from c; a and b must still
        // advance together.
        differs = differs || r != c.nextUnit();
        QVERIFY(r >= 0.0f && r < 1.0f);
        ++faces[rules::dieFromUnit(r)];
    }
    QVERIFY(differs);
    QCOMPARE(faces[0], 0);
    // 60000 rolls give about 10000 per face with a standard deviation near 91, so 500 leaves ample
    // room.
    for (int face = 1; face <= 6; ++face)
        QVERIFY2(std::abs(faces[face] - 10000) < 500, qPrintable(QString::number(faces[face])));
}

void RulesTest::startDashByDie() {
    const int expected[] = {120, 360, 360, 360, 360, 600};
    for (int die = 1; die <= 6; ++die)
        QCOMPARE(rules::startDash(die), expected[die - 1]);
}

void RulesTest::stepLengthAddsAFractionalOddsBonus_data() {
    QTest::addColumn<int>("roll");
    QTest::addColumn<double>("odds");
    QTest::addColumn<double>("step");
    // The bonus is 40 divided by the odds: 1 + 40 / 10 = 5 is the least step, 100 + 40 / 2 = 120
    // the greatest.
    QTest::newRow("smallest") << 1 << 10.0 << 5.0;
    QTest::newRow("largest") << 100 << 2.0 << 120.0;
    QTest::newRow("fractional bonus") << 1 << 3.0 << 1.0 + 40.0 / 3.0;
    QTest::newRow("odds 7") << 50 << 7.0 << 50.0 + 40.0 / 7.0;
}

void RulesTest::stepLengthAddsAFractionalOddsBonus() {
    QFETCH(int, roll);
    QFETCH(double, odds);
    QFETCH(double, step);
    QCOMPARE(rules::stepLength(roll, odds), step);
}

void RulesTest::runnerPositionIsSinglePrecision() {
    const float left = rules::advance(480.0f, 1.0 + 40.0 / 3.0);
    QCOMPARE(left, static_cast<float>(480.0 + 1.0 + 40.0 / 3.0));
    // 494.333... has no exact binary form, so the nearest float differs from the nearest double.
    // The comparison is done in double because QCOMPARE allows floats a small tolerance.
    QVERIFY(static_cast<double>(left) != 480.0 + 1.0 + 40.0 / 3.0);
}

void RulesTest::finishIsStrictlyBeyondTheLine() {
    QVERIFY(!rules::hasFinished(7200.0f));
    QVERIFY(!rules::hasFinished(7199.5f));
    // The very next float after 7200 already counts, while 7200 itself does not.
    QVERIFY(rules::hasFinished(std::nextafter(7200.0f, 8000.0f)));
}

void RulesTest::payoutIncludesTheStake() {
    // 25 plus a stake of 5 at odds 6 is 25 + 30 = 55; the stake is not added a second time.
    QCOMPARE(rules::payout(25, {10, 8, 6, 9, 7, 8}, {0, 0, 5, 0, 0, 0}), 55.0);
    QCOMPARE(rules::payout(25, {10, 8, 6, 9, 7, 8}, {0, 0, 0, 0, 0, 0}), 25.0);
    // The whole balance at odds 10 in each of eight races.
    QCOMPARE(rules::payout(0, {10, 10, 10, 10, 4, 4}, {3e8, 0, 0, 0, 0, 0}), 3e9);
}

void RulesTest::numberTextShowsEveryDigit_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << 0.0 << "0";
    QTest::newRow("30") << 30.0 << "30";
    QTest::newRow("55") << 55.0 << "55";
    // Ten digits exceed the six that common default formats keep, which would print 3e+09; the
    // value is also beyond a signed 32-bit int.
    QTest::newRow("3e9") << 3e9 << "3000000000";
}

void RulesTest::numberTextShowsEveryDigit() {
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(QString::fromStdString(rules::numberText(value)), text);
}

void RulesTest::parseNumberReadsFieldText() {
    QCOMPARE(rules::parseNumber("30"), 30.0);
    QCOMPARE(rules::parseNumber("3000000000"), 3e9);
    QCOMPARE(rules::parseNumber("0"), 0.0);
    // An empty field counts as zero, not as an error.
    QCOMPARE(rules::parseNumber(""), 0.0);
}

QTEST_APPLESS_MAIN(RulesTest)
#include "tst_rules.moc"
