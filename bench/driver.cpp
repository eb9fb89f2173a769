// Measures the game against the empty baseline window under the running X server and prints
// one table. Every figure comes from clocks, the kernel's accounting, /usr/bin/time or
// callgrind; nothing is derived from a timer's nominal interval.
//
// potetoko_bench --game EXE --baseline EXE --probe LIB --ticks EXE
//                [--rounds N] [--races N] [--idle-seconds N] [--xserver-pid PID] [--no-callgrind]

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

using namespace std::chrono_literals;

[[noreturn]] void fail(const std::string &what) {
    throw std::runtime_error(what);
}

long long monotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1'000'000'000LL + ts.tv_nsec;
}

struct Child {
    pid_t pid = -1;
    int out = -1; // the child's stdout
    int in = -1;  // the child's stdin
    std::string pending;

    // The next line the child prints, or nothing once the timeout has passed.
    std::optional<std::string> readLine(std::chrono::milliseconds timeout) {
        const long long deadline = monotonicNs() + timeout.count() * 1'000'000LL;
        for (;;) {
            if (const auto end = pending.find('\n'); end != std::string::npos) {
                std::string line = pending.substr(0, end);
                pending.erase(0, end + 1);
                return line;
            }
            const long long left = deadline - monotonicNs();
            if (left <= 0)
                return std::nullopt;
            pollfd fd{out, POLLIN, 0};
            if (::poll(&fd, 1, int(left / 1'000'000) + 1) <= 0)
                continue;
            char buffer[4096];
            const ssize_t n = ::read(out, buffer, sizeof buffer);
            if (n <= 0)
                return std::nullopt;
            pending.append(buffer, std::size_t(n));
        }
    }

    std::string expect(const std::string &word, std::chrono::milliseconds timeout) {
        for (;;) {
            const auto line = readLine(timeout);
            if (!line)
                fail("no \"" + word + "\" from process " + std::to_string(pid));
            if (line->rfind(word + ' ', 0) == 0 || *line == word)
                return *line;
        }
    }

    void send(const std::string &command) {
        const std::string text = command + '\n';
        if (::write(in, text.data(), text.size()) != ssize_t(text.size()))
            fail("cannot write to process " + std::to_string(pid));
    }

    // Exit status and the kernel's resource usage of the child.
    rusage wait() {
        rusage usage{};
        int status = 0;
        while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
        }
        if (out >= 0)
            ::close(out);
        if (in >= 0)
            ::close(in);
        out = in = -1;
        return usage;
    }
};

Child spawn(const std::vector<std::string> &argv, const std::vector<std::string> &extraEnv,
            bool withInput = false) {
    std::vector<std::string> env(extraEnv);
    for (char **e = environ; *e; ++e)
        env.emplace_back(*e);
    std::vector<char *> envp;
    for (auto &entry : env)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::vector<std::string> args(argv);
    std::vector<char *> argp;
    for (auto &arg : args)
        argp.push_back(arg.data());
    argp.push_back(nullptr);

    int outPipe[2];
    int inPipe[2] = {-1, -1};
    if (::pipe(outPipe) != 0 || (withInput && ::pipe(inPipe) != 0))
        fail("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, outPipe[0]);
    posix_spawn_file_actions_addclose(&actions, outPipe[1]);
    if (withInput) {
        posix_spawn_file_actions_adddup2(&actions, inPipe[0], STDIN_FILENO);
        posix_spawn_file_actions_addclose(&actions, inPipe[0]);
        posix_spawn_file_actions_addclose(&actions, inPipe[1]);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    }
    Child child;
    const int error =
        posix_spawnp(&child.pid, argp[0], &actions, nullptr, argp.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(outPipe[1]);
    if (withInput)
        ::close(inPipe[0]);
    if (error != 0)
        fail("cannot start " + argv[0] + ": " + std::strerror(error));
    child.out = outPipe[0];
    child.in = withInput ? inPipe[1] : -1;
    return child;
}

void run(const std::vector<std::string> &argv) {
    Child child = spawn(argv, {});
    while (child.readLine(60s)) {
    }
    child.wait();
}

std::vector<std::string> words(const std::string &line) {
    std::istringstream in(line);
    std::vector<std::string> result;
    for (std::string word; in >> word;)
        result.push_back(word);
    return result;
}

double median(std::vector<double> values) {
    if (values.empty())
        return NAN;
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

double mean(const std::vector<double> &values) {
    double sum = 0;
    for (double v : values)
        sum += v;
    return values.empty() ? NAN : sum / double(values.size());
}

// CPU time and times run on a CPU (each one a wake-up) of all threads of a process, from the
// scheduler's own accounting.
struct SchedStat {
    long long cpuNs = 0;
    long long runs = 0;
};

SchedStat schedStat(pid_t pid) {
    SchedStat total;
    const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
    for (const auto &task : std::filesystem::directory_iterator(tasks)) {
        std::ifstream in(task.path() / "schedstat");
        long long cpu = 0, waiting = 0, runs = 0;
        if (in >> cpu >> waiting >> runs) {
            total.cpuNs += cpu;
            total.runs += runs;
        }
    }
    return total;
}

struct Options {
    std::string game, baseline, probe, ticks;
    int rounds = 15;
    int races = 3;
    int idleSeconds = 10;
    pid_t xserver = -1;
    bool callgrind = true;
};

const std::string firstPaintEnv = "POTETOKO_PROBE=first-paint";
const std::string watchEnv = "POTETOKO_PROBE=watch";

std::string preload(const Options &options) {
    return "LD_PRELOAD=" + options.probe;
}

// Process start to the first frame on the server, in milliseconds.
double startUp(const Options &options, const std::string &program) {
    const long long start = monotonicNs();
    Child child = spawn({program}, {preload(options), firstPaintEnv});
    const auto paint = words(child.expect("paint", 30s));
    child.wait();
    return double(std::stoll(paint.at(1)) - start) / 1e6;
}

// Peak resident set size in MiB, as /usr/bin/time reports it, of a run up to the first frame.
double peakRss(const Options &options, const std::string &program) {
    const std::string report = "/tmp/potetoko_bench_time_" + std::to_string(::getpid());
    Child child = spawn(
        {"/usr/bin/time", "-v", "-o", report, "env", preload(options), firstPaintEnv, program}, {});
    child.expect("paint", 30s);
    child.wait();
    std::ifstream in(report);
    for (std::string line; std::getline(in, line);) {
        const std::string key = "Maximum resident set size (kbytes):";
        if (const auto at = line.find(key); at != std::string::npos) {
            std::filesystem::remove(report);
            return std::stod(line.substr(at + key.size())) / 1024.0;
        }
    }
    fail("no peak RSS from /usr/bin/time");
}

// Places of the buttons the bench presses, centres in client pixels (twips / 15).
struct Point {
    int x, y;
};
constexpr Point command1{(3120 + 615 / 2) / 15, (120 + 375 / 2) / 15};
constexpr Point command7{(3720 + 2415 / 2) / 15, (1560 + 495 / 2) / 15};
constexpr Point command8{(3720 + 2415 / 2) / 15, (2040 + 495 / 2) / 15};

void clickAt(Point client, Point origin) {
    run({"xdotool", "mousemove", "--sync", std::to_string(origin.x + client.x),
         std::to_string(origin.y + client.y), "click", "1"});
}

struct Race {
    double lengthS;
    double ticks;
    double cpuShare;
    double xserverShare;
    std::vector<double> gallopPeriodsMs;
};

struct Watch {
    double idleCpuMs;
    long long idleRuns;
    long long idleGameTimers;
    long long idleAllTimers;
    std::vector<Race> races;
    double peakRssMiB;
};

Watch watchGame(const Options &options) {
    Watch result{};
    const std::string report = "/tmp/potetoko_bench_watch_" + std::to_string(::getpid());
    Child child = spawn(
        {"/usr/bin/time", "-v", "-o", report, "env", preload(options), watchEnv, options.game}, {},
        true);
    const auto paint = words(child.expect("paint", 30s));
    const pid_t game = std::stoi(paint.at(2));
    const Point origin{std::stoi(paint.at(3)), std::stoi(paint.at(4))};

    // Betting phase: the window is up and waits for the player.
    std::this_thread::sleep_for(1s);
    child.send("mark");
    std::this_thread::sleep_for(200ms);
    const SchedStat before = schedStat(game);
    std::this_thread::sleep_for(std::chrono::seconds(options.idleSeconds));
    const SchedStat after = schedStat(game);
    child.send("report");
    const auto timers = words(child.expect("timers", 5s));
    result.idleCpuMs = double(after.cpuNs - before.cpuNs) / 1e6;
    result.idleRuns = after.runs - before.runs;
    result.idleGameTimers = std::stoll(timers.at(1));
    result.idleAllTimers = std::stoll(timers.at(2));

    for (int race = 0; race < options.races; ++race) {
        if (race > 0)
            clickAt(command8, origin);
        clickAt(command1, origin);
        clickAt(command7, origin);
        child.expect("gate", 10s);
        const SchedStat xBefore = options.xserver > 0 ? schedStat(options.xserver) : SchedStat{};
        const auto line = words(child.expect("race", 60s));
        const SchedStat xAfter = options.xserver > 0 ? schedStat(options.xserver) : SchedStat{};
        Race r{};
        r.lengthS = std::stod(line.at(1)) / 1e9;
        r.ticks = std::stod(line.at(2));
        const double wall = std::stod(line.at(4));
        r.cpuShare = std::stod(line.at(3)) / wall;
        r.xserverShare = double(xAfter.cpuNs - xBefore.cpuNs) / wall;
        std::vector<double> gallop;
        for (std::size_t i = 6; i < line.size(); ++i)
            gallop.push_back(std::stod(line[i]) / 1e6);
        for (std::size_t i = 1; i < gallop.size(); ++i)
            r.gallopPeriodsMs.push_back(gallop[i] - gallop[i - 1]);
        result.races.push_back(r);
        // The settlement's boxes are answered by the probe; let them close.
        std::this_thread::sleep_for(500ms);
    }
    child.send("quit");
    child.wait();
    std::ifstream in(report);
    for (std::string line; std::getline(in, line);) {
        const std::string key = "Maximum resident set size (kbytes):";
        if (const auto at = line.find(key); at != std::string::npos)
            result.peakRssMiB = std::stod(line.substr(at + key.size())) / 1024.0;
    }
    std::filesystem::remove(report);
    return result;
}

struct Ticks {
    double cpuUsPerTick;
    double paintsPerTick;
    long ticks;
    std::optional<double> instructionsPerTick;
};

Ticks runningTicks(const Options &options) {
    Ticks result{};
    Child child = spawn({options.ticks, "--races", "40"}, {});
    const auto line = words(child.expect("ticks", 300s));
    child.wait();
    result.ticks = std::stol(line.at(1));
    result.cpuUsPerTick = std::stod(line.at(3)) / 1e3 / double(result.ticks);
    result.paintsPerTick = std::stod(line.at(5)) / double(result.ticks);

    if (options.callgrind) {
        const std::string out = "/tmp/potetoko_bench_callgrind_" + std::to_string(::getpid());
        Child grind = spawn({"valgrind", "--tool=callgrind", "--toggle-collect=*runningTick*",
                             "--callgrind-out-file=" + out, options.ticks, "--races", "4"},
                            {});
        const auto counted = words(grind.expect("ticks", 600s));
        grind.wait();
        std::ifstream in(out);
        for (std::string l; std::getline(in, l);) {
            if (l.rfind("totals:", 0) == 0)
                result.instructionsPerTick = std::stod(l.substr(7)) / std::stod(counted.at(1));
        }
        std::filesystem::remove(out);
    }
    return result;
}

std::string format(const char *pattern, double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, pattern, value);
    return buffer;
}

void row(const std::string &figure, const std::string &game, const std::string &baseline,
         const std::string &ratio, const std::string &goal, const std::string &verdict) {
    std::printf("| %-40s | %-22s | %-10s | %-6s | %-20s | %-4s |\n", figure.c_str(), game.c_str(),
                baseline.c_str(), ratio.c_str(), goal.c_str(), verdict.c_str());
}

const char *verdict(bool met) {
    return met ? "met" : "MISS";
}

Options parse(int argc, char *argv[]) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc)
                fail(arg + " needs a value");
            return argv[++i];
        };
        if (arg == "--game")
            options.game = value();
        else if (arg == "--baseline")
            options.baseline = value();
        else if (arg == "--probe")
            options.probe = value();
        else if (arg == "--ticks")
            options.ticks = value();
        else if (arg == "--rounds")
            options.rounds = std::max(1, std::stoi(value()));
        else if (arg == "--races")
            options.races = std::max(1, std::stoi(value()));
        else if (arg == "--idle-seconds")
            options.idleSeconds = std::max(1, std::stoi(value()));
        else if (arg == "--xserver-pid")
            options.xserver = std::stoi(value());
        else if (arg == "--no-callgrind")
            options.callgrind = false;
        else
            fail("unknown argument " + arg);
    }
    if (options.game.empty() || options.baseline.empty() || options.probe.empty() ||
        options.ticks.empty())
        fail("--game, --baseline, --probe and --ticks are required");
    options.probe = std::filesystem::absolute(options.probe);
    return options;
}

} // namespace

int main(int argc, char *argv[]) try {
    const Options options = parse(argc, argv);

    std::fprintf(stderr, "start-up: %d rounds, alternating\n", options.rounds);
    // Warm the page cache and the font cache for both before anything counts.
    for (int i = 0; i < 2; ++i) {
        startUp(options, options.game);
        startUp(options, options.baseline);
    }
    std::vector<double> gameStart, baseStart;
    for (int i = 0; i < options.rounds; ++i) {
        // Alternate which one goes first, so neither always follows the other.
        if (i % 2 == 0) {
            gameStart.push_back(startUp(options, options.game));
            baseStart.push_back(startUp(options, options.baseline));
        } else {
            baseStart.push_back(startUp(options, options.baseline));
            gameStart.push_back(startUp(options, options.game));
        }
    }

    std::fprintf(stderr, "peak RSS\n");
    std::vector<double> gameRss, baseRss;
    for (int i = 0; i < 5; ++i) {
        gameRss.push_back(peakRss(options, options.game));
        baseRss.push_back(peakRss(options, options.baseline));
    }

    std::fprintf(stderr, "idle %d s, then %d races\n", options.idleSeconds, options.races);
    const Watch watch = watchGame(options);

    std::fprintf(stderr, "running ticks, offscreen%s\n",
                 options.callgrind ? ", then under callgrind" : "");
    const Ticks ticks = runningTicks(options);

    std::vector<double> lengths, tickCounts, cpuShares, xShares, gallop;
    for (const Race &race : watch.races) {
        lengths.push_back(race.lengthS);
        tickCounts.push_back(race.ticks);
        cpuShares.push_back(race.cpuShare);
        xShares.push_back(race.xserverShare);
        gallop.insert(gallop.end(), race.gallopPeriodsMs.begin(), race.gallopPeriodsMs.end());
    }
    double tickPeriodMs = 0;
    {
        double totalLength = 0, totalTicks = 0;
        for (const Race &race : watch.races) {
            totalLength += race.lengthS;
            totalTicks += race.ticks;
        }
        tickPeriodMs = totalLength * 1e3 / totalTicks;
    }

    const double startGame = median(gameStart), startBase = median(baseStart);
    const double startRatio = startGame / startBase;
    const double rssGame = median(gameRss), rssBase = median(baseRss);
    const double rssRatio = rssGame / rssBase;
    const double raceLength = mean(lengths);
    const double gallopMean = mean(gallop);
    const double gallopMin = gallop.empty() ? NAN : *std::min_element(gallop.begin(), gallop.end());
    const double gallopMax = gallop.empty() ? NAN : *std::max_element(gallop.begin(), gallop.end());
    const double cpuShare = mean(cpuShares);

    std::printf("\n");
    row("figure", "game", "baseline", "ratio", "goal", "");
    std::printf("|%s|%s|%s|%s|%s|%s|\n", std::string(42, '-').c_str(), std::string(24, '-').c_str(),
                std::string(12, '-').c_str(), std::string(8, '-').c_str(),
                std::string(22, '-').c_str(), std::string(6, '-').c_str());
    row("start-up to first paint, median of " + std::to_string(options.rounds),
        format("%.1f ms", startGame), format("%.1f ms", startBase), format("%.2fx", startRatio),
        "<= 1.25x", verdict(startRatio <= 1.25));
    row("  fastest / slowest",
        format("%.1f", *std::min_element(gameStart.begin(), gameStart.end())) +
            format(" / %.1f ms", *std::max_element(gameStart.begin(), gameStart.end())),
        format("%.1f", *std::min_element(baseStart.begin(), baseStart.end())) +
            format("/%.1f", *std::max_element(baseStart.begin(), baseStart.end())),
        "", "", "");
    row("peak RSS to first paint, median of 5", format("%.1f MiB", rssGame),
        format("%.1f MiB", rssBase), format("%.2fx", rssRatio), "<= 1.15x",
        verdict(rssRatio <= 1.15));
    row("peak RSS after idle and " + std::to_string(options.races) + " races",
        format("%.1f MiB", watch.peakRssMiB), "", format("%.2fx", watch.peakRssMiB / rssBase), "",
        "");
    row("idle CPU, betting, " + std::to_string(options.idleSeconds) + " s",
        format("%.2f ms", watch.idleCpuMs), "", "", "", "");
    row("  wake-ups of all its threads", std::to_string(watch.idleRuns), "", "", "", "");
    row("  our timer events / all timer events",
        std::to_string(watch.idleGameTimers) + " / " + std::to_string(watch.idleAllTimers), "", "",
        "0 of ours", verdict(watch.idleGameTimers == 0));
    row("CPU per running tick, offscreen", format("%.1f us", ticks.cpuUsPerTick), "", "", "", "");
    row("  over ticks / widgets repainted a tick",
        std::to_string(ticks.ticks) + format(" / %.2f", ticks.paintsPerTick), "", "", "", "");
    if (ticks.instructionsPerTick)
        row("  instructions per tick (callgrind)", format("%.0f", *ticks.instructionsPerTick), "",
            "", "", "");
    row("CPU share in a race, 10 ms tick, mean", format("%.2f %% of a core", cpuShare * 100), "",
        "", "<= 5 %", verdict(cpuShare <= 0.05));
    if (options.xserver > 0)
        row("  the X server meanwhile", format("%.2f %% of a core", mean(xShares) * 100), "", "",
            "", "");
    row("race length, gate to last tick, mean of " + std::to_string(watch.races.size()),
        format("%.3f s", raceLength), "", "", "7.9 s +- 10 %",
        verdict(std::abs(raceLength - 7.9) <= 0.79));
    row("  running ticks per race, mean", format("%.1f", mean(tickCounts)), "", "", "", "");
    row("  tick period, length / ticks", format("%.3f ms", tickPeriodMs), "", "", "", "");
    row("gallop period, mean", format("%.2f ms", gallopMean), "", "", "200 +- 10 ms",
        verdict(std::abs(gallopMean - 200) <= 10 && gallopMin >= 190 && gallopMax <= 210));
    row("  shortest / longest of " + std::to_string(gallop.size()),
        format("%.2f", gallopMin) + format(" / %.2f ms", gallopMax), "", "", "", "");
    return 0;
} catch (const std::exception &error) {
    std::fprintf(stderr, "potetoko_bench: %s\n", error.what());
    return 1;
}
