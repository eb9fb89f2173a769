#include "fonts.h"
#include "form1.h"
#include "form_driver.h"
#include "frm_about.h"
#include "module1.h"
#include "phase.h"
#include "recording_desktop.h"
#include "rules/race.h"
#include "rules/random_source.h"

#include <QApplication>
#include <QMenuBar>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>

using Module1::Points;

namespace {

constexpr int eventsPerSeed = 20000;

const QString favouriteMark = QStringLiteral("◎");
const QString secondMark = QStringLiteral("○");
const QString allHome = QStringLiteral("はい　全馬ごーるいたしました");
const QString win = QStringLiteral("おめでとーございますっ！");
const QString miss = QStringLiteral("はずれー(T_T)");
const QString allOver = QStringLiteral("全レースしゅーりょーしましたっ\rおつかれさまでしたー");
const QString goodbye = QStringLiteral("またあそんでねっ。　ばいばーい。");

QString pointsText(double points) {
    return QString::number(points, 'f', 0);
}

QString finalScore(double points) {
    return QStringLiteral("さいしゅうけっか　") + pointsText(points) +
           QStringLiteral("ぽいんとでした。");
}

enum class Kind {
    Stake,
    Redo,
    Start,
    Next,
    Gate,
    Run,
    Gallop,
    Version,
    AboutOk,
    AboutEsc,
    Close,
    Quit
};

struct EventKind {
    Kind kind;
    int horse;
    const char *token;
    int weight;
};

// Running ticks dominate, as on the desktop, where a race takes about 790 of them. Stake clicks
// outnumber starts so that balances run dry and stakes get refused; close and quit are rare
// enough that about half the games last to the end of race 8.
constexpr EventKind topLevelEvents[] = {
    {Kind::Stake, 1, "1", 1500},        {Kind::Stake, 2, "2", 1500},
    {Kind::Stake, 3, "3", 1500},        {Kind::Stake, 4, "4", 1500},
    {Kind::Stake, 5, "5", 1500},        {Kind::Stake, 6, "6", 1500},
    {Kind::Redo, 0, "redo", 150},       {Kind::Start, 0, "start", 200},
    {Kind::Next, 0, "next", 200},       {Kind::Gate, 0, "T1", 200},
    {Kind::Run, 0, "T2", 24000},        {Kind::Gallop, 0, "T3", 1200},
    {Kind::Version, 0, "version", 120}, {Kind::AboutOk, 0, "ok", 60},
    {Kind::AboutEsc, 0, "esc", 60},     {Kind::Close, 0, "close", 2},
    {Kind::Quit, 0, "quit", 2},
};

// What the nested loop of an open box goes on delivering: the timers' ticks, and clicks on
// buttons that the settlement has all disabled.
constexpr EventKind nestedEvents[] = {
    {Kind::Gate, 0, "T1", 3},   {Kind::Run, 0, "T2", 3},      {Kind::Gallop, 0, "T3", 3},
    {Kind::Stake, 1, "1", 1},   {Kind::Stake, 2, "2", 1},     {Kind::Stake, 3, "3", 1},
    {Kind::Stake, 4, "4", 1},   {Kind::Stake, 5, "5", 1},     {Kind::Stake, 6, "6", 1},
    {Kind::Redo, 0, "redo", 1}, {Kind::Start, 0, "start", 1}, {Kind::Next, 0, "next", 1},
};

QString runnersOf(const Form1 &form) {
    QStringList lefts;
    for (int k = 1; k <= 6; ++k)
        lefts << QString::number(form.horse(k).runner->left());
    return lefts.join(QLatin1Char(' '));
}

// A click straight on the bar: unlike a click through the window, it runs no event loop, so
// the game's real timers cannot fire between two of the monkey's events.
void clickEntry(Form1 &form, QAction *entry) {
    QMenuBar *bar = form.menuBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(entry).center());
}

// What the game shows, which the version dialog must leave alone.
QString gameText(const Form1 &form) {
    QStringList odds;
    for (int k = 1; k <= 6; ++k)
        odds << form.horse(k).oddsCell->caption();
    return enabledFlags(form) + QLatin1Char(' ') + pointsText(Points) + QLatin1Char(' ') +
           stakesOf(form) + QLatin1Char(' ') + odds.join(QLatin1Char(' ')) + QLatin1Char(' ') +
           boardOf(form) + QLatin1Char(' ') + runnersOf(form) + QLatin1Char(' ') +
           form.Label44->caption();
}

bool isWholeNumberText(const QString &text) {
    if (text.isEmpty() || (text.size() > 1 && text.front() == QLatin1Char('0')))
        return false;
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
}

bool allowedStep(Phase from, Phase to) {
    if (from == to)
        return true;
    switch (from) {
    case Phase::Ready:
        return to == Phase::HorseChosen || to == Phase::Gate;
    case Phase::HorseChosen:
        return to == Phase::Ready || to == Phase::Gate;
    case Phase::Gate:
        return to == Phase::Running;
    case Phase::Running:
        return to == Phase::Finished;
    case Phase::Finished:
        return to == Phase::Ready;
    case Phase::None:
        break;
    }
    return false;
}

// Each tipster one favourite and one second pick, on two horses, and the odds that the marks
// give.
QString checkForecast(const Form1 &form) {
    for (int t = 0; t < 4; ++t) {
        int favourites = 0;
        int seconds = 0;
        for (int k = 1; k <= 6; ++k) {
            const QString &cell = form.horse(k).markCells[t]->caption();
            favourites += cell == favouriteMark;
            seconds += cell == secondMark;
            if (!cell.isEmpty() && cell != favouriteMark && cell != secondMark)
                return QStringLiteral("tipster %1 shows \"%2\" on horse %3")
                    .arg(t + 1)
                    .arg(cell)
                    .arg(k);
        }
        if (favourites != 1 || seconds != 1)
            return QStringLiteral("tipster %1 has %2 favourites and %3 second picks")
                .arg(t + 1)
                .arg(favourites)
                .arg(seconds);
    }
    int sum = 0;
    for (int k = 1; k <= 6; ++k) {
        int expected = 10;
        for (const ui::Label *cell : form.horse(k).markCells)
            expected -= cell->caption() == favouriteMark ? 2
                        : cell->caption() == secondMark  ? 1
                                                         : 0;
        const QString &odds = form.horse(k).oddsCell->caption();
        if (odds != QString::number(expected))
            return QStringLiteral("horse %1 shows odds \"%2\", its marks give %3")
                .arg(k)
                .arg(odds)
                .arg(expected);
        sum += expected;
    }
    if (sum != 48)
        return QStringLiteral("the odds add up to %1").arg(sum);
    return {};
}

QString checkBalanceAndStakes(const Form1 &form) {
    if (Points < 0 || Points != std::floor(Points))
        return QStringLiteral("the balance is %1").arg(Points, 0, 'g', 17);
    if (form.Label41->caption() != pointsText(Points))
        return QStringLiteral("the balance is %1 but shows \"%2\"")
            .arg(pointsText(Points), form.Label41->caption());
    int staked = 0;
    for (int k = 1; k <= 6; ++k) {
        const QString &stake = form.horse(k).stakeCell->caption();
        if (!isWholeNumberText(stake))
            return QStringLiteral("horse %1's stake shows \"%2\"").arg(k).arg(stake);
        staked += stake != QLatin1String("0");
    }
    if (staked > 1)
        return QStringLiteral("stakes on %1 horses: %2").arg(staked).arg(stakesOf(form));
    const QString &race = form.Label44->caption();
    if (race.size() != 1 || race.front() < QLatin1Char('1') || race.front() > QLatin1Char('8'))
        return QStringLiteral("race number \"%1\"").arg(form.Label44->caption());
    return {};
}

// Before the gate opens the board is empty and every runner stands at the start; afterwards
// exactly the runners past the finish hold a slot each, in their colours, filled from 1st on.
QString checkTrack(const Form1 &form, Phase phase) {
    const bool gateOpen = phase == Phase::Running || phase == Phase::Finished;
    const QColor gate = gateOpen ? ui::turfGreen : QColor(Qt::black);
    const QColor doors = gateOpen ? QColor(Qt::black) : ui::turfGreen;
    if (form.Line1->color() != gate)
        return QStringLiteral("gate line %1 in %2")
            .arg(form.Line1->color().name(), phaseName(phase));
    for (const ui::Line *door : {form.Line2, form.Line3, form.Line4, form.Line5, form.Line6}) {
        if (door->color() != doors)
            return QStringLiteral("%1 %2 in %3")
                .arg(door->objectName(), door->color().name(), phaseName(phase));
    }

    const QString board = boardOf(form);
    const qsizetype filled =
        board.indexOf(QLatin1Char('-')) < 0 ? 6 : board.indexOf(QLatin1Char('-'));
    if (board.mid(filled).count(QLatin1Char('-')) != 6 - filled)
        return QStringLiteral("board %1 has a gap").arg(board);
    if (!gateOpen && filled > 0)
        return QStringLiteral("board %1 in %2").arg(board, phaseName(phase));
    if (phase == Phase::Finished && filled != 6)
        return QStringLiteral("board %1 in Finished").arg(board);
    for (int p = 0; p < 6; ++p) {
        const ui::Label *slot = form.finishingSlots()[p];
        if (p >= filled) {
            if (slot->backColor() != ui::slotGrey || slot->foreColor() != QColor(Qt::black))
                return QStringLiteral("empty slot %1 in %2 on %3")
                    .arg(p + 1)
                    .arg(slot->foreColor().name(), slot->backColor().name());
            continue;
        }
        const int k = board.mid(p, 1).toInt();
        if (k < 1 || board.count(board.at(p)) != 1)
            return QStringLiteral("board %1").arg(board);
        const QColor text = k == 2 ? QColor(Qt::white) : QColor(Qt::black);
        if (slot->backColor() != form.horse(k).bracket || slot->foreColor() != text)
            return QStringLiteral("slot %1 shows horse %2 in %3 on %4")
                .arg(p + 1)
                .arg(k)
                .arg(slot->foreColor().name(), slot->backColor().name());
    }
    for (int k = 1; k <= 6; ++k) {
        const float left = form.horse(k).runner->left();
        const bool placed = board.contains(QString::number(k));
        if (!gateOpen && left != rules::startLeft)
            return QStringLiteral("runner %1 at %2 in %3").arg(k).arg(left).arg(phaseName(phase));
        if (placed != rules::hasFinished(left))
            return QStringLiteral("runner %1 at %2 and board %3").arg(k).arg(left).arg(board);
    }

    // All six runners show the same frame of their own horse, or still their own first picture.
    QString frames;
    for (int k = 1; k <= 6; ++k) {
        const ui::Form1Design::Horse &horse = form.horse(k);
        const ui::Picture &shown = horse.runner->picture();
        QChar frame = shown == horse.frameA->picture()   ? QLatin1Char('A')
                      : shown == horse.frameB->picture() ? QLatin1Char('B')
                                                         : QLatin1Char('o');
        for (int other = 1; other <= 6; ++other) {
            if (other != k && (shown == form.horse(other).frameA->picture() ||
                               shown == form.horse(other).frameB->picture()))
                frame = QLatin1Char('x');
        }
        frames += frame;
    }
    if (frames.count(frames.front()) != 6 || frames.contains(QLatin1Char('x')))
        return QStringLiteral("runners show frames %1").arg(frames);
    return {};
}

// What a handler may change, taken before each event.
struct State {
    Phase phase;
    QString flags;
    double points;
    std::array<QString, 6> stakes;
    std::array<QString, 6> odds;
    QString race;
    qsizetype messages;
    int beeps;
    int endRequests;
};

struct Stats {
    int events = 0;
    int nestedEvents = 0;
    int games = 0;
    int settled = 0;
    int lastRaceEnds = 0;
    int quits = 0;
    int closes = 0;
    int disabledClicks = 0;
    int beeps = 0;
    int boxes = 0;
    int aboutOpened = 0;
    int aboutClosed = 0;
};

// One run of the program: its own desktop recorder, random source and window.
struct Game {
    explicit Game(quint32 seed)
        : seed(seed)
        , random(seed)
        , form(std::make_unique<Form1>(desktop, random)) {
        form->show();
    }

    quint32 seed;
    RecordingDesktop desktop;
    rules::Mt19937Source random;
    std::unique_ptr<Form1> form;
    QList<std::pair<QString, int>> log;
    double raceStartBalance = 30;
    bool boxOpen = false;
    // Board and runners as the first box of a settlement found them.
    QString frozen;
    QString failure;
    bool over = false;
};

class Monkey {
public:
    explicit Monkey(quint32 seed)
        : m_seed(seed)
        , m_choice(seed) {}

    // Returns what broke, with the seed and the events that led there, or nothing.
    QString run(int events);
    const Stats &stats() const { return m_stats; }

private:
    template<std::size_t N> const EventKind &pick(const EventKind (&table)[N]);
    QWidget *buttonFor(const EventKind &event) const;
    void perform(const EventKind &event);
    void log(const QString &token);
    void newGame();
    State state() const;
    QString check(const EventKind &event, const State &before, bool hitEnabled);
    QString checkAbout(const EventKind &event, const QString &gameBefore, bool wasShown);
    void whileOpen(const QString &text);
    QString report(const QString &what) const;

    quint32 m_seed;
    std::mt19937 m_choice;
    std::unique_ptr<Game> m_game;
    Stats m_stats;
    QString m_lastToken;
};

// A plain modulus of the engine's output: the same choices on every standard library.
template<std::size_t N> const EventKind &Monkey::pick(const EventKind (&table)[N]) {
    int total = 0;
    for (const EventKind &event : table)
        total += event.weight;
    int roll = static_cast<int>(m_choice() % static_cast<unsigned>(total));
    for (const EventKind &event : table) {
        if (roll < event.weight)
            return event;
        roll -= event.weight;
    }
    return table[N - 1];
}

QWidget *Monkey::buttonFor(const EventKind &event) const {
    const Form1 &form = *m_game->form;
    switch (event.kind) {
    case Kind::Stake:
        return form.horse(event.horse).stakeButton;
    case Kind::Redo:
        return form.Command9;
    case Kind::Start:
        return form.Command7;
    case Kind::Next:
        return form.Command8;
    default:
        return nullptr;
    }
}

void Monkey::perform(const EventKind &event) {
    Form1 &form = *m_game->form;
    if (QWidget *button = buttonFor(event)) {
        click(button);
        return;
    }
    switch (event.kind) {
    case Kind::Gate:
        tickIfEnabled(form.Timer1);
        break;
    case Kind::Run:
        tickIfEnabled(form.Timer2);
        break;
    case Kind::Gallop:
        tickIfEnabled(form.Timer3);
        break;
    case Kind::Version:
        clickEntry(form, form.Mnuversion);
        break;
    case Kind::AboutOk:
        if (ui::frmAbout *about = shownAbout())
            click(about->cmdOK);
        break;
    case Kind::AboutEsc:
        if (ui::frmAbout *about = shownAbout())
            QTest::keyClick(about->focusWidget(), Qt::Key_Escape);
        break;
    case Kind::Close:
        form.close();
        break;
    case Kind::Quit:
        clickEntry(form, form.Mnuquit);
        break;
    default:
        break;
    }
}

void Monkey::log(const QString &token) {
    QList<std::pair<QString, int>> &log = m_game->log;
    if (!log.isEmpty() && log.back().first == token)
        ++log.back().second;
    else
        log.append({token, 1});
}

// Each game draws from a random source of its own, so a game replays from its seed and events.
void Monkey::newGame() {
    m_game.reset();
    ++m_stats.games;
    m_game = std::make_unique<Game>(m_seed * 1000 + static_cast<quint32>(m_stats.games));
    m_game->desktop.whileOpen = [this](const QString &text) {
        whileOpen(text);
    };
}

State Monkey::state() const {
    const Form1 &form = *m_game->form;
    State state{phaseOf(form),
                enabledFlags(form),
                Points,
                {},
                {},
                form.Label44->caption(),
                m_game->desktop.messages.size(),
                m_game->desktop.beeps,
                m_game->desktop.endRequests};
    for (int k = 1; k <= 6; ++k) {
        state.stakes[k - 1] = form.horse(k).stakeCell->caption();
        state.odds[k - 1] = form.horse(k).oddsCell->caption();
    }
    return state;
}

QString Monkey::check(const EventKind &event, const State &before, bool hitEnabled) {
    Game &game = *m_game;
    const Form1 &form = *game.form;
    if (!game.failure.isEmpty())
        return game.failure;
    QString why = checkForecast(form);
    if (why.isEmpty())
        why = checkBalanceAndStakes(form);
    if (!why.isEmpty())
        return why;
    const State after = state();

    const QStringList shown = game.desktop.messages.mid(before.messages);
    const bool settled = !shown.isEmpty();
    if (settled) {
        ++m_stats.settled;
        game.frozen.clear();
        const int winner = form.Label53->caption().toInt();
        if (winner < 1 || winner > 6)
            return QStringLiteral("settled with \"%1\" first").arg(form.Label53->caption());
        QStringList expected{allHome};
        const bool won = before.stakes[winner - 1] != QLatin1String("0");
        if (won)
            expected << win;
        else if (std::count(before.stakes.begin(), before.stakes.end(), QStringLiteral("0")) != 6)
            expected << miss;
        double balance = before.points;
        if (won)
            balance += before.odds[winner - 1].toDouble() * before.stakes[winner - 1].toDouble();
        if (before.race == QLatin1String("8"))
            expected << allOver << finalScore(balance) << goodbye;
        if (shown != expected)
            return QStringLiteral("settlement showed [%1], expected [%2]")
                .arg(shown.join(QLatin1String(" | ")), expected.join(QLatin1String(" | ")));
        if (Points != balance)
            return QStringLiteral("settled to %1 points, expected %2")
                .arg(pointsText(Points), pointsText(balance));
    }

    const int ends = after.endRequests - before.endRequests;
    const bool lastRace = settled && before.race == QLatin1String("8");
    if (event.kind == Kind::Quit || lastRace) {
        if (ends != 1 || after.endRequests != 1)
            return QStringLiteral("%1 end requests").arg(after.endRequests);
        m_stats.quits += event.kind == Kind::Quit;
        m_stats.lastRaceEnds += lastRace;
        game.over = true;
        return {};
    }
    if (ends != 0)
        return QStringLiteral("the program was asked to end");
    if (event.kind == Kind::Close) {
        ++m_stats.closes;
        game.over = true;
        // Closing the main window ends the game: nothing of it may run on behind the window.
        if (form.isVisible() || after.flags.right(3) != QLatin1String("000"))
            return QStringLiteral("the closed window goes on with %1").arg(after.flags);
        return {};
    }

    if (after.phase == Phase::None)
        return QStringLiteral("the enabled flags %1 are no phase").arg(after.flags);
    if (!allowedStep(before.phase, after.phase))
        return QStringLiteral("%1 went to %2").arg(phaseName(before.phase), phaseName(after.phase));
    if (before.phase == Phase::HorseChosen && after.phase == Phase::HorseChosen &&
        before.flags != after.flags)
        return QStringLiteral("the chosen horse changed: %1 to %2").arg(before.flags, after.flags);

    if (after.race != before.race) {
        if (event.kind != Kind::Next || before.phase != Phase::Finished ||
            after.race.toInt() != before.race.toInt() + 1)
            return QStringLiteral("race %1 became %2").arg(before.race, after.race);
        game.raceStartBalance = Points;
    }
    const qsizetype settlements = game.desktop.messages.count(allHome);
    if (settlements != after.race.toInt() - 1 + (after.phase == Phase::Finished))
        return QStringLiteral("%1 settlements by race %2 in %3")
            .arg(settlements)
            .arg(after.race, phaseName(after.phase));

    double staked = 0;
    for (const QString &stake : after.stakes)
        staked += stake.toDouble();
    if (after.phase == Phase::Ready && staked != 0)
        return QStringLiteral("stakes %1 in Ready").arg(stakesOf(form));
    if (after.phase == Phase::HorseChosen) {
        for (int k = 1; k <= 6; ++k) {
            if (after.stakes[k - 1] != QLatin1String("0") &&
                after.flags.at(k - 1) != QLatin1Char('1'))
                return QStringLiteral("stake on horse %1 with flags %2").arg(k).arg(after.flags);
        }
    }
    if (after.phase != Phase::Finished && Points + staked != game.raceStartBalance)
        return QStringLiteral("%1 points and stakes %2 in a race begun with %3")
            .arg(pointsText(Points), stakesOf(form), pointsText(game.raceStartBalance));

    const bool beepDue = event.kind == Kind::Stake && hitEnabled && before.points == 0;
    if (after.beeps - before.beeps != (beepDue ? 1 : 0))
        return QStringLiteral("%1 beeps").arg(after.beeps - before.beeps);
    m_stats.beeps += beepDue;
    return checkTrack(form, after.phase);
}

// One version dialog at most, shown by the menu and gone after OK or Esc, and none of the game's
// business.
QString Monkey::checkAbout(const EventKind &event, const QString &gameBefore, bool wasShown) {
    const qsizetype dialogs = aboutDialogs().size();
    const bool shown = shownAbout() != nullptr;
    if (dialogs > (shown ? 1 : 0))
        return QStringLiteral("%1 version dialogs exist, %2 of them shown").arg(dialogs).arg(shown);
    switch (event.kind) {
    case Kind::Version:
        if (!shown)
            return QStringLiteral("the version entry showed no dialog");
        m_stats.aboutOpened += !wasShown;
        break;
    case Kind::AboutOk:
    case Kind::AboutEsc:
        if (shown)
            return QStringLiteral("the version dialog stayed open");
        m_stats.aboutClosed += wasShown;
        break;
    default:
        if (shown != wasShown)
            return QStringLiteral("the version dialog %1").arg(shown ? "appeared" : "went away");
        return {};
    }
    const QString game = gameText(*m_game->form);
    if (game != gameBefore)
        return QStringLiteral("the version dialog changed the game from %1 to %2")
            .arg(gameBefore, game);
    return {};
}

// While a box is "open" the nested loop goes on: a few events, after each of which nothing
// that the settlement has fixed may have moved.
void Monkey::whileOpen(const QString &) {
    Game &game = *m_game;
    ++m_stats.boxes;
    log(QStringLiteral("box"));
    if (game.boxOpen) {
        game.failure = QStringLiteral("a box opened while another was open");
        return;
    }
    game.boxOpen = true;
    const Form1 &form = *game.form;
    if (game.frozen.isEmpty())
        game.frozen = boardOf(form) + QLatin1Char(' ') + runnersOf(form);
    const double points = Points;
    const int events = static_cast<int>(m_choice() % 8);
    for (int i = 0; i < events && game.failure.isEmpty(); ++i) {
        const EventKind &event = pick(nestedEvents);
        log(QStringLiteral("box:") + QLatin1String(event.token));
        perform(event);
        ++m_stats.nestedEvents;
        const QString now = boardOf(form) + QLatin1Char(' ') + runnersOf(form);
        const QString flags = enabledFlags(form);
        if (now != game.frozen)
            game.failure =
                QStringLiteral("while a box was open %1 became %2").arg(game.frozen, now);
        else if (!flags.startsWith(QLatin1String("000000000/00")))
            game.failure = QStringLiteral("flags %1 while a box was open").arg(flags);
        else if (Points != points)
            game.failure = QStringLiteral("the balance moved while a box was open");
        else
            game.failure = checkForecast(form);
    }
    game.boxOpen = false;
}

QString Monkey::report(const QString &what) const {
    QStringList events;
    for (const auto &[token, times] : m_game->log)
        events << (times == 1 ? token : QStringLiteral("%1x%2").arg(token).arg(times));
    return QStringLiteral("seed %1, game %2 (random source seeded with %3), event %4 of the run, "
                          "%5: %6\nthe game's events (xN: N in a row): %7")
        .arg(m_seed)
        .arg(m_stats.games)
        .arg(m_game->seed)
        .arg(m_stats.events)
        .arg(m_lastToken, what, events.join(QLatin1Char(' ')));
}

QString Monkey::run(int events) {
    newGame();
    for (int i = 0; i < events; ++i) {
        const EventKind &event = pick(topLevelEvents);
        const State before = state();
        const QWidget *button = buttonFor(event);
        const bool hitEnabled = button && button->isEnabled();
        m_stats.disabledClicks += button && !hitEnabled;
        const bool aboutEvent = event.kind == Kind::Version || event.kind == Kind::AboutOk ||
                                event.kind == Kind::AboutEsc;
        const QString gameBefore = aboutEvent ? gameText(*m_game->form) : QString();
        const bool aboutWasShown = shownAbout();
        m_lastToken = QLatin1String(event.token);
        log(m_lastToken);
        perform(event);
        // The event loop deletes a closed dialog soon after; no loop runs here.
        if (aboutEvent)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ++m_stats.events;
        QString why = checkAbout(event, gameBefore, aboutWasShown);
        if (why.isEmpty())
            why = check(event, before, hitEnabled);
        if (!why.isEmpty())
            return report(why);
        if (m_game->over)
            newGame();
    }
    return {};
}

} // namespace

class MonkeyTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void randomEventsKeepTheRules_data();
    void randomEventsKeepTheRules();
};

void MonkeyTest::initTestCase() {
    ui::installFontSubstitutes();
}

void MonkeyTest::randomEventsKeepTheRules_data() {
    QTest::addColumn<quint32>("seed");
    for (const quint32 seed : {1u, 2u, 3u, 5u, 8u, 13u, 21u, 34u})
        QTest::addRow("seed %u", seed) << seed;
}

void MonkeyTest::randomEventsKeepTheRules() {
    QFETCH(quint32, seed);
    Monkey monkey(seed);
    const QString failure = monkey.run(eventsPerSeed);
    const Stats &stats = monkey.stats();
    qInfo("%d events, and %d more inside %d boxes; %d games begun: %d races settled, %d games "
          "ended after race 8, %d by quit, %d closed; %d clicks on disabled buttons, %d beeps; "
          "version dialog opened %d times, closed %d",
          stats.events, stats.nestedEvents, stats.boxes, stats.games, stats.settled,
          stats.lastRaceEnds, stats.quits, stats.closes, stats.disabledClicks, stats.beeps,
          stats.aboutOpened, stats.aboutClosed);
    if (!failure.isEmpty())
        QFAIL(qPrintable(failure));
    // A monkey that never gets a race home proves little.
    QVERIFY(stats.settled > 0);
}

QTEST_MAIN(MonkeyTest)
#include "tst_monkey.moc"
