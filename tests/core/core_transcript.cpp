#include "form_driver.h"
#include "main_window.h"
#include "recording_desktop.h"
#include "rules/random_source.h"
#include "transcript_fixture.h"

#include <doctest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

// 200 seeded games played by a scripted player, written down as the player sees and hears them:
// after every click, tick, box and answer, whatever changed of the captions, colours, enabled
// flags, places and pictures, and the beeps and the end of the program. The fixture holds a
// hash of each game's transcript and the first game in full, so a change to the game that a
// player could notice shows, with the first line that differs. A window is seen only between
// events and while a box is open, so the order of the setters inside one handler is not part of
// it.
//
// POTETOKO_TRANSCRIPT_WRITE=<file> writes the fixture from the game as it plays now.

namespace {

constexpr int games = 200;

std::string colorText(ui::Color color) {
    char text[8];
    if (color.isSystem())
        std::snprintf(text, sizeof text, "s%d", static_cast<int>(color.system()));
    else
        std::snprintf(text, sizeof text, "#%02x%02x%02x", color.fixed().r, color.fixed().g,
                      color.fixed().b);
    return text;
}

std::string captionText(const ui::Text &caption) {
    std::string text;
    for (const char c : ui::toUtf8(caption))
        text += c == '\r' ? std::string("\\r") : std::string(1, c);
    return '"' + text + '"';
}

std::uint64_t fnv1a(const std::string &text) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

std::string hexOf(std::uint64_t hash) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

// What a player can see of one control, "Name.property=value" an item.
std::vector<std::string> seen(const MainWindow &form, const ui::Control &control) {
    const std::string &name = control.name();
    switch (control.kind()) {
    case ui::Control::Kind::Label: {
        const auto &label = static_cast<const ui::Label &>(control);
        return {name + ".c=" + captionText(label.caption()),
                name + ".b=" + colorText(label.backColor()),
                name + ".f=" + colorText(label.foreColor())};
    }
    case ui::Control::Kind::CommandButton:
        return {name +
                ".e=" + (static_cast<const ui::CommandButton &>(control).enabled() ? "1" : "0")};
    case ui::Control::Kind::PictureBox: {
        const auto &box = static_cast<const ui::PictureBox &>(control);
        char left[32];
        std::snprintf(left, sizeof left, "%.9g", static_cast<double>(box.left()));
        std::vector<std::string> items{name + ".x=" + left,
                                       name + ".v=" + (box.isVisible() ? "1" : "0")};
        for (int k = 1; k <= 6; ++k) {
            const ui::MainWindowDesign::Horse &horse = form.horse(k);
            if (horse.runner != &box)
                continue;
            const char frame = box.picture() == horse.frameA->picture()   ? 'A'
                               : box.picture() == horse.frameB->picture() ? 'B'
                                                                          : 'o';
            items.push_back(name + ".p=" + frame);
        }
        return items;
    }
    case ui::Control::Kind::Line:
        return {name + ".k=" + colorText(static_cast<const ui::Line &>(control).color())};
    }
    return {};
}

// One game as a transcript: a line for each thing that happened, with what it changed. Each
// control and timer tells it when it may have changed, so only those are read again.
class Transcript {
public:
    Transcript(MainWindow &form, const RecordingDesktop &desktop)
        : m_form(form)
        , m_desktop(desktop) {
        for (ui::Control *control : form.controls()) {
            m_items.emplace_back();
            m_watches.push_back(std::make_unique<Watch>(*this, m_items.size() - 1));
            control->setPeer(m_watches.back().get());
        }
        for (ui::Timer *timer : form.timers()) {
            m_items.emplace_back();
            m_watches.push_back(std::make_unique<Watch>(*this, m_items.size() - 1));
            timer->setPeer(m_watches.back().get());
        }
        for (std::size_t i = 0; i < m_items.size(); ++i)
            m_dirty.push_back(i);
    }

    // What happened next: the changes since the last one are written under the last one.
    void happened(const std::string &what) {
        flush();
        m_label = what;
    }
    std::string finish() {
        flush();
        return m_text;
    }

private:
    class Watch final : public ui::Peer {
    public:
        Watch(Transcript &transcript, std::size_t index)
            : m_transcript(transcript)
            , m_index(index) {}
        void changed() override { m_transcript.m_dirty.push_back(m_index); }

    private:
        Transcript &m_transcript;
        std::size_t m_index;
    };

    std::vector<std::string> read(std::size_t index) const {
        const std::vector<ui::Control *> &controls = m_form.controls();
        if (index < controls.size())
            return seen(m_form, *controls[index]);
        const ui::Timer *timer = m_form.timers()[index - controls.size()];
        return {timer->name() + ".e=" + (timer->enabled() ? "1" : "0")};
    }

    void flush() {
        std::sort(m_dirty.begin(), m_dirty.end());
        m_dirty.erase(std::unique(m_dirty.begin(), m_dirty.end()), m_dirty.end());
        std::string line = m_label + ':';
        for (const std::size_t index : m_dirty) {
            std::vector<std::string> now = read(index);
            std::vector<std::string> &shown = m_items[index];
            for (std::size_t i = 0; i < now.size(); ++i) {
                if (i >= shown.size() || now[i] != shown[i])
                    line += '\t' + now[i];
            }
            shown = std::move(now);
        }
        m_dirty.clear();
        for (int beeps = m_beeps; beeps < m_desktop.beeps; ++beeps)
            line += "\tbeep";
        if (m_desktop.endRequests > m_ends)
            line += "\tend";
        m_text += line + '\n';
        m_beeps = m_desktop.beeps;
        m_ends = m_desktop.endRequests;
    }

    const MainWindow &m_form;
    const RecordingDesktop &m_desktop;
    std::vector<std::vector<std::string>> m_items;
    std::vector<std::unique_ptr<Watch>> m_watches;
    std::vector<std::size_t> m_dirty;
    std::string m_label = "start";
    std::string m_text;
    int m_beeps = 0;
    int m_ends = 0;
};

// The scripted player: stakes a few points on one horse most races, now and then takes them
// back and backs another, clicks buttons that are locked, and lets the timers tick, some of
// them while the boxes are open. Its choices come from an engine of its own.
class Player {
public:
    explicit Player(std::uint32_t seed)
        : m_random(seed)
        , m_choice(seed * 7919u + 1u)
        , m_form(m_desktop, m_random)
        , m_transcript(m_form, m_desktop) {
        m_desktop.show(m_form);
    }

    std::string play() {
        for (int race = 1; race <= 8 && m_desktop.endRequests == 0; ++race) {
            bet();
            click("start", m_form.startButton);
            tick(m_form.gallopTimer);
            tick(m_form.runTimer);
            tick(m_form.gateTimer);
            for (int ticks = 1; m_form.runTimer->enabled(); ++ticks) {
                tick(m_form.runTimer);
                if (ticks % 20 == 0)
                    tick(m_form.gallopTimer);
            }
            if (m_desktop.endRequests != 0)
                break;
            if (chance(4))
                click("start", m_form.startButton);
            click("next", m_form.nextRaceButton);
        }
        return m_transcript.finish();
    }

private:
    bool chance(unsigned in) { return m_choice() % in == 0; }
    int horse() { return static_cast<int>(m_choice() % 6) + 1; }

    void click(const std::string &token, ui::CommandButton *button) {
        deliver(token, [button] { button->click(); });
        answerBoxes();
    }
    void tick(ui::Timer *timer) {
        deliver(timer->name(), [timer] { timer->tick(); });
        answerBoxes();
    }
    template<typename Event> void deliver(const std::string &token, Event event) {
        m_transcript.happened(token);
        event();
    }
    // Each box as it opens: a few events while it is open, then OK.
    void answerBoxes() {
        while (m_desktop.boxOpen()) {
            m_transcript.happened("box " + captionText(m_desktop.messages.back()));
            duringBox();
            m_transcript.happened("ok");
            m_desktop.answer();
        }
    }
    void stake(int k, unsigned clicks) {
        for (unsigned i = 0; i < clicks; ++i)
            click(std::to_string(k), m_form.horse(k).stakeButton);
    }

    void bet() {
        if (chance(5))
            return;
        const int k = horse();
        stake(k, 1 + m_choice() % 12);
        if (chance(8))
            click(std::to_string(k % 6 + 1), m_form.horse(k % 6 + 1).stakeButton);
        if (chance(6)) {
            click("redo", m_form.redoButton);
            // In two statements: the order in which arguments are evaluated is the compiler's.
            const unsigned clicks = 1 + m_choice() % 8;
            stake(horse(), clicks);
        }
    }

    // What the desktop goes on delivering while a box is open: ticks, and clicks that the box
    // keeps from the window.
    void duringBox() {
        const unsigned events = m_choice() % 4;
        for (unsigned i = 0; i < events; ++i) {
            switch (m_choice() % 4) {
            case 0:
                deliver(m_form.runTimer->name(), [this] { m_form.runTimer->tick(); });
                break;
            case 1:
                deliver("next", [this] { m_form.nextRaceButton->click(); });
                break;
            default:
                deliver(m_form.gallopTimer->name(), [this] { m_form.gallopTimer->tick(); });
                break;
            }
        }
    }

    RecordingDesktop m_desktop;
    rules::Mt19937Source m_random;
    std::mt19937 m_choice;
    MainWindow m_form;
    Transcript m_transcript;
};

std::string fixtureText() {
    return std::string(reinterpret_cast<const char *>(transcriptFixture.data()),
                       transcriptFixture.size());
}

// The fixture: a comment, a line "seed hash" for each game, then the first game's transcript.
struct Fixture {
    std::vector<std::string> hashes;
    std::string firstGame;
};

Fixture parse(const std::string &text) {
    Fixture fixture;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("# game 1", 0) == 0)
            break;
        if (line.empty() || line.front() == '#')
            continue;
        fixture.hashes.push_back(line.substr(line.find(' ') + 1));
    }
    std::ostringstream rest;
    rest << in.rdbuf();
    fixture.firstGame = rest.str();
    return fixture;
}

std::string firstDifference(const std::string &expected, const std::string &actual) {
    std::istringstream a(expected);
    std::istringstream b(actual);
    std::string left;
    std::string right;
    for (int line = 1;; ++line) {
        const bool moreA = static_cast<bool>(std::getline(a, left));
        const bool moreB = static_cast<bool>(std::getline(b, right));
        if (!moreA && !moreB)
            return {};
        if (!moreA || !moreB || left != right)
            return "line " + std::to_string(line) + ": expected \"" + (moreA ? left : "") +
                   "\", got \"" + (moreB ? right : "") + '"';
    }
}

} // namespace

// Each game is hashed as soon as it has been played: 200 transcripts would not fit in the
// browser build's memory.
TEST_CASE("seededGamesPlayAsRecorded") {
    std::string firstGame;
    std::vector<std::string> hashes;
    for (std::uint32_t seed = 1; seed <= games; ++seed) {
        const std::string transcript = Player(seed).play();
        hashes.push_back(hexOf(fnv1a(transcript)));
        if (seed == 1)
            firstGame = transcript;
    }

    if (const char *out = std::getenv("POTETOKO_TRANSCRIPT_WRITE")) {
        std::ofstream file(out, std::ios::binary);
        file << "# " << games << " seeded games of the scripted player in core_transcript.cpp:"
             << " the seed, then the FNV-1a hash of the game's transcript\n";
        for (std::uint32_t seed = 1; seed <= games; ++seed)
            file << seed << ' ' << hashes[seed - 1] << '\n';
        file << "# game 1\n" << firstGame;
        MESSAGE("wrote ", out);
        return;
    }

    const Fixture fixture = parse(fixtureText());
    REQUIRE(fixture.hashes.size() == games);
    const std::string difference = firstDifference(fixture.firstGame, firstGame);
    CHECK_MESSAGE(difference.empty(), "game 1, ", difference);
    for (std::uint32_t seed = 1; seed <= games; ++seed) {
        CAPTURE(seed);
        CHECK(hashes[seed - 1] == fixture.hashes[seed - 1]);
    }
}
