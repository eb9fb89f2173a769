// The running step through the real window, offscreen: the move, the finish check and the
// repaint it causes, race after race, with the other timers left out. Prints the ticks, the CPU
// time they took and how many widgets they repainted; under callgrind, collect runningTick only.
// --pause-us spaces the ticks as a race does, so caches and clocks cool down between them.

#include "fonts.h"
#include "main_window.h"
#include "qt_desktop.h"
#include "rules/random_source.h"

#include <QApplication>
#include <QPaintEvent>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <unistd.h>

namespace {

class QuietServices final : public ui::qt::DesktopServices {
public:
    void message(QWidget *, const QString &, std::function<void()> answered) override {
        answered();
    }
    void beep() override {}
    void endProgram() override {}
};

class PaintCounter : public QObject {
public:
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
    long paints = 0;
};

long long cpuNs() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1'000'000'000LL + ts.tv_nsec;
}

// One tick as the clock delivers it to the game, then the repaint the tick asked for.
Q_NEVER_INLINE void runningTick(MainWindow &form) {
    form.runTimer->tick();
    QCoreApplication::sendPostedEvents();
}

} // namespace

int main(int argc, char *argv[]) {
    qputenv("QT_QPA_PLATFORM", qEnvironmentVariable("QT_QPA_PLATFORM", "offscreen").toUtf8());
    QApplication app(argc, argv);
    ui::qt::installFontSubstitutes();

    int races = 16;
    int pauseUs = 0;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--races") == 0)
            races = std::max(1, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--pause-us") == 0)
            pauseUs = std::max(0, std::atoi(argv[i + 1]));
    }

    QuietServices services;
    ui::qt::QtDesktop desktop(services);
    rules::Mt19937Source random(1);
    PaintCounter counter;
    long ticks = 0;
    long long cpu = 0;
    long paints = 0;
    for (int race = 0; race < races;) {
        MainWindow form(desktop, random);
        desktop.show(form);
        QCoreApplication::processEvents();
        // Eight races make a game; then a fresh window.
        for (; race < races; ++race) {
            form.startButton->click();
            form.gateTimer->tick();
            QCoreApplication::sendPostedEvents();
            counter.paints = 0;
            app.installEventFilter(&counter);
            while (form.runTimer->enabled()) {
                if (pauseUs > 0)
                    ::usleep(useconds_t(pauseUs));
                const long long start = cpuNs();
                runningTick(form);
                cpu += cpuNs() - start;
                ++ticks;
            }
            app.removeEventFilter(&counter);
            paints += counter.paints;
            if (!form.nextRaceButton->enabled()) {
                ++race;
                break;
            }
            form.nextRaceButton->click();
            QCoreApplication::sendPostedEvents();
        }
    }
    std::printf("ticks %ld cpu_ns %lld paints %ld\n", ticks, cpu, paints);
    return 0;
}
