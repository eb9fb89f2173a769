#pragma once

// Starting the measured programs and reading the kernel's accounting of them, shared by the
// bench's drivers.

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace bench {

[[noreturn]] void fail(const std::string &what);

long long monotonicNs();

struct Child {
    pid_t pid = -1;
    int out = -1; // the child's stdout
    int in = -1;  // the child's stdin
    std::string pending;

    // The next line the child prints, or nothing once the timeout has passed.
    std::optional<std::string> readLine(std::chrono::milliseconds timeout);
    std::string expect(const std::string &word, std::chrono::milliseconds timeout);
    void send(const std::string &command);
    // A figure from a program that did not end well is no figure.
    void wait();
    // Ends a program the measuring is done with, whatever it is doing; once is enough.
    void stop();
};

// Stops a child when the scope ends, also when a step fails.
struct StopAtExit {
    Child &child;
    ~StopAtExit() { child.stop(); }
};

// What the measured programs print on stderr, kept out of the tables; shown if a step fails.
std::string childLog();

struct SpawnOptions {
    explicit SpawnOptions(std::vector<std::string> env = {}, bool withInput = false,
                          std::string stderrPath = {})
        : env(std::move(env))
        , withInput(withInput)
        , stderrPath(std::move(stderrPath)) {}

    std::vector<std::string> env; // replaces the driver's own variables of these names
    bool withInput;
    std::string stderrPath; // childLog() when empty
};

Child spawn(const std::vector<std::string> &argv, const SpawnOptions &options = SpawnOptions());
// Runs a helper to its end, ignoring what it prints.
void run(const std::vector<std::string> &argv);

// A command-line option: its name and what to do with its value, or a flag without one.
struct Option {
    std::string name;
    std::function<void(const std::string &)> take;
    bool flag;
};
Option text(std::string name, std::string &into);
// A number, raised to the least it may be.
Option number(std::string name, int &into, int least);
Option flag(std::string name, bool &into, bool value);
// Hands each argument to its option; an unknown one, or one without its value, fails.
void parseArguments(int argc, char *argv[], const std::vector<Option> &options);

std::vector<std::string> words(const std::string &line);
double median(std::vector<double> values);
double mean(const std::vector<double> &values);
std::string format(const char *pattern, double value);

// CPU time and times run on a CPU (each one a wake-up) of all threads of a process, from the
// scheduler's own accounting.
struct SchedStat {
    long long cpuNs = 0;
    long long runs = 0;
};
SchedStat schedStat(pid_t pid);

// CPU time and context switches, voluntary and not, of each thread of a process.
struct Usage {
    long long cpuNs = 0;
    long long switches = 0;
};
using ThreadUsage = std::map<long, Usage>;
ThreadUsage usage(pid_t pid);
// What the threads used from one reading to the next: a thread that ended in between is lost,
// one that started counts whole.
Usage grown(const ThreadUsage &before, const ThreadUsage &after);

} // namespace bench
