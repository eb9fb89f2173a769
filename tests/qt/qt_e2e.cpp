#include "fonts.h"
#include "identity.h"
#include "language.h"
#include "main_window.h"
#include "qt_driver.h"
#include "rules/random_source.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMenuBar>
#include <QProcess>
#include <QScreen>
#include <QTest>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>

namespace {

const QString title = QStringLiteral("ぽてとこ");

// A race spends 1.5 s at the gate and then about 790 running ticks of at least 10 ms each; a
// slow machine or a sanitizer build may take several times that.
constexpr int windowTimeoutMs = 20000;
constexpr int raceTimeoutMs = 90000;
constexpr int stepTimeoutMs = 10000;

// xdotool's output lines; nothing when it finds nothing.
QStringList xdotool(const QStringList &arguments) {
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    if (!process.waitForFinished(stepTimeoutMs)) {
        qWarning("xdotool %s did not finish", qPrintable(arguments.join(QLatin1Char(' '))));
        process.kill();
        process.waitForFinished();
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput())
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool waitUntil(const std::function<bool()> &done, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QTest::qWait(50);
    }
    return true;
}

} // namespace

// The real program on a real X server: only what xdotool and the screen show of it counts.
class EndToEndTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void raceAnswerTheBoxesNextRaceAndQuit();

private:
    QStringList programWindows() const;
    QString waitForWindow(const QString &name, int timeoutMs) const;
    bool waitUntilGone(const QString &window) const;
    void clickAt(QPoint at) const;
    void click(const ui::Control *control) const;
    void clickMenu(const ui::MenuEntry *entry) const;
    void press(const QString &window, const QString &key) const;
    QList<QColor> slotColours() const;
    QString ended() const;
    static QSize sizeOf(const QString &window);
    static QStringList windowStates(const QString &window);

    QtRecordingDesktop m_desktop;
    rules::Mt19937Source m_random{1};
    // The same window built here, on the same screen, gives the real one's layout.
    std::unique_ptr<MainWindow> m_layout;
    QWidget *m_layoutWindow = nullptr;
    QProcess m_program;
    QString m_main;
};

void EndToEndTest::initTestCase() {
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    ui::qt::installFontSubstitutes();
    // The program reads the same environment: the layout here is in its language.
    ui::chooseLanguage(
        ui::environmentLanguages([](const char *name) { return std::getenv(name); }));
    qInfo("language %s", ui::language().c_str());
    m_layout = std::make_unique<MainWindow>(m_desktop, m_random);
    m_desktop.desktop.show(*m_layout);
    // Laid out once shown; it need not stay on the screen, where it could take the clicks.
    m_layoutWindow = windowOf(*m_layout);
    m_layoutWindow->hide();
}

void EndToEndTest::cleanup() {
    if (m_program.state() != QProcess::NotRunning) {
        m_program.kill();
        m_program.waitForFinished();
    }
}

QStringList EndToEndTest::programWindows() const {
    return xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                    QStringLiteral("--pid"), QString::number(m_program.processId())});
}

// A visible window of the program with this title, other than the main window.
QString EndToEndTest::waitForWindow(const QString &name, int timeoutMs) const {
    QString found;
    waitUntil(
        [&] {
            if (m_program.state() == QProcess::NotRunning)
                return true;
            for (const QString &window : programWindows()) {
                if (window != m_main &&
                    xdotool({QStringLiteral("getwindowname"), window}).value(0) == name) {
                    found = window;
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
    return found;
}

bool EndToEndTest::waitUntilGone(const QString &window) const {
    return waitUntil([&] { return !programWindows().contains(window); }, stepTimeoutMs);
}

// The server takes XTEST's motion and clicks in order. mousemove --sync is no help: it waits for
// ever when the pointer already stands there.
void EndToEndTest::clickAt(QPoint at) const {
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), m_main,
             QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"),
             QStringLiteral("1")});
}

void EndToEndTest::click(const ui::Control *control) const {
    const QWidget *view = viewOf(control);
    const QPoint at = view->mapTo(m_layoutWindow, view->rect().center());
    clickAt(at);
}

void EndToEndTest::clickMenu(const ui::MenuEntry *entry) const {
    const QMenuBar *bar = mainWindowOf(*m_layout)->menuBar();
    const QPoint at =
        bar->mapTo(m_layoutWindow, bar->actionGeometry(actionOf(*m_layout, entry)).center());
    clickAt(at);
}

// A key typed into the window; there is no window manager to give it the focus.
void EndToEndTest::press(const QString &window, const QString &key) const {
    xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
    xdotool({QStringLiteral("key"), key});
}

QString EndToEndTest::ended() const {
    if (m_program.state() != QProcess::NotRunning)
        return {};
    return QStringLiteral(": the program ended with code %1").arg(m_program.exitCode());
}

// The window's _NET_WM_STATE, read from the X server by atom name.
QStringList EndToEndTest::windowStates(const QString &window) {
    auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return {};
    const char *name = "_NET_WM_STATE";
    xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, std::strlen(name), name), nullptr);
    if (!atom)
        return {};
    xcb_get_property_reply_t *property = xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, window.toUInt(), atom->atom, XCB_ATOM_ATOM, 0, 64),
        nullptr);
    std::free(atom);
    QStringList states;
    if (property) {
        const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(property));
        const int count = xcb_get_property_value_length(property) / int(sizeof(xcb_atom_t));
        for (int i = 0; i < count; ++i) {
            xcb_get_atom_name_reply_t *reply = xcb_get_atom_name_reply(
                connection, xcb_get_atom_name(connection, atoms[i]), nullptr);
            if (reply) {
                states << QString::fromLatin1(xcb_get_atom_name_name(reply),
                                              xcb_get_atom_name_name_length(reply));
                std::free(reply);
            }
        }
        std::free(property);
    }
    return states;
}

QSize EndToEndTest::sizeOf(const QString &window) {
    const QStringList shell =
        xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window});
    return {shell.filter(QStringLiteral("WIDTH=")).value(0).mid(6).toInt(),
            shell.filter(QStringLiteral("HEIGHT=")).value(0).mid(7).toInt()};
}

// Inside each slot's sunken edge, clear of its centred digit.
QList<QColor> EndToEndTest::slotColours() const {
    const QImage shot =
        QGuiApplication::primaryScreen()->grabWindow(m_main.toULongLong()).toImage();
    QList<QColor> colours;
    for (const ui::Label *slot : m_layout->finishingSlots())
        colours << shot.pixelColor(viewOf(slot)->mapTo(m_layoutWindow, QPoint(3, 3)));
    return colours;
}

void EndToEndTest::raceAnswerTheBoxesNextRaceAndQuit() {
    m_program.setProcessChannelMode(QProcess::ForwardedChannels);
    m_program.start(QStringLiteral(POTETOKO_BINARY));
    QVERIFY2(m_program.waitForStarted(), qPrintable(m_program.errorString()));

    m_main = waitForWindow(title, windowTimeoutMs);
    QVERIFY2(!m_main.isEmpty(), qPrintable(QStringLiteral("no main window%1").arg(ended())));
    const QSize size = sizeOf(m_main);
    qInfo("main window %s, %dx%d", qPrintable(m_main), size.width(), size.height());
    QCOMPARE(size, m_layoutWindow->size());

    // One point on horse 1, so the race ends in two boxes: all home, then won or lost.
    click(m_layout->horse(1).stakeButton);
    click(m_layout->startButton);
    QElapsedTimer race;
    race.start();
    for (const auto &[which, timeoutMs] :
         {std::pair{"all-home", raceTimeoutMs}, std::pair{"result", stepTimeoutMs}}) {
        const QString box = waitForWindow(title, timeoutMs);
        QVERIFY2(!box.isEmpty(),
                 qPrintable(QStringLiteral("no %1 box came%2").arg(QLatin1String(which), ended())));
        qInfo("%s box %s, %.1f s after the start", which, qPrintable(box), race.elapsed() / 1000.0);
        press(box, QStringLiteral("Return"));
        QVERIFY2(waitUntilGone(box), "the box stayed open after Return");
    }
    QVERIFY2(waitForWindow(title, 1000).isEmpty(), "a third box came after race 1");

    // Six horses home, each slot in its horse's colour.
    QList<QColor> brackets;
    for (int k = 1; k <= 6; ++k)
        brackets << ui::qt::toQColor(m_layout->horse(k).bracket);
    QString order;
    QVERIFY2(waitUntil(
                 [&] {
                     // A digit per slot for the horse of its colour, 0 for any other colour.
                     order.clear();
                     for (const QColor &colour : slotColours())
                         order += QString::number(brackets.indexOf(colour) + 1);
                     QString horses = order;
                     std::sort(horses.begin(), horses.end());
                     return horses == QLatin1String("123456");
                 },
                 stepTimeoutMs),
             qPrintable(QStringLiteral("the board shows %1").arg(order)));
    qInfo("finishing order on the board: %s", qPrintable(order));

    click(m_layout->nextRaceButton);
    QVERIFY2(waitUntil(
                 [&] {
                     const QList<QColor> colours = slotColours();
                     return colours.count(ui::qt::toQColor(ui::slotGrey)) == 6;
                 },
                 stepTimeoutMs),
             "the board was not cleared for race 2");
    qInfo("race 2: the board is grey again");

    for (const QString &key : {QStringLiteral("Escape"), QStringLiteral("Return")}) {
        clickMenu(m_layout->versionMenu);
        const QString aboutTitle =
            ui::qt::toQString(ui::trFormat(u"%sのﾊﾞｰｼﾞｮﾝ情報", {ui::applicationTitle}));
        const QString about = waitForWindow(aboutTitle, stepTimeoutMs);
        QVERIFY2(!about.isEmpty(),
                 qPrintable(QStringLiteral("no version dialog came%1").arg(ended())));
        const QSize shape = sizeOf(about);
        qInfo("version dialog %s, %dx%d, closed with %s", qPrintable(about), shape.width(),
              shape.height(), qPrintable(key));
        // It comes up with the focus, so its keys work at once.
        QVERIFY2(waitUntil(
                     [&] {
                         return xdotool({QStringLiteral("getwindowfocus"), QStringLiteral("-f")})
                                    .value(0) == about;
                     },
                     stepTimeoutMs),
                 "the version dialog did not take the focus");
        // Taskbars leave it out.
        QVERIFY2(windowStates(about).contains(QStringLiteral("_NET_WM_STATE_SKIP_TASKBAR")),
                 qPrintable(windowStates(about).join(QLatin1Char(' '))));
        QVERIFY(!windowStates(m_main).contains(QStringLiteral("_NET_WM_STATE_SKIP_TASKBAR")));
        press(about, key);
        QVERIFY2(waitUntilGone(about), qPrintable(key + QStringLiteral(" left the dialog open")));
    }

    clickMenu(m_layout->quitMenu);
    QVERIFY2(m_program.waitForFinished(stepTimeoutMs), "the program did not end on quit");
    qInfo("exit status %d, code %d", int(m_program.exitStatus()), m_program.exitCode());
    QCOMPARE(m_program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_program.exitCode(), 0);
}

QTEST_MAIN(EndToEndTest)
#include "qt_e2e.moc"
