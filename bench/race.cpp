// Races the game against the floor program, one race each in turn, under the running X server,
// and prints one table: the CPU of the program, of the X server and, under Wine, of the
// prefix's wineserver, their wake-ups, and the race length from the gate opening to the
// all-home box; then, in a pass of its own because tracing costs, the X requests (xtrace) and
// the wineserver requests (its own trace) per running tick.
//
// potetoko_race --game EXE --floor EXE (--probe LIB | --wine-run SCRIPT --prefix DIR)
//               [--rounds N] [--trace-rounds N] [--xserver-pid PID] [--wineserver PATH]
//
// Both programs are watched from outside, so any build of either front end can be measured:
// the main window is the one titled ぽてとこ, its client area the bottom 541 x 564 pixels of it
// (the menu bar sits on top); the gate has opened when the gate line's pixel turns turf green;
// the race has ended when a second window titled ぽてとこ is shown.

#include "process.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <poll.h>
#include <set>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;
using namespace bench;
namespace fs = std::filesystem;

constexpr int clientWidth = 541;
constexpr int clientHeight = 564;

struct Point {
    int x, y;
};
// Client pixels: the centres of the game's first stake button and of its start button, and a
// point of the gate line between the first lane and the first gate door.
constexpr Point command1{(3120 + 615 / 2) / 15, (120 + 375 / 2) / 15};
constexpr Point command7{(3720 + 2415 / 2) / 15, (1560 + 495 / 2) / 15};
constexpr Point gatePoint{1440 / 15, (2880 + 615) / 15 + 3};

using Rgb = std::array<int, 3>;
constexpr Rgb black{0, 0, 0};
constexpr Rgb turfGreen{0, 128, 0};

const std::string title = "ぽてとこ";

template<typename Reply> using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

template<typename Reply> Owned<Reply> own(Reply *reply) {
    return Owned<Reply>(reply, &std::free);
}

class XDisplay {
public:
    struct Window {
        xcb_window_t id;
        int x, y, width, height;
    };

    explicit XDisplay(const std::string &name) {
        int screen = 0;
        m_c = xcb_connect(name.c_str(), &screen);
        if (xcb_connection_has_error(m_c))
            fail("cannot open display " + name);
        auto roots = xcb_setup_roots_iterator(xcb_get_setup(m_c));
        for (int i = 0; i < screen; ++i)
            xcb_screen_next(&roots);
        m_root = roots.data->root;
        m_width = roots.data->width_in_pixels;
        m_height = roots.data->height_in_pixels;
        m_netWmName = atom("_NET_WM_NAME");
        m_utf8 = atom("UTF8_STRING");
        // Told of every window mapped, reparented or destroyed below the root.
        const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_c, m_root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(m_c);
    }
    ~XDisplay() { xcb_disconnect(m_c); }
    XDisplay(const XDisplay &) = delete;
    XDisplay &operator=(const XDisplay &) = delete;

    int width() const { return m_width; }
    int height() const { return m_height; }

    // Every viewable window titled ぽてとこ, at the top level or one below it, where a window
    // manager's frame holds it.
    std::vector<Window> titled() {
        std::vector<Window> found;
        for (xcb_window_t top : children(m_root)) {
            if (!viewable(top))
                continue;
            if (isTitled(top)) {
                found.push_back(place(top));
                continue;
            }
            for (xcb_window_t inner : children(top)) {
                if (viewable(inner) && isTitled(inner))
                    found.push_back(place(inner));
            }
        }
        return found;
    }

    Rgb pixel(Point at) {
        auto reply = own(
            xcb_get_image_reply(m_c,
                                xcb_get_image(m_c, XCB_IMAGE_FORMAT_Z_PIXMAP, m_root,
                                              std::int16_t(at.x), std::int16_t(at.y), 1, 1, ~0u),
                                nullptr));
        if (!reply || xcb_get_image_data_length(reply.get()) < 3)
            fail("cannot read the screen at " + std::to_string(at.x) + "," + std::to_string(at.y));
        const std::uint8_t *bgr = xcb_get_image_data(reply.get());
        return {bgr[2], bgr[1], bgr[0]};
    }

    // Returns once a window below the root changed, or after the timeout.
    void waitForChange(std::chrono::milliseconds timeout) {
        if (drain())
            return;
        pollfd fd{xcb_get_file_descriptor(m_c), POLLIN, 0};
        ::poll(&fd, 1, int(timeout.count()));
        drain();
    }

    bool drain() {
        bool any = false;
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_c)) {
            any = true;
            std::free(event);
        }
        return any;
    }

private:
    xcb_atom_t atom(const char *name) {
        auto reply = own(xcb_intern_atom_reply(
            m_c, xcb_intern_atom(m_c, 0, std::uint16_t(std::strlen(name)), name), nullptr));
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    std::vector<xcb_window_t> children(xcb_window_t window) {
        auto reply = own(xcb_query_tree_reply(m_c, xcb_query_tree(m_c, window), nullptr));
        if (!reply)
            return {};
        const xcb_window_t *first = xcb_query_tree_children(reply.get());
        return {first, first + xcb_query_tree_children_length(reply.get())};
    }

    bool viewable(xcb_window_t window) {
        auto reply = own(
            xcb_get_window_attributes_reply(m_c, xcb_get_window_attributes(m_c, window), nullptr));
        return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
    }

    std::string property(xcb_window_t window, xcb_atom_t name, xcb_atom_t type) {
        auto reply = own(xcb_get_property_reply(
            m_c, xcb_get_property(m_c, 0, window, name, type, 0, 64), nullptr));
        if (!reply)
            return {};
        const char *value = static_cast<const char *>(xcb_get_property_value(reply.get()));
        return {value, value + xcb_get_property_value_length(reply.get())};
    }

    bool isTitled(xcb_window_t window) {
        return property(window, m_netWmName, m_utf8) == title ||
               property(window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY) == title;
    }

    Window place(xcb_window_t window) {
        auto geometry = own(xcb_get_geometry_reply(m_c, xcb_get_geometry(m_c, window), nullptr));
        auto origin = own(xcb_translate_coordinates_reply(
            m_c, xcb_translate_coordinates(m_c, window, m_root, 0, 0), nullptr));
        if (!geometry || !origin)
            return {window, 0, 0, 0, 0};
        return {window, origin->dst_x, origin->dst_y, geometry->width, geometry->height};
    }

    xcb_connection_t *m_c = nullptr;
    xcb_window_t m_root = 0;
    int m_width = 0, m_height = 0;
    xcb_atom_t m_netWmName = XCB_ATOM_NONE, m_utf8 = XCB_ATOM_NONE;
};

// The X server listening on a display's socket: the process holding that socket open.
pid_t xServerPid(const std::string &display) {
    const auto colon = display.find(':');
    if (colon == std::string::npos)
        fail("no display number in \"" + display + "\"");
    const std::string number = display.substr(colon + 1, display.find('.', colon) - colon - 1);
    const std::string path = "/tmp/.X11-unix/X" + number;
    std::set<std::string> sockets;
    std::ifstream unix("/proc/net/unix");
    for (std::string line; std::getline(unix, line);) {
        const auto fields = words(line);
        if (fields.size() >= 8 && (fields[7] == path || fields[7] == '@' + path))
            sockets.insert("socket:[" + fields[6] + "]");
    }
    for (const auto &process : fs::directory_iterator("/proc")) {
        const std::string name = process.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos || name == "self")
            continue;
        std::error_code error;
        for (const auto &fd : fs::directory_iterator(process.path() / "fd", error)) {
            if (sockets.count(fs::read_symlink(fd.path(), error)))
                return std::stoi(name);
        }
    }
    fail("no process listens on " + path);
}

std::vector<pid_t> processesWith(const std::string &environmentEntry) {
    std::vector<pid_t> found;
    for (const auto &process : fs::directory_iterator("/proc")) {
        const std::string name = process.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream in(process.path() / "environ");
        for (std::string entry; std::getline(in, entry, '\0');) {
            if (entry == environmentEntry) {
                found.push_back(std::stoi(name));
                break;
            }
        }
    }
    return found;
}

std::string commandName(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(in, name);
    return name;
}

std::optional<ThreadUsage> usageOf(pid_t pid) {
    if (pid <= 0 || !fs::exists("/proc/" + std::to_string(pid)))
        return std::nullopt;
    return usage(pid);
}

std::uintmax_t sizeOf(const std::string &path) {
    std::error_code error;
    const auto size = fs::file_size(path, error);
    return error ? 0 : size;
}

struct Options {
    std::string game, floor, probe, wineRun, prefix;
    std::string wineserver = "/usr/lib/wine/wineserver";
    int rounds = 3;
    int traceRounds = 3;
    pid_t xserver = -1;

    bool wine() const { return !wineRun.empty(); }
};

// A share of one CPU and wake-ups per second over a race.
struct Load {
    double cpu = 0;
    double wakeups = 0;
};

struct Race {
    double lengthS = 0;
    Load program, xserver, wineserver, others;
    // From the traced pass.
    double ticks = 0;
    double xRequests = 0;
    double serverRequests = 0;
};

Load loadOver(const ThreadUsage &before, const ThreadUsage &after, double seconds) {
    const Usage used = grown(before, after);
    return {double(used.cpuNs) / 1e9 / seconds, double(used.switches) / seconds};
}

// Where the traced pass keeps its traces.
struct Tracing {
    std::string xDisplay; // the display xtrace offers
    std::string xLog;
    std::string serverLog;
};

class Bench {
public:
    Bench(const Options &options, XDisplay &x, std::string display)
        : m_options(options)
        , m_x(x)
        , m_display(std::move(display)) {
        m_xserver = options.xserver > 0 ? options.xserver : xServerPid(m_display);
        if (options.wine())
            m_prefix = fs::weakly_canonical(fs::absolute(options.prefix));
    }

    // The prefix's server goes however the bench ends; a failure to end it has nowhere to go.
    ~Bench() {
        if (!m_options.wine())
            return;
        try {
            endServer();
        } catch (const std::exception &) {
        }
    }

    void run() {
        if (m_options.wine()) {
            // The first run makes the prefix; then one persistent wineserver serves all races.
            std::fprintf(stderr, "preparing the Wine prefix %s\n", m_prefix.c_str());
            floorWindow().stop();
            endServer();
            runHelper({m_options.wineserver, "-p"});
        }
        for (int round = 0; round < m_options.rounds; ++round) {
            std::fprintf(stderr, "race round %d of %d\n", round + 1, m_options.rounds);
            // Alternate which one goes first, so neither always follows the other.
            for (int i = 0; i < 2; ++i) {
                const bool game = (round + i) % 2 == 0;
                (game ? m_game : m_floor).push_back(race(game, nullptr));
            }
        }
        if (m_options.traceRounds > 0)
            tracedPass();
        print();
    }

private:
    std::string program(bool game) const { return game ? m_options.game : m_options.floor; }

    std::vector<std::string> command(bool game) const {
        if (m_options.wine())
            return {m_options.wineRun, m_prefix, program(game)};
        return {program(game)};
    }

    std::vector<std::string> wineEnvironment() const { return {"WINEPREFIX=" + m_prefix}; }

    // wineserver -p leaves a daemon holding the output pipe: wait for the helper alone.
    void runHelper(const std::vector<std::string> &argv) {
        spawn(argv, SpawnOptions(wineEnvironment())).wait();
    }

    std::vector<pid_t> prefixProcesses() const {
        std::vector<pid_t> found = processesWith("WINEPREFIX=" + m_prefix);
        std::erase(found, ::getpid());
        return found;
    }

    pid_t serverPid() const {
        for (pid_t pid : prefixProcesses()) {
            if (commandName(pid).rfind("wineserver", 0) == 0)
                return pid;
        }
        return -1;
    }

    void endServer() {
        if (serverPid() < 0)
            return;
        runHelper({m_options.wineserver, "-k"});
        for (int i = 0; i < 100 && serverPid() >= 0; ++i)
            std::this_thread::sleep_for(100ms);
    }

    // Starts a program and waits for its main window, which no earlier window is.
    std::pair<Child, XDisplay::Window> start(const std::vector<std::string> &argv,
                                             const SpawnOptions &options) {
        std::set<xcb_window_t> before;
        for (const auto &window : m_x.titled())
            before.insert(window.id);
        Child child = spawn(argv, options);
        const long long deadline = monotonicNs() + 120'000'000'000LL;
        while (monotonicNs() < deadline) {
            for (const auto &window : m_x.titled()) {
                if (!before.count(window.id) && window.width == clientWidth &&
                    window.height >= clientHeight)
                    return {child, window};
            }
            int status = 0;
            if (::waitpid(child.pid, &status, WNOHANG) == child.pid)
                fail("the program ended before its window showed: " + argv.back());
            std::this_thread::sleep_for(100ms);
        }
        child.stop();
        fail("no window titled " + title + " of " + std::to_string(clientWidth) + " x " +
             std::to_string(clientHeight) + " pixels from " + argv.back());
    }

    // The floor, untraced: makes the prefix if it is new and starts the prefix's own processes.
    Child floorWindow() { return start(command(false), SpawnOptions(wineEnvironment())).first; }

    void click(Point at) {
        bench::run({"xdotool", "mousemove", "--sync", std::to_string(at.x), std::to_string(at.y),
                    "click", "1"});
    }

    Rgb waitForPixel(Point at, std::function<bool(const Rgb &)> done, std::chrono::seconds limit) {
        const long long deadline = monotonicNs() + limit.count() * 1'000'000'000LL;
        for (;;) {
            const Rgb seen = m_x.pixel(at);
            if (done(seen) || monotonicNs() > deadline)
                return seen;
            std::this_thread::sleep_for(2ms);
        }
    }

    Race race(bool game, const Tracing *tracing) {
        const std::uintmax_t serverStart = tracing ? sizeOf(tracing->serverLog) : 0;
        std::vector<std::string> env =
            m_options.wine() ? wineEnvironment() : std::vector<std::string>{};
        if (tracing) {
            env.push_back("DISPLAY=" + tracing->xDisplay);
            if (!m_options.wine()) {
                env.push_back("LD_PRELOAD=" + m_options.probe);
                env.push_back("POTETOKO_PROBE=ticks");
            }
        }
        auto [child, main] = start(command(game), SpawnOptions(env, tracing != nullptr));
        const StopAtExit stopping{child};
        const Point origin{main.x, main.y + main.height - clientHeight};
        const Point gate{origin.x + gatePoint.x, origin.y + gatePoint.y};
        if (waitForPixel(
                gate, [](const Rgb &seen) { return seen == black; }, 10s) != black)
            fail("no gate line at " + std::to_string(gate.x) + "," + std::to_string(gate.y) +
                 " in the window of " + program(game));
        // The prefix's processes, which the program started if they were not running.
        std::this_thread::sleep_for(1s);
        const pid_t server = m_options.wine() ? serverPid() : -1;
        std::vector<pid_t> others;
        if (m_options.wine()) {
            others = prefixProcesses();
            std::erase_if(others, [&](pid_t pid) { return pid == child.pid || pid == server; });
        }

        click({origin.x + command1.x, origin.y + command1.y});
        click({origin.x + command7.x, origin.y + command7.y});
        // The pointer leaves the window, as a player's does: a pointer resting on a button
        // makes Wine poll the X server for it.
        bench::run({"xdotool", "mousemove", std::to_string(m_x.width() - 1),
                    std::to_string(m_x.height() - 1)});
        if (waitForPixel(
                gate, [](const Rgb &seen) { return seen == turfGreen; }, 10s) != turfGreen)
            fail("the gate of " + program(game) + " did not open");

        const long long gateNs = monotonicNs();
        const auto usages = [&] {
            std::vector<std::optional<ThreadUsage>> all{usageOf(child.pid), usageOf(m_xserver),
                                                        usageOf(server)};
            for (pid_t pid : others)
                all.push_back(usageOf(pid));
            return all;
        };
        const auto before = usages();
        const std::uintmax_t serverGate = tracing ? sizeOf(tracing->serverLog) : 0;
        std::set<long> threads;
        if (before[0]) {
            for (const auto &[thread, used] : *before[0])
                threads.insert(thread);
        }
        if (tracing && !m_options.wine())
            child.send("mark");

        std::set<xcb_window_t> known{main.id};
        for (const auto &window : m_x.titled())
            known.insert(window.id);
        const long long deadline = gateNs + 180'000'000'000LL;
        bool home = false;
        m_x.drain();
        while (!home) {
            if (monotonicNs() > deadline)
                fail("no all-home box from " + program(game));
            m_x.waitForChange(1s);
            for (const auto &window : m_x.titled())
                home = home || !known.count(window.id);
        }
        const long long homeNs = monotonicNs();
        const auto after = usages();
        const std::uintmax_t serverHome = tracing ? sizeOf(tracing->serverLog) : 0;

        Race result;
        result.lengthS = double(homeNs - gateNs) / 1e9;
        const auto load = [&](std::size_t i) {
            return before[i] && after[i] ? loadOver(*before[i], *after[i], result.lengthS) : Load{};
        };
        result.program = load(0);
        result.xserver = load(1);
        result.wineserver = load(2);
        for (std::size_t i = 3; i < before.size(); ++i) {
            result.others.cpu += load(i).cpu;
            result.others.wakeups += load(i).wakeups;
        }
        if (tracing && !m_options.wine()) {
            child.send("report");
            result.ticks = std::stod(words(child.expect("ticks", 10s)).at(1));
        }
        const pid_t pid = child.pid;
        child.stop();
        if (tracing) {
            result.xRequests = xRequests(tracing->xLog, gateNs, homeNs);
            if (m_options.wine()) {
                const auto [requests, ticks] = serverRequests(tracing->serverLog, serverStart,
                                                              serverGate, serverHome, pid, threads);
                result.serverRequests = requests;
                result.ticks = ticks;
            }
        }
        // Let the window go and, under Wine, the server tidy up after the process.
        std::this_thread::sleep_for(1s);
        return result;
    }

    // Requests the traced programs sent between the two moments: xtrace stamps each line with
    // the monotonic clock, in seconds.
    static double xRequests(const std::string &log, long long fromNs, long long toNs) {
        std::ifstream in(log);
        long long count = 0;
        for (std::string line; std::getline(in, line);) {
            const auto space = line.find(' ');
            if (space == std::string::npos)
                continue;
            const double at = std::atof(line.c_str()) * 1e9;
            if (at < double(fromNs) - 1e6 || at > double(toNs) + 1e6)
                continue;
            // "NNN:<:SSSS:" is a request of connection NNN with its sequence number SSSS.
            const auto request = line.find(":<:", space);
            if (request == std::string::npos || request == space + 1 ||
                line.find_first_not_of("0123456789", space + 1) != request)
                continue;
            const auto sequence = line.find_first_not_of("0123456789abcdef", request + 3);
            if (sequence != std::string::npos && sequence > request + 3 && line[sequence] == ':')
                ++count;
        }
        return double(count);
    }

    // The program's own requests in the wineserver's trace between the gate and the box, and its
    // running ticks: the WM_TIMER messages of its busiest timer. Its threads are told by their
    // Unix ids, which the server prints when each thread starts.
    static std::pair<double, double> serverRequests(const std::string &log, std::uintmax_t from,
                                                    std::uintmax_t gate, std::uintmax_t home,
                                                    pid_t pid, const std::set<long> &threads) {
        std::ifstream in(log);
        in.seekg(std::streamoff(from));
        std::map<std::string, bool> ours;
        std::map<std::string, long long> timers;
        long long requests = 0;
        std::uintmax_t at = from;
        const auto number = [](const std::string &line, const std::string &key) {
            const auto found = line.find(key);
            return found == std::string::npos ? -1L : std::atol(line.c_str() + found + key.size());
        };
        for (std::string line; at < home && std::getline(in, line);) {
            at += line.size() + 1;
            const auto colon = line.find(": ");
            if (colon == std::string::npos || colon > 8)
                continue;
            const std::string thread = line.substr(0, colon);
            const std::string rest = line.substr(colon + 2);
            if (rest.rfind("init_first_thread( ", 0) == 0)
                ours[thread] = number(rest, "unix_pid=") == pid;
            else if (rest.rfind("init_thread( ", 0) == 0)
                ours[thread] = threads.count(number(rest, "unix_tid=")) > 0;
            if (at <= gate || !ours[thread])
                continue;
            const auto name = rest.find_first_not_of("abcdefghijklmnopqrstuvwxyz_0123456789");
            if (name != std::string::npos && name > 0 && rest.compare(name, 2, "( ") == 0)
                ++requests;
            if (rest.rfind("get_message() = 0 {", 0) == 0 &&
                rest.find("msg=00000113") != std::string::npos) {
                const auto win = rest.find("win=");
                const auto wparam = rest.find("wparam=");
                if (win != std::string::npos && wparam != std::string::npos)
                    ++timers[rest.substr(win, 13) + rest.substr(wparam, 15)];
            }
        }
        long long ticks = 0;
        for (const auto &[timer, count] : timers)
            ticks = std::max(ticks, count);
        return {double(requests), double(ticks)};
    }

    static std::string freeDisplay() {
        for (int n = 90; n < 200; ++n) {
            if (!fs::exists("/tmp/.X11-unix/X" + std::to_string(n)) &&
                !fs::exists("/tmp/.X" + std::to_string(n) + "-lock"))
                return ":" + std::to_string(n);
        }
        fail("no free display number for xtrace");
    }

    void tracedPass() {
        const std::string base = "/tmp/potetoko_race_" + std::to_string(::getpid());
        Tracing tracing{freeDisplay(), base + "_x.log", base + "_server.log"};
        Child xtrace = spawn({"xtrace", "-n", "-k", "-d", m_display, "-D", tracing.xDisplay,
                              "--monotonic-timestamps", "-o", tracing.xLog});
        const StopAtExit stoppingXtrace{xtrace};
        const std::string socket = "/tmp/.X11-unix/X" + tracing.xDisplay.substr(1);
        for (int i = 0; i < 100 && !fs::exists(socket); ++i)
            std::this_thread::sleep_for(100ms);
        if (!fs::exists(socket))
            fail("xtrace did not offer " + tracing.xDisplay);
        Child server, keeper;
        const StopAtExit stoppingServer{server}, stoppingKeeper{keeper};
        if (m_options.wine()) {
            endServer();
            server = spawn({m_options.wineserver, "-f", "-d1", "-p"},
                           SpawnOptions(wineEnvironment(), false, tracing.serverLog));
            // The prefix's own processes start now, on the untraced display, and an idle floor
            // window keeps them there: they end with the last program of the prefix.
            keeper = floorWindow();
        }
        for (int round = 0; round < m_options.traceRounds; ++round) {
            std::fprintf(stderr, "traced round %d of %d\n", round + 1, m_options.traceRounds);
            for (int i = 0; i < 2; ++i) {
                const bool game = (round + i) % 2 == 0;
                (game ? m_tracedGame : m_tracedFloor).push_back(race(game, &tracing));
            }
        }
        keeper.stop();
        if (m_options.wine())
            endServer();
        server.stop();
        xtrace.stop();
        fs::remove(tracing.xLog);
        fs::remove(tracing.serverLog);
    }

    static std::vector<double> of(const std::vector<Race> &races,
                                  const std::function<double(const Race &)> &figure) {
        std::vector<double> values;
        for (const Race &race : races)
            values.push_back(figure(race));
        return values;
    }

    static void row(const std::string &figure, const std::string &game,
                    const std::string &floor = {}, const std::string &ratio = {}) {
        std::printf("| %-46s | %-24s | %-24s | %-6s |\n", figure.c_str(), game.c_str(),
                    floor.c_str(), ratio.c_str());
    }

    static std::string ratio(double game, double floor) {
        return floor > 0 ? format("%.2fx", game / floor) : "";
    }

    // A mean with its range over the rounds.
    static std::string spread(const std::vector<double> &values, const char *pattern,
                              const char *unit) {
        const auto [low, high] = std::minmax_element(values.begin(), values.end());
        return format(pattern, mean(values)) + unit + " (" + format(pattern, *low) + "-" +
               format(pattern, *high) + ")";
    }

    void compare(const std::string &figure, const std::vector<Race> &game,
                 const std::vector<Race> &floor, const std::function<double(const Race &)> &value,
                 const char *pattern, const char *unit, bool withRatio = true) {
        const auto g = of(game, value), f = of(floor, value);
        row(figure, spread(g, pattern, unit), spread(f, pattern, unit),
            withRatio ? ratio(mean(g), mean(f)) : "");
    }

    void print() {
        const bool wine = m_options.wine();
        const auto percent = [](auto member) {
            return [member](const Race &race) {
                return (race.*member).cpu * 100;
            };
        };
        const auto wakeups = [](auto member) {
            return [member](const Race &race) {
                return (race.*member).wakeups;
            };
        };
        const auto total = [wine](const Race &race) {
            return (race.program.cpu + race.xserver.cpu + (wine ? race.wineserver.cpu : 0)) * 100;
        };
        const std::string rounds = std::to_string(m_options.rounds);

        std::printf("\nA race, gate to all-home box: game and floor in turn, %s rounds each; mean "
                    "(lowest-highest)\n\n",
                    rounds.c_str());
        row(wine ? "under Wine" : "Qt", "game", "floor", "ratio");
        std::printf("|%s|%s|%s|%s|\n", std::string(48, '-').c_str(), std::string(26, '-').c_str(),
                    std::string(26, '-').c_str(), std::string(8, '-').c_str());
        compare(wine ? "CPU, total: exe + X server + wineserver" : "CPU, total: process + X server",
                m_game, m_floor, total, "%.2f", " %");
        compare(wine ? "  exe" : "  process", m_game, m_floor, percent(&Race::program), "%.2f",
                " %");
        compare("  X server", m_game, m_floor, percent(&Race::xserver), "%.2f", " %");
        if (wine) {
            compare("  wineserver", m_game, m_floor, percent(&Race::wineserver), "%.2f", " %");
            compare("  the prefix's other processes (not in total)", m_game, m_floor,
                    percent(&Race::others), "%.2f", " %", false);
        }
        compare(wine ? "wake-ups per second, exe" : "wake-ups per second, process", m_game, m_floor,
                wakeups(&Race::program), "%.0f", "");
        compare("  X server", m_game, m_floor, wakeups(&Race::xserver), "%.0f", "");
        if (wine)
            compare("  wineserver", m_game, m_floor, wakeups(&Race::wineserver), "%.0f", "");
        compare(
            "race length", m_game, m_floor, [](const Race &race) { return race.lengthS; }, "%.2f",
            " s");
        if (m_tracedGame.empty() || m_tracedFloor.empty())
            return;

        std::printf("\nTraced, %d rounds each (counts, not times: tracing slows both)\n\n",
                    m_options.traceRounds);
        row("", "game", "floor", "ratio");
        std::printf("|%s|%s|%s|%s|\n", std::string(48, '-').c_str(), std::string(26, '-').c_str(),
                    std::string(26, '-').c_str(), std::string(8, '-').c_str());
        compare(
            wine ? "running ticks per race (WM_TIMER)" : "running ticks per race", m_tracedGame,
            m_tracedFloor, [](const Race &race) { return race.ticks; }, "%.0f", "");
        const auto perTick = [](double Race::*member) {
            return [member](const Race &race) {
                return race.ticks > 0 ? race.*member / race.ticks : 0.0;
            };
        };
        compare("X requests per tick (xtrace)", m_tracedGame, m_tracedFloor,
                perTick(&Race::xRequests), "%.1f", "");
        if (wine)
            compare("wineserver requests per tick (+server)", m_tracedGame, m_tracedFloor,
                    perTick(&Race::serverRequests), "%.1f", "");
    }

    const Options &m_options;
    XDisplay &m_x;
    std::string m_display;
    pid_t m_xserver = -1;
    std::string m_prefix;
    std::vector<Race> m_game, m_floor, m_tracedGame, m_tracedFloor;
};

Options parse(int argc, char *argv[]) {
    Options options;
    parseArguments(argc, argv,
                   {text("--game", options.game), text("--floor", options.floor),
                    text("--probe", options.probe), text("--wine-run", options.wineRun),
                    text("--prefix", options.prefix), text("--wineserver", options.wineserver),
                    number("--rounds", options.rounds, 1),
                    number("--trace-rounds", options.traceRounds, 0),
                    number("--xserver-pid", options.xserver, -1)});
    if (options.game.empty() || options.floor.empty())
        fail("--game and --floor are required");
    if (options.wine() == options.prefix.empty())
        fail("--wine-run and --prefix go together");
    if (!options.wine() && options.probe.empty())
        fail("the Qt programs need --probe");
    // Paths that hold in whatever directory a child runs.
    if (!options.probe.empty())
        options.probe = fs::absolute(options.probe);
    if (options.wine())
        options.wineRun = fs::absolute(options.wineRun);
    return options;
}

} // namespace

int main(int argc, char *argv[]) try {
    const Options options = parse(argc, argv);
    const char *display = std::getenv("DISPLAY");
    if (!display)
        fail("no DISPLAY");
    XDisplay x(display);
    Bench(options, x, display).run();
    std::filesystem::remove(childLog());
    return 0;
} catch (const std::exception &error) {
    std::fprintf(stderr, "potetoko_race: %s (what the programs printed: %s)\n", error.what(),
                 childLog().c_str());
    return 1;
}
