// Preloaded into the game or the baseline (LD_PRELOAD) and switched on by POTETOKO_PROBE:
//   first-paint  print the monotonic time once the main window's first frame is on the X server,
//                then quit;
//   watch        print that time and go on: count timer events, time each race from the gate
//                to the last running tick, accept message boxes, and answer commands on stdin
//                ("mark" restarts the counts, "report" prints them, "quit" or the end of stdin
//                ends the program);
//   ticks        look at nothing until "mark" on stdin, then count the events of each timer
//                until "report" prints the busiest one's count: the running ticks of a race,
//                whichever program runs it and however it makes its timers.
// Everything is printed to stdout, one line per fact, so the driver sees it at once.

#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QSocketNotifier>
#include <QTimer>
#include <QTimerEvent>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

qint64 clockNs(clockid_t clock) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return qint64(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

void say(const std::string &line) {
    const std::string text = line + '\n';
    // Unbuffered: the driver reacts to these lines while the program runs.
    [[maybe_unused]] const auto written = ::write(STDOUT_FILENO, text.data(), text.size());
}

// Each of the game's timers is a QTimer of the front end named after it.
enum class GameTimer { None, Gate, Running, Gallop };

GameTimer gameTimer(const QObject *receiver, const QEvent *event) {
    const auto *timer = qobject_cast<const QTimer *>(receiver);
    if (!timer || static_cast<const QTimerEvent *>(event)->timerId() != timer->timerId())
        return GameTimer::None;
    if (!timer->objectName().startsWith(QLatin1String("Timer")))
        return GameTimer::None;
    if (timer->objectName() == QLatin1String("Timer1"))
        return GameTimer::Gate;
    if (timer->objectName() == QLatin1String("Timer3"))
        return GameTimer::Gallop;
    if (timer->objectName() == QLatin1String("Timer2"))
        return GameTimer::Running;
    return GameTimer::None;
}

// Reads the driver's commands from stdin, one a line.
class Commands : public QObject {
public:
    explicit Commands(QObject *parent, std::function<void(const std::string &)> handle)
        : QObject(parent)
        , m_handle(std::move(handle)) {
        auto *notifier = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
        connect(notifier, &QSocketNotifier::activated, this, &Commands::read);
    }

private:
    void read() {
        char buffer[256];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            QCoreApplication::exit(0);
            return;
        }
        m_pending.append(buffer, std::size_t(n));
        for (auto end = m_pending.find('\n'); end != std::string::npos;
             end = m_pending.find('\n')) {
            const std::string command = m_pending.substr(0, end);
            m_pending.erase(0, end + 1);
            m_handle(command);
        }
    }

    std::function<void(const std::string &)> m_handle;
    std::string m_pending;
};

// Counts timer events per timer between "mark" and "report", and nothing else: outside that
// stretch it filters no event.
class TickCounter : public QObject {
public:
    TickCounter()
        : QObject(qApp) {
        new Commands(this, [this](const std::string &command) {
            if (command == "mark") {
                m_counts.clear();
                qApp->installEventFilter(this);
            } else if (command == "report") {
                qApp->removeEventFilter(this);
                long long busiest = 0, all = 0;
                for (const Count &count : m_counts) {
                    busiest = std::max(busiest, count.events);
                    all += count.events;
                }
                say("ticks " + std::to_string(busiest) + ' ' + std::to_string(all));
            }
        });
    }

    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() != QEvent::Timer)
            return false;
        const int id = static_cast<QTimerEvent *>(event)->timerId();
        for (Count &count : m_counts) {
            if (count.receiver == watched && count.timerId == id) {
                ++count.events;
                return false;
            }
        }
        m_counts.push_back({watched, id, 1});
        return false;
    }

private:
    struct Count {
        const QObject *receiver;
        int timerId;
        long long events;
    };
    std::vector<Count> m_counts;
};

class Probe : public QObject {
public:
    explicit Probe(bool watch)
        : QObject(qApp)
        , m_watch(watch) {
        qApp->installEventFilter(this);
        if (m_watch)
            new Commands(this, [this](const std::string &command) { run(command); });
    }

    bool eventFilter(QObject *watched, QEvent *event) override {
        switch (event->type()) {
        case QEvent::Paint:
            if (!m_painted && watched->isWidgetType() &&
                qobject_cast<QMainWindow *>(static_cast<QWidget *>(watched)->window())) {
                m_painted = true;
                // The frame is flushed when this paint pass returns to the event loop.
                QMetaObject::invokeMethod(
                    this,
                    [this, window = static_cast<QWidget *>(watched)->window()] {
                        firstFrame(static_cast<QMainWindow *>(window));
                    },
                    Qt::QueuedConnection);
            }
            break;
        case QEvent::Timer:
            timerEvent(watched, event);
            break;
        case QEvent::Show:
            if (m_watch) {
                if (auto *box = qobject_cast<QMessageBox *>(watched))
                    messageShown(box);
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    void firstFrame(QMainWindow *window) {
        // A round trip: the server has taken the frame once it answers.
        QGuiApplication::sync();
        const qint64 now = clockNs(CLOCK_MONOTONIC);
        const QPoint client = window->centralWidget()
                                  ? window->centralWidget()->mapToGlobal(QPoint(0, 0))
                                  : window->mapToGlobal(QPoint(0, 0));
        say("paint " + std::to_string(now) + ' ' + std::to_string(::getpid()) + ' ' +
            std::to_string(client.x()) + ' ' + std::to_string(client.y()));
        if (!m_watch)
            QCoreApplication::exit(0);
    }

    void timerEvent(QObject *receiver, QEvent *event) {
        ++m_allTimerEvents;
        const GameTimer timer = gameTimer(receiver, event);
        if (timer == GameTimer::None)
            return;
        ++m_gameTimerEvents;
        const qint64 now = clockNs(CLOCK_MONOTONIC);
        switch (timer) {
        case GameTimer::Gate:
            m_racing = true;
            m_gateNs = now;
            m_gateCpuNs = clockNs(CLOCK_PROCESS_CPUTIME_ID);
            m_runningTicks = 0;
            m_gallopTicks.clear();
            say("gate");
            break;
        case GameTimer::Running:
            ++m_runningTicks;
            m_lastRunningNs = now;
            break;
        case GameTimer::Gallop:
            m_gallopTicks.push_back(now);
            break;
        case GameTimer::None:
            break;
        }
    }

    // The settlement's first box ends the race; every box is answered at once.
    void messageShown(QMessageBox *box) {
        if (m_racing) {
            m_racing = false;
            const qint64 cpu = clockNs(CLOCK_PROCESS_CPUTIME_ID) - m_gateCpuNs;
            const qint64 wall = clockNs(CLOCK_MONOTONIC) - m_gateNs;
            std::string line = "race " + std::to_string(m_lastRunningNs - m_gateNs) + ' ' +
                               std::to_string(m_runningTicks) + ' ' + std::to_string(cpu) + ' ' +
                               std::to_string(wall) + " gallop";
            for (qint64 tick : m_gallopTicks)
                line += ' ' + std::to_string(tick - m_gateNs);
            say(line);
        }
        say("box");
        QMetaObject::invokeMethod(box, &QDialog::accept, Qt::QueuedConnection);
    }

    void run(const std::string &command) {
        if (command == "mark") {
            m_allTimerEvents = 0;
            m_gameTimerEvents = 0;
        } else if (command == "report") {
            say("timers " + std::to_string(m_gameTimerEvents) + ' ' +
                std::to_string(m_allTimerEvents));
        } else if (command == "quit") {
            QCoreApplication::exit(0);
        }
    }

    bool m_watch;
    bool m_painted = false;
    qint64 m_allTimerEvents = 0;
    qint64 m_gameTimerEvents = 0;
    bool m_racing = false;
    qint64 m_gateNs = 0;
    qint64 m_gateCpuNs = 0;
    qint64 m_lastRunningNs = 0;
    qint64 m_runningTicks = 0;
    std::vector<qint64> m_gallopTicks;
};

void startProbe() {
    const QByteArray mode = qgetenv("POTETOKO_PROBE");
    if (mode == "first-paint" || mode == "watch")
        new Probe(mode == "watch");
    else if (mode == "ticks")
        new TickCounter;
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startProbe)
