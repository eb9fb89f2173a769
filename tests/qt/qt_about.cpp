#include "about_dialog.h"
#include "fonts.h"
#include "main_window.h"
#include "qt_desktop.h"
#include "qt_driver.h"
#include "rules/random_source.h"

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QMenuBar>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <iterator>
#include <memory>
#include <utility>

// The table through which Qt tells tools that watch its objects of each one made and destroyed
// (qhooks_p.h): slot 3 is called by every QObject's constructor, slot 4 by its destructor.
extern Q_CORE_EXPORT quintptr qtHookData[];

namespace {

// Enter and Escape are tried from both controls because a key goes to the focused widget first,
// and the dialog acts on it only if that widget lets it pass.
enum class Closing { OkClicked, Enter, EnterOnIcon, Escape, EscapeOnIcon, CloseBox };

// Keys go where the desktop sends them: to the widget that has the focus.
void press(QWidget *dialog, Qt::Key key) {
    // The focus widget is looked up anew at each press, so a key sent after Tab reaches the
    // control that Tab moved to. The dialog must have a focus widget, which is why openDialog()
    // waits until the window is active.
    QTest::keyClick(dialog->focusWidget(), key);
}

// Expects a freshly opened dialog with the focus on OK: the two cases for the icon reach it with a
// single Tab. The dialog may be on its way to destruction when this returns, so callers watch it
// through a QPointer instead of using the plain pointer again.
void closeDialog(QWidget *dialog, Closing closing) {
    switch (closing) {
    case Closing::OkClicked:
        click(dialog->findChild<QWidget *>(QStringLiteral("cmdOK")));
        break;
    case Closing::Enter:
        press(dialog, Qt::Key_Return);
        break;
    case Closing::EnterOnIcon:
        press(dialog, Qt::Key_Tab);
        press(dialog, Qt::Key_Return);
        break;
    case Closing::Escape:
        press(dialog, Qt::Key_Escape);
        break;
    case Closing::EscapeOnIcon:
        press(dialog, Qt::Key_Tab);
        press(dialog, Qt::Key_Escape);
        break;
    case Closing::CloseBox:
        // What the window manager's close box asks of the window.
        dialog->windowHandle()->close();
        break;
    }
}

// Shared by the two tests that must hold for every way of closing, so a new way needs a row here
// to be covered by both.
void addClosingRows() {
    QTest::addColumn<Closing>("closing");
    QTest::newRow("OK clicked") << Closing::OkClicked;
    QTest::newRow("Enter on OK") << Closing::Enter;
    QTest::newRow("Enter on the icon") << Closing::EnterOnIcon;
    QTest::newRow("Esc on OK") << Closing::Escape;
    QTest::newRow("Esc on the icon") << Closing::EscapeOnIcon;
    QTest::newRow("close box") << Closing::CloseBox;
}

// Runs the event loop as main() does, with a watchdog that turns a program that never ends
// into a failing status instead of a hanging test.
int runEventLoop() {
    QTimer watchdog;
    watchdog.setSingleShot(true);
    // 99 differs from the 0 of a normal end and from the 2 and 3 that the tests use for their own
    // failures, so the status tells what went wrong. The timer is a local and dies with this call,
    // so it cannot end a later loop.
    QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    watchdog.start(5000);
    return QApplication::exec();
}

QColor buttonFace() {
    return QApplication::palette().color(QPalette::Button);
}

// Every QObject there is, counted as it is made and destroyed, while an instance lives.
class LiveObjects {
public:
    LiveObjects() {
        // The swap puts the counting function in the table and keeps the former entry in the
        // member; the destructor's swap puts that entry back. Two instances must therefore end in
        // the reverse order of their making.
        std::swap(qtHookData[addObjectHook], m_added);
        std::swap(qtHookData[removeObjectHook], m_removed);
    }
    ~LiveObjects() {
        std::swap(qtHookData[addObjectHook], m_added);
        std::swap(qtHookData[removeObjectHook], m_removed);
    }
    // A copy would swap the table a second time when destroyed and leave the wrong entries in it.
    LiveObjects(const LiveObjects &) = delete;
    LiveObjects &operator=(const LiveObjects &) = delete;

    // Made less destroyed since the count began.
    static long count() { return s_count; }

private:
    static constexpr int addObjectHook = 3;
    static constexpr int removeObjectHook = 4;
    static void added(QObject *) { ++s_count; }
    static void removed(QObject *) { --s_count; }

    // Static because Qt calls the two functions with nothing but the object. It is not reset by a
    // new instance, and goes down when an older object dies, so only the difference between two
    // readings means anything.
    static inline long s_count = 0;
    quintptr m_added = reinterpret_cast<quintptr>(&added);
    quintptr m_removed = reinterpret_cast<quintptr>(&removed);
};

// The total grows as soon as any runner moves forward, so a test need not know which horse the
// dice favour.
float leftSum(const MainWindow &form) {
    float sum = 0.0f;
    for (int k = 1; k <= 6; ++k)
        sum += form.horse(k).runner->left();
    return sum;
}

} // namespace

// Needed to keep a Closing in a table column and fetch it again.
Q_DECLARE_METATYPE(Closing)

class AboutTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void textsAreExact_data();
    void textsAreExact();
    void descriptionWrapsInsideItsBox();
    void dialogIsAFixedOwnerlessToolWindow();
    void controlsStandWhereDesigned_data();
    void controlsStandWhereDesigned();
    void iconShowsButtonFaceThroughItsTransparentPixels();
    void okHasTheFocusThenTheIcon();
    void menuKeepsOneDialog();
    void dialogClosesAndIsDestroyed_data();
    void dialogClosesAndIsDestroyed();
    void mainWindowStaysUsableWithTheDialogOpen();
    void programOutlivesTheMainWindowUntilTheDialogCloses_data();
    void programOutlivesTheMainWindowUntilTheDialogCloses();
    void quitOnlyAsksToEnd_data();
    void quitOnlyAsksToEnd();
    void quitDuringARaceEndsTheProgramAtOnce();
    void pictureControlsHaveAccessibleNames();
    void openingAndClosingTheDialogLeavesNothingBehind();

private:
    QtRecordingDesktop m_desktop;
    rules::Mt19937Source m_random{20240601};
    // Declared after the desktop and the random source it is built with, so that it is destroyed
    // before them.
    std::unique_ptr<MainWindow> m_form;
    QWidget *openDialog();
};

void AboutTest::initTestCase() {
    ui::qt::installFontSubstitutes();
}

void AboutTest::init() {
    // The desktop object lives as long as the test class, so what it recorded in an earlier row
    // has to be wiped before the new window is made.
    m_desktop.services.messages.clear();
    m_desktop.services.endRequests = 0;
    m_form = std::make_unique<MainWindow>(m_desktop, m_random);
    m_desktop.desktop.show(*m_form);
    QVERIFY(QTest::qWaitForWindowExposed(windowOf(*m_form)));
}

void AboutTest::cleanup() {
    m_form.reset();
    // deleteLater() waits for an event loop, and none is running between tests, so the pending
    // deletions are carried out here by hand. Without this a closed dialog could still be found by
    // the check below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(aboutDialogs().isEmpty());
}

// Returns null when the dialog is not shown, is not the one the main window holds, or does not
// become active. It reports by return value because QVERIFY returns from the enclosing function
// without a value; callers do the check.
QWidget *AboutTest::openDialog() {
    clickMenu(*m_form, m_form->versionMenu);
    QWidget *dialog = shownAbout();
    if (!dialog || !m_form->about() || windowOf(*m_form->about()) != dialog)
        return nullptr;
    if (!QTest::qWaitForWindowActive(dialog))
        return nullptr;
    return dialog;
}

void AboutTest::textsAreExact_data() {
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QByteArray>("expected");
    // Written with escapes so that the half-width katakana cannot pass for full-width ones.
    const QByteArray halfWidthVersion = "\uFF8A\uFF9E\uFF70\uFF7C\uFF9E\uFF6E\uFF9D";
    // QTest fills the table before it calls init(), so there is no m_form to use yet. This dialog
    // is gone when the function returns, and the rows keep only the strings read from it.
    ui::AboutDialog dialog(m_desktop);
    m_desktop.desktop.show(dialog);
    QTest::newRow("caption") << windowOf(dialog)->windowTitle()
                             << QByteArray("ぽてとこの" + halfWidthVersion + "情報");
    QTest::newRow("title line") << captionOf(dialog.titleLabel) << QByteArray("ぽてとこ");
    QTest::newRow("version line") << captionOf(dialog.versionLabel)
                                  << QByteArray(halfWidthVersion + " 1.0.2");
    QTest::newRow("button") << viewOf<QPushButton>(dialog.okButton)->text() << QByteArray("OK");
    // The sentence is 12 characters long, each a single UTF-16 unit, so right(12) cuts out exactly
    // these words and leaves the rest of the text unchecked.
    QTest::newRow("closing words")
        << captionOf(dialog.descriptionLabel).right(12) << QByteArray("がんばって予想してねっ。");
}

void AboutTest::textsAreExact() {
    QFETCH(QString, shown);
    QFETCH(QByteArray, expected);
    // Compared as UTF-8 bytes, in which half-width and full-width letters differ.
    QCOMPARE(shown.toUtf8(), expected);
}

void AboutTest::descriptionWrapsInsideItsBox() {
    ui::AboutDialog dialog(m_desktop);
    m_desktop.desktop.show(dialog);
    const auto *description = viewOf<ui::qt::LabelPeer>(dialog.descriptionLabel);
    const QStringList lines = description->lines();
    QVERIFY2(lines.size() > 1, "a contact notice and the closing words take more than a line");
    // Joined without a separator, the lines must give back the whole caption, so wrapping may
    // neither drop nor add a character.
    QCOMPARE(lines.join(QString()), captionOf(dialog.descriptionLabel));
    const QFontMetrics metrics(description->font());
    for (const QString &line : lines)
        QVERIFY2(metrics.horizontalAdvance(line) <= description->width(), qPrintable(line));
    // Width is checked line by line and height for the whole block; text that passes both fits the
    // label's box.
    QVERIFY(lines.size() * metrics.lineSpacing() <= description->height());
}

void AboutTest::dialogIsAFixedOwnerlessToolWindow() {
    QWidget *dialog = openDialog();
    QVERIFY(dialog);
    QVERIFY(qobject_cast<QDialog *>(dialog));
    QVERIFY(!dialog->parentWidget());
    // Both links are checked because a window can have no parent widget and still be tied to
    // another window through its transient parent.
    QVERIFY(!dialog->windowHandle()->transientParent());
    QVERIFY(!qobject_cast<QDialog *>(dialog)->isModal());
    QCOMPARE(dialog->windowModality(), Qt::NonModal);
    // A tool window is what keeps it off the taskbar.
    QCOMPARE(dialog->windowType(), Qt::Tool);
    const Qt::WindowFlags flags = dialog->windowFlags();
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QVERIFY(dialog->windowIcon().isNull());
    QCOMPARE(dialog->size(), QSize(224, 206));
    // Equal minimum and maximum sizes are what stop the user from resizing it.
    QCOMPARE(dialog->minimumSize(), dialog->maximumSize());
    QVERIFY(dialog->autoFillBackground());
    QCOMPARE(dialog->palette().color(QPalette::Window), buttonFace());
    QVERIFY(dialog->testAttribute(Qt::WA_DeleteOnClose));
    // Qt does not set this by itself for a tool window. Without it, closing the main window would
    // end the program although the dialog is still open, and
    // programOutlivesTheMainWindowUntilTheDialogCloses would fail.
    QVERIFY(dialog->testAttribute(Qt::WA_QuitOnClose));
}

void AboutTest::controlsStandWhereDesigned_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QRect>("place");
    QTest::addColumn<int>("em");
    // Pixels at 15 twips each; em heights of the window default font (12) and of 15.75 pt.
    QTest::newRow("picIcon") << "picIcon" << QRect(16, 16, 36, 36) << 0;
    QTest::newRow("lblTitle") << "lblTitle" << QRect(56, 16, 155, 32) << 21;
    QTest::newRow("lblVersion") << "lblVersion" << QRect(56, 56, 155, 15) << 12;
    QTest::newRow("lblDescription") << "lblDescription" << QRect(56, 75, 141, 86) << 12;
    QTest::newRow("cmdOK") << "cmdOK" << QRect(72, 176, 87, 23) << 12;
}

void AboutTest::controlsStandWhereDesigned() {
    QFETCH(QString, control);
    QFETCH(QRect, place);
    QFETCH(int, em);
    ui::AboutDialog dialog(m_desktop);
    m_desktop.desktop.show(dialog);
    const QHash<QString, const ui::Control *> controls{
        {QStringLiteral("picIcon"), dialog.iconBox},
        {QStringLiteral("lblTitle"), dialog.titleLabel},
        {QStringLiteral("lblVersion"), dialog.versionLabel},
        {QStringLiteral("lblDescription"), dialog.descriptionLabel},
        {QStringLiteral("cmdOK"), dialog.okButton}};
    const ui::Control *model = controls.value(control);
    QVERIFY(model);
    QWidget *widget = viewOf(model);
    QVERIFY(widget);
    QCOMPARE(widget->objectName(), control);
    QCOMPARE(widget->geometry(), place);
    if (em > 0) {
        QCOMPARE(widget->font().pixelSize(), em);
        QCOMPARE(widget->font().family(), ui::qt::designFont(ui::FontSize::Default).family());
    }
    // The kind must be tested first: static_cast does not check that the control really is a
    // label.
    if (model->kind() == ui::Control::Kind::Label) {
        const auto *label = static_cast<const ui::Label *>(model);
        QVERIFY(label->isOpaque());
        QVERIFY(!label->isBordered());
        QCOMPARE(label->alignment(), ui::Align::Left);
        // The model may name a colour by its role, so the dialog resolves it to a real one before
        // it is compared with the palette.
        QCOMPARE(ui::qt::toQColor(dialog.resolve(label->backColor())), buttonFace());
        QCOMPARE(ui::qt::toQColor(dialog.resolve(label->foreColor())), QColor(Qt::black));
    }
}

void AboutTest::iconShowsButtonFaceThroughItsTransparentPixels() {
    ui::AboutDialog dialog(m_desktop);
    m_desktop.desktop.show(dialog);
    const QImage icon = QImage(QStringLiteral(":/assets/icon_32.png"));
    QCOMPARE(icon.size(), QSize(32, 32));
    QVERIFY(dialog.iconBox->isBordered());
    QCOMPARE(ui::qt::imageOf(dialog.iconBox->picture()).size(), QSize(32, 32));

    const QImage shown = viewOf(dialog.iconBox)->grab().toImage();
    // 32 pixels of picture and an edge of 2 on each side make 36, hence the offset of 2 when
    // pixels are compared below.
    QCOMPARE(shown.size(), QSize(36, 36));
    int transparent = 0;
    int opaque = 0;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const QColor pixel = icon.pixelColor(x, y);
            const QColor expected = pixel.alpha() == 0 ? buttonFace() : pixel;
            (pixel.alpha() == 0 ? transparent : opaque)++;
            QCOMPARE(shown.pixelColor(x + 2, y + 2).rgb(), expected.rgb());
        }
    }
    // Had the icon only one sort of pixel, the loop would have proved nothing about the other.
    QVERIFY(transparent > 0 && opaque > 0);
    // The sunken edge: dark at the top left, light at the bottom right.
    QVERIFY(shown.pixelColor(0, 0).lightness() < shown.pixelColor(35, 35).lightness());
}

void AboutTest::okHasTheFocusThenTheIcon() {
    QWidget *dialog = openDialog();
    QVERIFY(dialog);
    const ui::AboutDialog *about = m_form->about();
    QCOMPARE(QApplication::focusWidget(), viewOf(about->okButton));
    // Being the default button is what lets Enter work while the icon has the focus.
    QVERIFY(viewOf<QPushButton>(about->okButton)->isDefault());
    press(dialog, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), viewOf(about->iconBox));
    press(dialog, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), viewOf(about->okButton));
}

void AboutTest::menuKeepsOneDialog() {
    QPointer<QWidget> first = openDialog();
    QVERIFY(first);
    // The main window is made active first, so that the second menu click has to bring the dialog
    // forward again and not merely find it there.
    windowOf(*m_form)->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(windowOf(*m_form)));

    clickMenu(*m_form, m_form->versionMenu);
    QCOMPARE(aboutDialogs().size(), 1);
    QCOMPARE(aboutDialogs().first(), first.data());
    QVERIFY(QTest::qWaitForWindowActive(first));

    click(m_form->about()->okButton);
    // The main window forgets the dialog at once, but the widget itself is deleted later by the
    // event loop, so QTRY_VERIFY keeps processing events until the pointer clears.
    QVERIFY(!m_form->about());
    QTRY_VERIFY(first.isNull());
    QPointer<QWidget> second = openDialog();
    QVERIFY(second);
    QCOMPARE(aboutDialogs().size(), 1);
    QCOMPARE(captionOf(m_form->about()->versionLabel), QStringLiteral("ﾊﾞｰｼﾞｮﾝ 1.0.2"));
}

void AboutTest::dialogClosesAndIsDestroyed_data() {
    addClosingRows();
}

void AboutTest::dialogClosesAndIsDestroyed() {
    QFETCH(Closing, closing);
    QPointer<QWidget> dialog = openDialog();
    QVERIFY(dialog);
    closeDialog(dialog, closing);
    // Hidden and forgotten are required immediately after closing; destruction may take a few
    // turns of the event loop.
    QVERIFY(!shownAbout());
    QVERIFY(!m_form->about());
    QTRY_VERIFY(dialog.isNull());
    QVERIFY(windowOf(*m_form)->isVisible());
}

void AboutTest::mainWindowStaysUsableWithTheDialogOpen() {
    QVERIFY(openDialog());
    clickInWindow(m_form->horse(1).stakeButton);
    QCOMPARE(captionOf(m_form->horse(1).stakeCell), QStringLiteral("1"));
    clickInWindow(m_form->startButton);
    // The race is stepped by hand: one tick of the gate timer must set the run timer going, and
    // the ticks after that move the runners.
    QVERIFY(tickClock(m_form->gateTimer));
    QVERIFY(clockOf(m_form->runTimer)->isActive());

    const float before = leftSum(*m_form);
    for (int tick = 0; tick < 20; ++tick)
        QVERIFY(tickClock(m_form->runTimer));
    QVERIFY(leftSum(*m_form) > before);
    QVERIFY(shownAbout());
}

void AboutTest::programOutlivesTheMainWindowUntilTheDialogCloses_data() {
    addClosingRows();
}

// The main window's close box with the dialog open leaves the program running; closing the
// dialog then ends it with status 0.
void AboutTest::programOutlivesTheMainWindowUntilTheDialogCloses() {
    QFETCH(Closing, closing);
    bool dialogOutlivedTheMainWindow = false;
    QPointer<QWidget> main = windowOf(*m_form);
    // A zero timer fires only when the loop runs, so the steps take place inside exec() as they do
    // in the program.
    QTimer::singleShot(0, this, [&] {
        QWidget *dialog = openDialog();
        if (!dialog) {
            QCoreApplication::exit(2);
            return;
        }
        main->windowHandle()->close();
        QTimer::singleShot(100, this, [&] {
            QWidget *stillOpen = shownAbout();
            // The pointer to the main window is tested before use because closing may already have
            // destroyed it.
            if (!stillOpen || (main && main->isVisible()) || m_form->isOpen()) {
                QCoreApplication::exit(3);
                return;
            }
            dialogOutlivedTheMainWindow = true;
            stillOpen->activateWindow();
            closeDialog(stillOpen, closing);
        });
    });
    QCOMPARE(runEventLoop(), 0);
    // Status 0 alone is not enough: if closing the main window had ended the loop, exec() would
    // also return 0, but the second timer would never have set this flag.
    QVERIFY(dialogOutlivedTheMainWindow);
}

void AboutTest::quitOnlyAsksToEnd_data() {
    QTest::addColumn<bool>("racing");
    QTest::addColumn<bool>("withDialog");
    QTest::newRow("ready") << false << false;
    QTest::newRow("ready, dialog open") << false << true;
    QTest::newRow("racing") << true << false;
    QTest::newRow("racing, dialog open") << true << true;
}

void AboutTest::quitOnlyAsksToEnd() {
    QFETCH(bool, racing);
    QFETCH(bool, withDialog);
    click(m_form->horse(3).stakeButton);
    if (racing) {
        click(m_form->startButton);
        QVERIFY(tickClock(m_form->gateTimer));
        for (int tick = 0; tick < 10; ++tick)
            QVERIFY(tickClock(m_form->runTimer));
    }
    if (withDialog)
        QVERIFY(openDialog());
    clickMenu(*m_form, m_form->quitMenu);
    QCOMPARE(m_desktop.services.endRequests, 1);
    QVERIFY(m_desktop.services.messages.isEmpty());
    QCOMPARE(m_form->state().balance, 29.0);
    QCOMPARE(captionOf(m_form->horse(3).stakeCell), QStringLiteral("1"));
}

// With the real desktop, quitting mid-race with the dialog open returns from the event loop
// with status 0 before the race can finish, so no result box is shown and nothing is paid.
void AboutTest::quitDuringARaceEndsTheProgramAtOnce() {
    ui::qt::SystemServices services;
    ui::qt::QtDesktop desktop(services);
    auto form = std::make_unique<MainWindow>(desktop, m_random);
    desktop.show(*form);
    QVERIFY(QTest::qWaitForWindowExposed(windowOf(*form)));
    QPointer<QWidget> dialog;
    bool raceWasRunning = false;
    QTimer::singleShot(0, this, [&] {
        click(form->horse(2).stakeButton);
        click(form->startButton);
        tickClock(form->gateTimer);
        clickMenu(*form, form->versionMenu);
        dialog = shownAbout();
        QTimer::singleShot(50, this, [&] {
            raceWasRunning =
                clockOf(form->runTimer)->isActive() && form->horse(2).runner->left() > 480.0f;
            clickMenu(*form, form->quitMenu);
        });
    });
    QCOMPARE(runEventLoop(), 0);
    QVERIFY(raceWasRunning);
    QVERIFY(dialog);
    QVERIFY(form->finishingSlots()[5]->caption().empty());
    QCOMPARE(form->state().balance, 29.0);
    QCOMPARE(captionOf(form->balance), QStringLiteral("29"));

    // Ending the program takes the dialog with the main window.
    form.reset();
    QVERIFY(dialog.isNull());
}

void AboutTest::pictureControlsHaveAccessibleNames() {
    ui::AboutDialog dialog(m_desktop);
    m_desktop.desktop.show(dialog);
    QStringList names{viewOf(dialog.iconBox)->accessibleName()};
    // The runners are drawn by the track: screen readers find them as its children.
    QAccessibleInterface *track =
        QAccessible::queryAccessibleInterface(trackOf(m_form->horse(1).runner));
    QCOMPARE(track->childCount(), 6);
    for (int k = 1; k <= 6; ++k) {
        // Children count from 0 and horses from 1, so horse k must be child k - 1.
        const QString name = track->child(k - 1)->text(QAccessible::Name);
        QVERIFY2(name.contains(QString::number(k)), qPrintable(name));
        names << name;
    }
    for (const QString &name : names)
        QVERIFY(!name.isEmpty());
    names.removeDuplicates();
    // One icon and six runners: seven names are left only if no two are alike.
    QCOMPARE(names.size(), 7);
}

// The macro needs only the class declaration, so a test may be defined below it.
QTEST_MAIN(AboutTest)
// A player who opens the version dialog all evening: after 500 times, closed every way it
// closes, as many Qt objects, widgets and windows live as before.
void AboutTest::openingAndClosingTheDialogLeavesNothingBehind() {
    const Closing closings[] = {Closing::OkClicked, Closing::Enter,        Closing::EnterOnIcon,
                                Closing::Escape,    Closing::EscapeOnIcon, Closing::CloseBox};
    // Kept for the whole test; its destructor restores Qt's table even when a failed check returns
    // early.
    const LiveObjects objects;
    const auto openAndClose = [&](int time) {
        QPointer<QWidget> dialog = openDialog();
        if (!dialog)
            return false;
        // The remainder takes the ways in turn: 500 = 83 * 6 + 2, so each is used at least 83
        // times.
        closeDialog(dialog, closings[time % std::size(closings)]);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return dialog.isNull();
    };
    // The first time each way makes what Qt keeps for good: fonts, style hints, the
    // keyboard as an input device.
    for (int time = 0; time < static_cast<int>(std::size(closings)); ++time)
        QVERIFY(openAndClose(time));
    // Read after the six opening rounds, so what Qt makes once and keeps is already in the count.
    const long firstObjects = LiveObjects::count();
    const qsizetype firstWidgets = QApplication::allWidgets().size();
    const qsizetype firstWindows = QGuiApplication::allWindows().size();
    for (int time = 0; time < 500; ++time)
        QVERIFY2(openAndClose(time), qPrintable(QStringLiteral("time %1").arg(time + 1)));
    qInfo("before and after 500 times: %ld and %ld objects, %lld and %lld widgets, %lld and %lld "
          "windows",
          firstObjects, LiveObjects::count(), static_cast<long long>(firstWidgets),
          static_cast<long long>(QApplication::allWidgets().size()),
          static_cast<long long>(firstWindows),
          static_cast<long long>(QGuiApplication::allWindows().size()));
    QCOMPARE(LiveObjects::count(), firstObjects);
    QCOMPARE(QApplication::allWidgets().size(), firstWidgets);
    QCOMPARE(QGuiApplication::allWindows().size(), firstWindows);
}

#include "qt_about.moc"
