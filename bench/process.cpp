#include "process.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char **environ;

namespace bench {

using namespace std::chrono_literals;

void fail(const std::string &what) {
    throw std::runtime_error(what);
}

long long monotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1'000'000'000LL + ts.tv_nsec;
}

std::optional<std::string> Child::readLine(std::chrono::milliseconds timeout) {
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

std::string Child::expect(const std::string &word, std::chrono::milliseconds timeout) {
    for (;;) {
        const auto line = readLine(timeout);
        if (!line)
            fail("no \"" + word + "\" from process " + std::to_string(pid));
        if (line->rfind(word + ' ', 0) == 0 || *line == word)
            return *line;
    }
}

void Child::send(const std::string &command) {
    const std::string text = command + '\n';
    if (::write(in, text.data(), text.size()) != ssize_t(text.size()))
        fail("cannot write to process " + std::to_string(pid));
}

namespace {

void closeEnds(Child &child) {
    if (child.out >= 0)
        ::close(child.out);
    if (child.in >= 0)
        ::close(child.in);
    child.out = child.in = -1;
}

} // namespace

void Child::wait() {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    closeEnds(*this);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        fail("process " + std::to_string(pid) + " ended with status " + std::to_string(status));
}

void Child::stop() {
    if (pid <= 0)
        return;
    closeEnds(*this);
    ::kill(pid, SIGTERM);
    const long long deadline = monotonicNs() + 5'000'000'000LL;
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (monotonicNs() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(20ms);
    }
    pid = -1;
}

std::string childLog() {
    return "/tmp/potetoko_bench_" + std::to_string(::getpid()) + ".log";
}

Child spawn(const std::vector<std::string> &argv, const SpawnOptions &options) {
    std::vector<std::string> env(options.env);
    // A variable given here replaces the driver's own.
    auto overridden = [&](std::string_view entry) {
        const std::string_view name = entry.substr(0, entry.find('=') + 1);
        return std::any_of(options.env.begin(), options.env.end(), [&](const std::string &own) {
            return std::string_view(own).substr(0, own.find('=') + 1) == name;
        });
    };
    for (char **e = environ; *e; ++e) {
        if (!overridden(*e))
            env.emplace_back(*e);
    }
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
    if (::pipe(outPipe) != 0 || (options.withInput && ::pipe(inPipe) != 0))
        fail("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, outPipe[0]);
    posix_spawn_file_actions_addclose(&actions, outPipe[1]);
    const std::string log = options.stderrPath.empty() ? childLog() : options.stderrPath;
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log.c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (options.withInput) {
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
    if (options.withInput)
        ::close(inPipe[0]);
    if (error != 0)
        fail("cannot start " + argv[0] + ": " + std::strerror(error));
    child.out = outPipe[0];
    child.in = options.withInput ? inPipe[1] : -1;
    return child;
}

void run(const std::vector<std::string> &argv) {
    Child child = spawn(argv);
    while (child.readLine(60s)) {
    }
    child.wait();
}

Option text(std::string name, std::string &into) {
    return {std::move(name), [&into](const std::string &value) { into = value; }, false};
}

Option number(std::string name, int &into, int least) {
    return {std::move(name),
            [&into, least](const std::string &value) { into = std::max(least, std::stoi(value)); },
            false};
}

Option flag(std::string name, bool &into, bool value) {
    return {std::move(name), [&into, value](const std::string &) { into = value; }, true};
}

void parseArguments(int argc, char *argv[], const std::vector<Option> &options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const auto option = std::find_if(options.begin(), options.end(),
                                         [&](const Option &o) { return o.name == arg; });
        if (option == options.end())
            fail("unknown argument " + arg);
        if (option->flag) {
            option->take({});
            continue;
        }
        if (i + 1 >= argc)
            fail(arg + " needs a value");
        option->take(argv[++i]);
    }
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

std::string format(const char *pattern, double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, pattern, value);
    return buffer;
}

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

ThreadUsage usage(pid_t pid) {
    ThreadUsage threads;
    std::error_code error;
    const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
    for (const auto &task : std::filesystem::directory_iterator(tasks, error)) {
        Usage used;
        std::ifstream stat(task.path() / "schedstat");
        if (!(stat >> used.cpuNs))
            continue;
        std::ifstream status(task.path() / "status");
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0 ||
                line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
                used.switches += std::stoll(line.substr(line.find(':') + 1));
        }
        threads[std::stol(task.path().filename())] = used;
    }
    return threads;
}

Usage grown(const ThreadUsage &before, const ThreadUsage &after) {
    Usage total;
    for (const auto &[thread, now] : after) {
        const auto then = before.find(thread);
        const Usage start = then == before.end() ? Usage{} : then->second;
        total.cpuNs += now.cpuNs - start.cpuNs;
        total.switches += now.switches - start.switches;
    }
    return total;
}

} // namespace bench
