#include "about_dialog.h"
#include "doctest_text.h"
#include "form_driver.h"
#include "main_window.h"
#include "recording_desktop.h"
#include "rules/number_text.h"
#include "rules/race.h"
#include "rules/random_source.h"

#include <doctest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// Counts the events fired from the top level; those fired inside message boxes come on top. Eight
// seeds make 160,000 in all.
constexpr int eventsPerSeed = 20000;

// The marks and messages are written out here as the player should see them, so a change of
// wording in the game has to be made here as well.
const ui::Text favouriteMark = u"◎";
const ui::Text secondMark = u"○";
const ui::Text allHome = u"はい　全馬ごーるいたしました";
const ui::Text win = u"おめでとーございますっ！";
const ui::Text miss = u"はずれー(T_T)";
const ui::Text allOver = u"全レースしゅーりょーしましたっ\rおつかれさまでしたー";
const ui::Text goodbye = u"またあそんでねっ。　ばいばーい。";

// The format rounds to a whole number, which would hide a fraction. checkBalanceAndStakes
// therefore rules fractions out before it compares this text with the label.
std::string pointsText(double points) {
    char text[64];
    std::snprintf(text, sizeof text, "%.0f", points);
    return text;
}

ui::Text finalScore(double points) {
    return u"さいしゅうけっか　" + ui::fromAscii(pointsText(points)) + u"ぽいんとでした。";
}

std::string colorName(ui::Rgb color) {
    // Seven characters and the terminating zero: the turf's 0, 128, 0 becomes #008000.
    char name[8];
    std::snprintf(name, sizeof name, "#%02x%02x%02x", color.r, color.g, color.b);
    return name;
}

// An exact match beats the template below, so captions take this overload and are converted to
// UTF-8, while everything else goes to the stream as it is.
void put(std::ostringstream &out, const ui::Text &text) {
    out << ui::toUtf8(text);
}
template<typename T> void put(std::ostringstream &out, const T &value) {
    out << value;
}

// A failure's description, with captions written out as UTF-8.
template<typename... Args> std::string say(const Args &...args) {
    std::ostringstream out;
    (put(out, args), ...);
    return out.str();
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
    Quit,
    Ok
};

// The horse is 1 to 6 for a stake and 0 for the rest; the token is what the failure log prints.
// Weights count relative to their own table: the top-level ones add up to 35194, so a running tick
// has 24000 of these, about 68 percent, while close and quit together come about once in 8800
// events.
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

// What the desktop goes on delivering while a box is open: the timers' ticks, and clicks on
// buttons that the settlement has all disabled; OK, which answers the box; and now and then
// the close box of the main window, which takes the box with it.
constexpr EventKind boxEvents[] = {
    {Kind::Ok, 0, "ok", 100},      {Kind::Close, 0, "close", 1}, {Kind::Gate, 0, "T1", 30},
    {Kind::Run, 0, "T2", 30},      {Kind::Gallop, 0, "T3", 30},  {Kind::Stake, 1, "1", 10},
    {Kind::Stake, 2, "2", 10},     {Kind::Stake, 3, "3", 10},    {Kind::Stake, 4, "4", 10},
    {Kind::Stake, 5, "5", 10},     {Kind::Stake, 6, "6", 10},    {Kind::Redo, 0, "redo", 10},
    {Kind::Start, 0, "start", 10}, {Kind::Next, 0, "next", 10},
};

// Gives the six positions as one string, so that before and after can be compared in one step and
// shown in a failure.
std::string runnersOf(const MainWindow &form) {
    std::string lefts;
    for (int k = 1; k <= 6; ++k)
        lefts += say(k > 1 ? " " : "", form.horse(k).runner->left());
    return lefts;
}

// What the game shows, which the version dialog must leave alone.
std::string gameText(const MainWindow &form) {
    std::string odds;
    for (int k = 1; k <= 6; ++k)
        odds += say(k > 1 ? " " : "", form.horse(k).oddsCell->caption());
    return say(enabledFlags(form), ' ', pointsText(form.state().balance), ' ', stakesOf(form), ' ',
               odds, ' ', boardOf(form), ' ', runnersOf(form), ' ', form.raceNumber->caption());
}

using rules::Phase;

const char *phaseName(Phase phase) {
    switch (phase) {
    case Phase::Betting:
        return "Betting";
    case Phase::AtTheGate:
        return "AtTheGate";
    case Phase::Running:
        return "Running";
    case Phase::Settling:
        return "Settling";
    case Phase::Over:
        break;
    }
    return "Over";
}

// The result told and paid: the next race, or the end, may come.
bool settled(const rules::State &state) {
    return (state.phase == Phase::Settling && state.settled) || state.phase == Phase::Over;
}

bool allowedStep(Phase from, Phase to) {
    if (from == to)
        return true;
    switch (from) {
    case Phase::Betting:
        return to == Phase::AtTheGate;
    case Phase::AtTheGate:
        return to == Phase::Running;
    case Phase::Running:
        return to == Phase::Settling || to == Phase::Over;
    case Phase::Settling:
        return to == Phase::Betting || to == Phase::Over;
    case Phase::Over:
        break;
    }
    return false;
}

// The buttons and timers that the model's phase switches on, in the form of enabledFlags().
std::string flagsOf(const rules::State &state) {
    std::string flags;
    for (int k = 1; k <= 6; ++k)
        flags += state.phase == Phase::Betting && (state.stake.horse == 0 || state.stake.horse == k)
                     ? '1'
                     : '0';
    flags += state.phase == Phase::Betting ? '1' : '0';
    flags += state.phase == Phase::Settling && state.settled ? '1' : '0';
    flags += state.phase == Phase::Betting && state.stake.horse != 0 ? '1' : '0';
    flags += '/';
    flags += state.phase == Phase::AtTheGate ? '1' : '0';
    flags += state.phase == Phase::Running ? '1' : '0';
    flags += state.phase == Phase::Running || (state.phase == Phase::Settling && !state.settled) ||
                     state.phase == Phase::Over
                 ? '1'
                 : '0';
    return flags;
}

ui::Text shownNumber(double value) {
    return ui::fromAscii(rules::numberText(value));
}

// Each tipster one favourite and one second pick, on two horses, the odds that the marks give,
// and the cells showing them.
std::string checkForecast(const MainWindow &form) {
    const rules::State &model = form.state();
    for (int t = 0; t < 4; ++t) {
        int favourites = 0;
        int seconds = 0;
        for (int k = 1; k <= 6; ++k) {
            const rules::Mark mark = model.marks[t][k - 1];
            favourites += mark == rules::Mark::Favourite;
            seconds += mark == rules::Mark::Second;
            const ui::Text shown = mark == rules::Mark::Favourite ? favouriteMark
                                   : mark == rules::Mark::Second  ? secondMark
                                                                  : ui::Text();
            const ui::Text &cell = form.horse(k).markCells[t]->caption();
            if (cell != shown)
                return say("tipster ", t + 1, " shows \"", cell, "\" on horse ", k, ", marked \"",
                           shown, '"');
        }
        if (favourites != 1 || seconds != 1)
            return say("tipster ", t + 1, " has ", favourites, " favourites and ", seconds,
                       " second picks");
    }
    int sum = 0;
    for (int k = 1; k <= 6; ++k) {
        int expected = 10;
        for (int t = 0; t < 4; ++t)
            expected -= model.marks[t][k - 1] == rules::Mark::Favourite ? 2
                        : model.marks[t][k - 1] == rules::Mark::Second  ? 1
                                                                        : 0;
        if (model.odds[k - 1] != expected)
            return say("horse ", k, " has odds ", model.odds[k - 1], ", its marks give ", expected);
        const ui::Text &odds = form.horse(k).oddsCell->caption();
        if (odds != numberCaption(expected))
            return say("horse ", k, " shows odds \"", odds, "\", its marks give ", expected);
        sum += expected;
    }
    if (sum != 48)
        return say("the odds add up to ", sum);
    return {};
}

// The balance whole and never below 0, a stake only on the horse chosen, and the window
// showing them and the race number.
std::string checkBalanceAndStakes(const MainWindow &form) {
    const rules::State &model = form.state();
    if (model.balance < 0 || model.balance != std::floor(model.balance)) {
        char text[64];
        std::snprintf(text, sizeof text, "%.17g", model.balance);
        return say("the balance is ", text);
    }
    if (form.balance->caption() != shownNumber(model.balance))
        return say("the balance is ", pointsText(model.balance), " but shows \"",
                   form.balance->caption(), "\"");
    if (model.stake.amount < 0 || (model.stake.horse == 0 && model.stake.amount != 0))
        return say(model.stake.amount, " staked on horse ", model.stake.horse);
    for (int k = 1; k <= 6; ++k) {
        const ui::Text &stake = form.horse(k).stakeCell->caption();
        const ui::Text expected = shownNumber(model.stake.horse == k ? model.stake.amount : 0);
        if (stake != expected)
            return say("horse ", k, "'s stake shows \"", stake, "\", not \"", expected, '"');
    }
    if (model.race < 1 || model.race > 8 || form.raceNumber->caption() != shownNumber(model.race))
        return say("race ", model.race, " shows \"", form.raceNumber->caption(), '"');
    return {};
}

// Before the gate opens the board is empty and every runner stands at the start; afterwards
// exactly the runners past the finish hold a slot each, in their colours, filled from 1st on.
std::string checkTrack(const MainWindow &form) {
    const rules::State &model = form.state();
    const Phase phase = model.phase;
    const bool gateOpen = phase != Phase::Betting && phase != Phase::AtTheGate;
    const ui::Rgb gate = gateOpen ? ui::turfGreen : ui::black;
    const ui::Rgb doors = gateOpen ? ui::black : ui::turfGreen;
    // As drawn: the gate starts in the window-text colour, black in the standard scheme.
    const auto shown = [&form](ui::Color color) {
        return form.resolve(color);
    };
    if (shown(form.gateLine->color()) != gate)
        return say("gate line ", colorName(shown(form.gateLine->color())), " in ",
                   phaseName(phase));
    for (const ui::Line *door : {form.gateDoors[0], form.gateDoors[1], form.gateDoors[2],
                                 form.gateDoors[3], form.gateDoors[4]}) {
        if (shown(door->color()) != doors)
            return say(door->name(), ' ', colorName(shown(door->color())), " in ",
                       phaseName(phase));
    }

    const std::string board = boardOf(form);
    const std::size_t dash = board.find('-');
    const std::size_t filled = dash == std::string::npos ? 6 : dash;
    if (std::count(board.begin() + static_cast<std::ptrdiff_t>(filled), board.end(), '-') !=
        static_cast<std::ptrdiff_t>(6 - filled))
        return say("board ", board, " has a gap");
    if (!gateOpen && filled > 0)
        return say("board ", board, " in ", phaseName(phase));
    if ((phase == Phase::Settling || phase == Phase::Over) && filled != 6)
        return say("board ", board, " in ", phaseName(phase));
    if (static_cast<int>(filled) != model.finished)
        return say("board ", board, " with ", model.finished, " horses home");
    if (board.size() != 6)
        return say("board ", board);
    for (std::size_t p = 0; p < 6; ++p) {
        const ui::Label *slot = form.finishingSlots()[p];
        if (p >= filled) {
            if (shown(slot->backColor()) != ui::slotGrey || shown(slot->foreColor()) != ui::black)
                return say("empty slot ", p + 1, " in ", colorName(shown(slot->foreColor())),
                           " on ", colorName(shown(slot->backColor())));
            continue;
        }
        const int k = board[p] - '0';
        // Each horse placed once, where the model has it.
        if (k != model.order[p] || std::count(board.begin(), board.end(), board[p]) != 1)
            return say("board ", board);
        const ui::Rgb text = k == 2 ? ui::white : ui::black;
        if (shown(slot->backColor()) != form.horse(k).bracket || shown(slot->foreColor()) != text)
            return say("slot ", p + 1, " shows horse ", k, " in ",
                       colorName(shown(slot->foreColor())), " on ",
                       colorName(shown(slot->backColor())));
    }
    for (int k = 1; k <= 6; ++k) {
        const float left = form.horse(k).runner->left();
        if (left != model.runners[k - 1])
            return say("runner ", k, " at ", left, ", the model has ", model.runners[k - 1]);
        const bool placed = board.find(char('0' + k)) != std::string::npos;
        if (!gateOpen && left != rules::startLeft)
            return say("runner ", k, " at ", left, " in ", phaseName(phase));
        if (placed != rules::hasFinished(left))
            return say("runner ", k, " at ", left, " and board ", board);
    }

    // All six runners show the same frame of their own horse, or still their own first picture.
    std::string frames;
    for (int k = 1; k <= 6; ++k) {
        const ui::MainWindowDesign::Horse &horse = form.horse(k);
        const ui::Picture &shown = horse.runner->picture();
        char frame = shown == horse.frameA->picture()   ? 'A'
                     : shown == horse.frameB->picture() ? 'B'
                                                        : 'o';
        for (int other = 1; other <= 6; ++other) {
            if (other != k && (shown == form.horse(other).frameA->picture() ||
                               shown == form.horse(other).frameB->picture()))
                frame = 'x';
        }
        frames += frame;
    }
    if (std::count(frames.begin(), frames.end(), frames.front()) != 6 ||
        frames.find('x') != std::string::npos)
        return say("runners show frames ", frames);
    return {};
}

// What a handler may change, taken before each event.
struct State {
    rules::State model;
    std::string flags;
    // These last three are running totals of the desktop recorder. check works with their growth,
    // and uses the old number of messages as the index of the first new one.
    std::size_t messages;
    int beeps;
    int endRequests;
};

struct Stats {
    int events = 0;
    int eventsWithABoxOpen = 0;
    int games = 0;
    int settled = 0;
    int lastRaceEnds = 0;
    int quits = 0;
    int closes = 0;
    int closesWithABoxOpen = 0;
    int disabledClicks = 0;
    int beeps = 0;
    int boxes = 0;
    int aboutOpened = 0;
    int aboutClosed = 0;
};

// One run of the program: its own desktop recorder, random source and window.
struct Game {
    explicit Game(std::uint32_t seed)
        : seed(seed)
        , random(seed)
        , form(std::make_unique<MainWindow>(desktop, random)) {
        desktop.show(*form);
    }

    // Version dialogs on the screen: every window made after the main one, less those closed.
    std::ptrdiff_t dialogsOnScreen() const {
        // Three windows made and one version dialog closed leave 3 - 1 - 1 = 1. The result is
        // signed, so a dialog closed twice shows as a negative number and does not wrap round.
        return desktop.windowsMade - 1 -
               std::count(desktop.closed.begin(), desktop.closed.end(), "frmAbout");
    }

    std::uint32_t seed;
    RecordingDesktop desktop;
    rules::Mt19937Source random;
    std::unique_ptr<MainWindow> form;
    std::vector<std::pair<std::string, int>> log;
    double raceStartBalance = 30;
    // Where the race's boxes begin among the messages.
    std::size_t raceMessages = 0;
    // The race whose payout, if any, has been made.
    int paidRace = 0;
    // Board and runners as the first box of a settlement found them.
    std::string frozen;
    // Set once the game has quit, been closed or finished race 8, so that run starts another
    // before the next event.
    bool over = false;
};

class Monkey {
public:
    // The choice of events has an engine of its own, apart from the game's random source, so
    // picking an event never uses up one of the game's draws.
    explicit Monkey(std::uint32_t seed)
        : m_seed(seed)
        , m_choice(seed) {}

    // Returns what broke, with the seed and the events that led there, or nothing.
    std::string run(int events);
    const Stats &stats() const { return m_stats; }

private:
    template<std::size_t N> const EventKind &pick(const EventKind (&table)[N]);
    ui::CommandButton *buttonFor(const EventKind &event) const;
    void perform(const EventKind &event);
    void log(const std::string &token);
    void newGame();
    State state() const;
    std::string check(const EventKind &event, const State &before, bool hitEnabled);
    std::string checkSettlement(const rules::State &settledState);
    std::string checkAbout(const EventKind &event, const std::string &gameBefore,
                           const ui::AboutDialog *wasShown, int madeBefore);
    std::string checkWhileBoxOpen(const EventKind &event, const State &before);
    std::string report(const std::string &what) const;

    std::uint32_t m_seed;
    std::mt19937 m_choice;
    // Null until run begins the first game; the functions below use it without asking.
    std::unique_ptr<Game> m_game;
    Stats m_stats;
    std::string m_lastToken;
};

// A plain modulus of the engine's output: the same choices on every standard library.
template<std::size_t N> const EventKind &Monkey::pick(const EventKind (&table)[N]) {
    int total = 0;
    for (const EventKind &event : table)
        total += event.weight;
    // The weights must add up to more than 0. In the nested table they come to 18, and a roll of 7
    // passes T1 and T2, losing 3 each time, and lands on T3 with 1 left.
    int roll = static_cast<int>(m_choice() % static_cast<unsigned>(total));
    for (const EventKind &event : table) {
        if (roll < event.weight)
            return event;
        roll -= event.weight;
    }
    // A roll below the total always finds its row in the loop, so this only gives the function an
    // end.
    return table[N - 1];
}

// Null for events that are not buttons. perform then goes on to the timers, menu and dialog, and
// run knows that there is no enabled state to ask for.
ui::CommandButton *Monkey::buttonFor(const EventKind &event) const {
    const MainWindow &form = *m_game->form;
    switch (event.kind) {
    case Kind::Stake:
        return form.horse(event.horse).stakeButton;
    case Kind::Redo:
        return form.redoButton;
    case Kind::Start:
        return form.startButton;
    case Kind::Next:
        return form.nextRaceButton;
    default:
        return nullptr;
    }
}

void Monkey::perform(const EventKind &event) {
    MainWindow &form = *m_game->form;
    if (ui::CommandButton *button = buttonFor(event)) {
        button->click();
        return;
    }
    switch (event.kind) {
    case Kind::Gate:
        tickIfEnabled(form.gateTimer);
        break;
    case Kind::Run:
        tickIfEnabled(form.runTimer);
        break;
    case Kind::Gallop:
        tickIfEnabled(form.gallopTimer);
        break;
    case Kind::Version:
        form.versionMenu->click();
        break;
    case Kind::AboutOk:
        if (ui::AboutDialog *about = form.about())
            about->okButton->click();
        break;
    case Kind::AboutEsc:
        if (ui::AboutDialog *about = form.about())
            RecordingDesktop::pressEscape(*about);
        break;
    case Kind::Close:
        // As a front end takes a window off the screen when the player closes it.
        m_game->desktop.close(form);
        break;
    case Kind::Quit:
        form.quitMenu->click();
        break;
    case Kind::Ok:
        m_game->desktop.answer();
        break;
    default:
        break;
    }
}

void Monkey::log(const std::string &token) {
    auto &log = m_game->log;
    // Two running ticks and a stake on horse 1 become T2 with 2 and 1 with 1. Only neighbours are
    // joined, so the order of events is kept.
    if (!log.empty() && log.back().first == token)
        ++log.back().second;
    else
        log.emplace_back(token, 1);
}

// Each game draws from a random source of its own, so a game replays from its seed and events.
void Monkey::newGame() {
    m_game.reset();
    ++m_stats.games;
    m_game = std::make_unique<Game>(m_seed * 1000 + static_cast<std::uint32_t>(m_stats.games));
}

State Monkey::state() const {
    const MainWindow &form = *m_game->form;
    return State{form.state(), enabledFlags(form), m_game->desktop.messages.size(),
                 m_game->desktop.beeps, m_game->desktop.endRequests};
}

// The boxes of a race and its payout, checked once its result has been told.
std::string Monkey::checkSettlement(const rules::State &settledState) {
    Game &game = *m_game;
    const rules::State &model = settledState;
    ++m_stats.settled;
    game.frozen.clear();
    const int winner = model.winner();
    const std::vector<ui::Text> shown(game.desktop.messages.begin() +
                                          static_cast<std::ptrdiff_t>(game.raceMessages),
                                      game.desktop.messages.end());
    game.raceMessages = game.desktop.messages.size();
    std::vector<ui::Text> expected{allHome};
    const bool won = model.stake.horse == winner && model.stake.amount != 0;
    if (won)
        expected.push_back(win);
    else if (model.stake.amount != 0)
        expected.push_back(miss);
    double balance = game.raceStartBalance - model.stake.amount;
    if (won)
        balance += model.odds[winner - 1] * model.stake.amount;
    if (model.race == 8) {
        expected.push_back(allOver);
        expected.push_back(finalScore(balance));
        expected.push_back(goodbye);
    }
    if (shown != expected) {
        std::string got, want;
        for (const ui::Text &text : shown)
            got += say(got.empty() ? "" : " | ", text);
        for (const ui::Text &text : expected)
            want += say(want.empty() ? "" : " | ", text);
        return say("settlement showed [", got, "], expected [", want, "]");
    }
    if (model.balance != balance)
        return say("settled to ", pointsText(model.balance), " points, expected ",
                   pointsText(balance));
    return {};
}

std::string Monkey::check(const EventKind &event, const State &before, bool hitEnabled) {
    Game &game = *m_game;
    const MainWindow &form = *game.form;
    std::string why = checkForecast(form);
    if (why.empty())
        why = checkBalanceAndStakes(form);
    if (!why.empty())
        return why;
    const State after = state();
    const rules::State &was = before.model;
    const rules::State &now = after.model;

    // One payout per race, and only a won one: outside betting the balance moves once at most,
    // as the result has been told.
    if (now.balance != was.balance && was.phase != Phase::Betting) {
        if (game.paidRace == now.race)
            return say("race ", now.race, " paid twice");
        game.paidRace = now.race;
        if (now.balance <= was.balance || !settled(now) || settled(was))
            return say("the balance went from ", pointsText(was.balance), " to ",
                       pointsText(now.balance), " in ", phaseName(was.phase));
    }
    // The last race's result is checked with its closing boxes, once the last is answered.
    const int ends = after.endRequests - before.endRequests;
    const bool lastRace = ends == 1 && now.phase == Phase::Over && event.kind == Kind::Ok;
    if ((now.phase == Phase::Settling && now.settled && !settled(was)) || lastRace) {
        why = checkSettlement(now);
        if (!why.empty())
            return why;
    }
    if (lastRace && game.desktop.boxOpen())
        return "the program ended with a box open";
    if (event.kind == Kind::Quit || lastRace) {
        if (ends != 1 || after.endRequests != 1)
            return say(after.endRequests, " end requests");
        m_stats.quits += event.kind == Kind::Quit;
        m_stats.lastRaceEnds += lastRace;
        game.over = true;
        return {};
    }
    if (ends != 0)
        return "the program was asked to end";
    if (event.kind == Kind::Close) {
        ++m_stats.closes;
        game.over = true;
        // Closing the main window ends the game: nothing of it may run on behind the window.
        if (form.isOpen() || after.flags.substr(10) != "000")
            return say("the closed window goes on with ", after.flags);
        if (game.desktop.boxOpen())
            return "a box stayed open after its window closed";
        return {};
    }

    if (after.flags != flagsOf(now))
        return say("the enabled flags ", after.flags, " in ", phaseName(now.phase), ", not ",
                   flagsOf(now));
    if (!allowedStep(was.phase, now.phase))
        return say(phaseName(was.phase), " went to ", phaseName(now.phase));
    if (was.phase == Phase::Betting && now.phase == Phase::Betting && was.stake.horse != 0 &&
        now.stake.horse != 0 && now.stake.horse != was.stake.horse)
        return say("the chosen horse changed from ", was.stake.horse, " to ", now.stake.horse);

    if (now.race != was.race) {
        if (event.kind != Kind::Next || !settled(was) || now.race != was.race + 1)
            return say("race ", was.race, " became ", now.race);
        game.raceStartBalance = now.balance;
    }
    const auto settlements =
        std::count(game.desktop.messages.begin(), game.desktop.messages.end(), allHome);
    if (settlements != now.race - 1 + (now.phase == Phase::Settling || now.phase == Phase::Over))
        return say(settlements, " settlements by race ", now.race, " in ", phaseName(now.phase));

    // Points and stake add up to what the race began with until the result is paid.
    if (!settled(now) && now.balance + now.stake.amount != game.raceStartBalance)
        return say(pointsText(now.balance), " points and stakes ", stakesOf(form),
                   " in a race begun with ", pointsText(game.raceStartBalance));

    const bool beepDue = event.kind == Kind::Stake && hitEnabled && was.balance == 0;
    if (after.beeps - before.beeps != (beepDue ? 1 : 0))
        return say(after.beeps - before.beeps, " beeps");
    m_stats.beeps += beepDue;
    return checkTrack(form);
}

// One version dialog at most, shown by the menu, the same one while it is open, gone after OK
// or Esc, and none of the game's business.
std::string Monkey::checkAbout(const EventKind &event, const std::string &gameBefore,
                               const ui::AboutDialog *wasShown, int madeBefore) {
    const Game &game = *m_game;
    const std::ptrdiff_t dialogs = game.dialogsOnScreen();
    const ui::AboutDialog *shown = game.form->about();
    // The recorder's count of dialogs must agree with what the window says, so a dialog that is
    // forgotten but still open is found.
    if (dialogs != (shown ? 1 : 0))
        return say(dialogs, " version dialogs on the screen, ", shown ? 1 : 0, " of them shown");
    switch (event.kind) {
    case Kind::Version:
        if (!shown)
            return "the version entry showed no dialog";
        // wasShown is only compared and never read through, since its dialog may be gone after the
        // event. The count of windows also catches a second dialog that was made and thrown away.
        if (wasShown && (shown != wasShown || game.desktop.windowsMade != madeBefore))
            return "the version entry made a second dialog";
        if (game.desktop.shown.empty() || game.desktop.shown.back() != "frmAbout")
            return "the version entry did not bring the dialog to the front";
        m_stats.aboutOpened += !wasShown;
        break;
    case Kind::AboutOk:
    case Kind::AboutEsc:
        // Holds as well when no dialog was open before: OK and Esc must always leave none behind.
        if (shown)
            return "the version dialog stayed open";
        m_stats.aboutClosed += wasShown != nullptr;
        break;
    default:
        // No other event may open or close the dialog. These events may change the game, so they
        // return before the comparison below.
        if ((shown != nullptr) != (wasShown != nullptr))
            return say("the version dialog ", shown ? "appeared" : "went away");
        return {};
    }
    const std::string now = gameText(*game.form);
    if (now != gameBefore)
        return say("the version dialog changed the game from ", gameBefore, " to ", now);
    return {};
}

// While a box is open the desktop goes on delivering events, and nothing that the settlement
// has fixed may move; only OK goes on with it.
std::string Monkey::checkWhileBoxOpen(const EventKind &event, const State &before) {
    Game &game = *m_game;
    const MainWindow &form = *game.form;
    if (game.desktop.boxesAtOnce != 0)
        return "a box opened while another was open";
    if (!game.desktop.boxOpen())
        return {};
    if (game.frozen.empty())
        game.frozen = boardOf(form) + ' ' + runnersOf(form);
    const std::string now = boardOf(form) + ' ' + runnersOf(form);
    const std::string flags = enabledFlags(form);
    if (now != game.frozen)
        return say("while a box was open ", game.frozen, " became ", now);
    if (flags.rfind("000000000/00", 0) != 0)
        return say("flags ", flags, " while a box was open");
    if (event.kind != Kind::Ok && form.state().balance != before.model.balance)
        return "the balance moved while a box was open";
    return {};
}

std::string Monkey::report(const std::string &what) const {
    std::string events;
    // Gives a line such as "start T1 T2x790", with events inside a box marked by "box:", so the
    // game can be followed step by step.
    for (const auto &[token, times] : m_game->log)
        events += say(events.empty() ? "" : " ", token, times == 1 ? "" : say("x", times));
    return say("seed ", m_seed, ", game ", m_stats.games, " (random source seeded with ",
               m_game->seed, "), event ", m_stats.events, " of the run, ", m_lastToken, ": ", what,
               "\nthe game's events (xN: N in a row): ", events);
}

std::string Monkey::run(int events) {
    newGame();
    for (int i = 0; i < events; ++i) {
        const bool boxOpen = m_game->desktop.boxOpen();
        const EventKind &event = boxOpen ? pick(boxEvents) : pick(topLevelEvents);
        m_stats.eventsWithABoxOpen += boxOpen;
        m_stats.closesWithABoxOpen += boxOpen && event.kind == Kind::Close;
        const State before = state();
        const ui::CommandButton *button = buttonFor(event);
        const bool hitEnabled = button && button->enabled();
        m_stats.disabledClicks += button && !hitEnabled;
        const bool aboutEvent = event.kind == Kind::Version || event.kind == Kind::AboutOk ||
                                event.kind == Kind::AboutEsc;
        const std::string gameBefore = aboutEvent ? gameText(*m_game->form) : std::string();
        const ui::AboutDialog *aboutWasShown = m_game->form->about();
        const int madeBefore = m_game->desktop.windowsMade;
        m_lastToken = event.token;
        log(m_lastToken);
        perform(event);
        ++m_stats.events;
        std::string why = checkAbout(event, gameBefore, aboutWasShown, madeBefore);
        if (why.empty())
            why = check(event, before, hitEnabled);
        if (why.empty() && !m_game->over)
            why = checkWhileBoxOpen(event, before);
        if (!why.empty())
            return report(why);
        if (m_game->over) {
            m_stats.boxes += static_cast<int>(m_game->desktop.messages.size());
            newGame();
        }
    }
    return {};
}

} // namespace

TEST_CASE("randomEventsKeepTheRules") {
    for (const std::uint32_t seed : {1u, 2u, 3u, 5u, 8u, 13u, 21u, 34u}) {
        SUBCASE(("seed " + std::to_string(seed)).c_str()) {
            const auto start = std::chrono::steady_clock::now();
            Monkey monkey(seed);
            const std::string failure = monkey.run(eventsPerSeed);
            const Stats &stats = monkey.stats();
            const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::steady_clock::now() - start)
                                .count();
            MESSAGE(stats.events, " events, ", stats.eventsWithABoxOpen, " of them while one of ",
                    stats.boxes, " boxes was open; ", stats.games, " games begun: ", stats.settled,
                    " races settled, ", stats.lastRaceEnds, " games ended after race 8, ",
                    stats.quits, " by quit, ", stats.closes, " closed (", stats.closesWithABoxOpen,
                    " with a box open); ", stats.disabledClicks, " clicks on disabled buttons, ",
                    stats.beeps, " beeps; version dialog opened ", stats.aboutOpened,
                    " times, closed ", stats.aboutClosed, "; ", ms, " ms");
            if (!failure.empty())
                FAIL(failure);
            // A monkey that never gets a race home proves little.
            CHECK(stats.settled > 0);
        }
    }
}
