// Measures the game against the empty baseline window under the running X server and prints
// one table. Every figure comes from clocks, the kernel's accounting, /usr/bin/time or
// callgrind; nothing is derived from a timer's nominal interval.
//
// potetoko_bench --game EXE --baseline EXE --probe LIB --ticks EXE
//                [--rounds N] [--races N] [--idle-seconds N] [--xserver-pid PID] [--no-callgrind]

#include "process.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;
using namespace bench;

struct Options {
    std::string game, baseline, probe, ticks;
    int rounds = 21;
    int races = 5;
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
    Child child = spawn({program}, SpawnOptions({preload(options), firstPaintEnv}));
    const auto paint = words(child.expect("paint", 30s));
    child.wait();
    return double(std::stoll(paint.at(1)) - start) / 1e6;
}

// The peak resident set size in MiB from a report of /usr/bin/time -v, which it then removes.
double peakRssFrom(const std::string &report) {
    std::ifstream in(report);
    const std::string key = "Maximum resident set size (kbytes):";
    for (std::string line; std::getline(in, line);) {
        if (const auto at = line.find(key); at != std::string::npos) {
            std::filesystem::remove(report);
            return std::stod(line.substr(at + key.size())) / 1024.0;
        }
    }
    fail("no peak RSS in " + report);
}

std::string timeReport(const std::string &what) {
    return "/tmp/potetoko_bench_" + what + '_' + std::to_string(::getpid());
}

// Peak resident set size in MiB of a run up to the first frame.
double peakRss(const Options &options, const std::string &program) {
    const std::string report = timeReport("time");
    Child child = spawn(
        {"/usr/bin/time", "-v", "-o", report, "env", preload(options), firstPaintEnv, program});
    child.expect("paint", 30s);
    child.wait();
    return peakRssFrom(report);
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

// A stretch of time in which the game waits for the player.
struct Idle {
    double cpuMs;
    long long runs;
    long long gameTimers;
    long long allTimers;
};

Idle idleFor(Child &child, pid_t game, int seconds) {
    child.send("mark");
    std::this_thread::sleep_for(200ms);
    const SchedStat before = schedStat(game);
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const SchedStat after = schedStat(game);
    child.send("report");
    const auto timers = words(child.expect("timers", 5s));
    return {double(after.cpuNs - before.cpuNs) / 1e6, after.runs - before.runs,
            std::stoll(timers.at(1)), std::stoll(timers.at(2))};
}

struct Watch {
    Idle betting;
    Idle settled;
    std::vector<Race> races;
    double peakRssMiB;
};

Watch watchGame(const Options &options) {
    Watch result{};
    const std::string report = timeReport("watch");
    Child child = spawn(
        {"/usr/bin/time", "-v", "-o", report, "env", preload(options), watchEnv, options.game},
        SpawnOptions({}, true));
    const auto paint = words(child.expect("paint", 30s));
    const pid_t game = std::stoi(paint.at(2));
    const Point origin{std::stoi(paint.at(3)), std::stoi(paint.at(4))};

    // Betting phase: the window is up and waits for the player.
    std::this_thread::sleep_for(1s);
    result.betting = idleFor(child, game, options.idleSeconds);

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
        std::this_thread::sleep_for(1s);
    }
    // Settled: the result is shown and the game waits for "next race".
    result.settled = idleFor(child, game, options.idleSeconds);

    child.send("quit");
    child.wait();
    result.peakRssMiB = peakRssFrom(report);
    return result;
}

struct Ticks {
    double cpuUsPerTick;
    double pacedCpuUsPerTick;
    double paintsPerTick;
    long ticks;
    std::optional<double> instructionsPerTick;
};

Ticks runningTicks(const Options &options) {
    Ticks result{};
    Child child = spawn({options.ticks, "--races", "40"});
    const auto line = words(child.expect("ticks", 300s));
    child.wait();
    result.ticks = std::stol(line.at(1));
    result.cpuUsPerTick = std::stod(line.at(3)) / 1e3 / double(result.ticks);
    result.paintsPerTick = std::stod(line.at(5)) / double(result.ticks);

    // One race with the ticks 10 ms apart, as in the real window.
    Child paced = spawn({options.ticks, "--races", "1", "--pause-us", "10000"});
    const auto pacedLine = words(paced.expect("ticks", 300s));
    paced.wait();
    result.pacedCpuUsPerTick = std::stod(pacedLine.at(3)) / 1e3 / std::stod(pacedLine.at(1));

    if (options.callgrind) {
        const std::string out = "/tmp/potetoko_bench_callgrind_" + std::to_string(::getpid());
        Child grind = spawn({"valgrind", "-q", "--tool=callgrind", "--toggle-collect=*runningTick*",
                             "--callgrind-out-file=" + out, options.ticks, "--races", "4"});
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

void row(const std::string &figure, const std::string &game, const std::string &baseline = {},
         const std::string &ratio = {}, const std::string &goal = {},
         const std::string &verdict = {}) {
    std::printf("| %-44s | %-20s | %-10s | %-6s | %-14s | %-4s |\n", figure.c_str(), game.c_str(),
                baseline.c_str(), ratio.c_str(), goal.c_str(), verdict.c_str());
}

std::string range(const std::vector<double> &values, const char *pattern) {
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    return format(pattern, *low) + " - " + format(pattern, *high);
}

const char *verdict(bool met) {
    return met ? "met" : "MISS";
}

Options parse(int argc, char *argv[]) {
    Options options;
    parseArguments(argc, argv,
                   {text("--game", options.game), text("--baseline", options.baseline),
                    text("--probe", options.probe), text("--ticks", options.ticks),
                    number("--rounds", options.rounds, 1), number("--races", options.races, 1),
                    number("--idle-seconds", options.idleSeconds, 1),
                    number("--xserver-pid", options.xserver, -1),
                    flag("--no-callgrind", options.callgrind, false)});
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
    double totalLength = 0, totalTicks = 0;
    for (const Race &race : watch.races) {
        lengths.push_back(race.lengthS);
        tickCounts.push_back(race.ticks);
        cpuShares.push_back(race.cpuShare * 100);
        xShares.push_back(race.xserverShare);
        gallop.insert(gallop.end(), race.gallopPeriodsMs.begin(), race.gallopPeriodsMs.end());
        totalLength += race.lengthS;
        totalTicks += race.ticks;
    }

    if (gallop.empty())
        fail("no gallop ticks in the races");
    const double startGame = median(gameStart), startBase = median(baseStart);
    const double startRatio = startGame / startBase;
    const double rssGame = median(gameRss), rssBase = median(baseRss);
    const double rssRatio = rssGame / rssBase;
    const double raceLength = mean(lengths);
    const double cpuShare = mean(cpuShares) / 100;
    const double gallopMean = mean(gallop);
    const auto [gallopMin, gallopMax] = std::minmax_element(gallop.begin(), gallop.end());
    const std::string rounds = std::to_string(options.rounds);
    const std::string races = std::to_string(watch.races.size());
    const std::string idle = std::to_string(options.idleSeconds) + " s";

    std::printf("\n");
    row("figure", "game", "baseline", "ratio", "goal", "");
    std::printf("|%s|%s|%s|%s|%s|%s|\n", std::string(46, '-').c_str(), std::string(22, '-').c_str(),
                std::string(12, '-').c_str(), std::string(8, '-').c_str(),
                std::string(16, '-').c_str(), std::string(6, '-').c_str());
    row("start-up to first paint, median of " + rounds, format("%.1f ms", startGame),
        format("%.1f ms", startBase), format("%.2fx", startRatio), "<= 1.25x",
        verdict(startRatio <= 1.25));
    row("  fastest - slowest", range(gameStart, "%.1f"), range(baseStart, "%.0f"));
    row("peak RSS to first paint, median of 5", format("%.1f MiB", rssGame),
        format("%.1f MiB", rssBase), format("%.2fx", rssRatio), "<= 1.15x",
        verdict(rssRatio <= 1.15));
    row("  after the idle stretches and " + races + " races", format("%.1f MiB", watch.peakRssMiB));
    for (const auto &[phase, stretch] :
         {std::pair{"betting", watch.betting}, std::pair{"settled", watch.settled}}) {
        row(std::string("idle, ") + phase + ", " + idle + ": CPU",
            format("%.2f ms", stretch.cpuMs));
        row("  wake-ups of all its threads", std::to_string(stretch.runs));
        row("  timer events, ours / all",
            std::to_string(stretch.gameTimers) + " / " + std::to_string(stretch.allTimers), "", "",
            "0 of ours", verdict(stretch.gameTimers == 0));
    }
    row("CPU per running tick, offscreen", format("%.1f us", ticks.cpuUsPerTick));
    row("  the same, one tick every 10 ms", format("%.1f us", ticks.pacedCpuUsPerTick));
    row("  ticks timed / widgets painted per tick",
        std::to_string(ticks.ticks) + format(" / %.2f", ticks.paintsPerTick));
    if (ticks.instructionsPerTick)
        row("  instructions per tick (callgrind)", format("%.0f", *ticks.instructionsPerTick));
    row("CPU share in a race at the 10 ms tick, mean", format("%.2f %%", cpuShare * 100), "", "",
        "<= 5 %", verdict(cpuShare <= 0.05));
    row("  per race", range(cpuShares, "%.2f") + " %");
    row("  CPU per tick in the race, all included",
        format("%.0f us", cpuShare * totalLength * 1e6 / totalTicks));
    if (options.xserver > 0)
        row("  the X server meanwhile", format("%.2f %%", mean(xShares) * 100));
    row("race length, gate to last tick, mean of " + races, format("%.3f s", raceLength), "", "",
        "7.9 s +- 10 %", verdict(std::abs(raceLength - 7.9) <= 0.79));
    row("  per race", range(lengths, "%.3f"));
    row("  running ticks per race, mean", format("%.1f", mean(tickCounts)));
    row("  tick period: length / ticks", format("%.3f ms", totalLength * 1e3 / totalTicks));
    row("gallop period, mean of " + std::to_string(gallop.size()), format("%.2f ms", gallopMean),
        "", "", "200 +- 10 ms",
        verdict(std::abs(gallopMean - 200) <= 10 && *gallopMin >= 190 && *gallopMax <= 210));
    row("  shortest - longest", format("%.2f", *gallopMin) + format(" - %.2f ms", *gallopMax));
    std::filesystem::remove(childLog());
    return 0;
} catch (const std::exception &error) {
    std::fprintf(stderr, "potetoko_bench: %s (what the programs printed: %s)\n", error.what(),
                 childLog().c_str());
    return 1;
}
