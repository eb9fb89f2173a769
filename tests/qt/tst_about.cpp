/*
 * Drives the version dialog and the main window through clicks, keys and window closes, and checks
 * the dialog's texts, layout, focus and lifetime and how the program ends. init() gives a test a
 * new Form1 and cleanup() destroys it and insists that no dialog is left. Tests that need the
 * dialog on screen get it through openDialog(), which goes by the menu, while those that only
 * inspect it build a ui::frmAbout on the stack and never show it. Tests of the program's end queue
 * their steps on timers first and then enter runEventLoop(), whose exit status tells them what
 * happened.
 */
#include "desktop.h"
#include "fonts.h"
#include "form1.h"
#include "form_driver.h"
#include "frm_about.h"
#include "module1.h"
#include "recording_desktop.h"
#include "rules/random_source.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMenuBar>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

// A new value needs a case in closeDialog() and a row in addClosingRows(), which feeds both tests
// that close the dialog in different ways.
enum class Closing { OkClicked, Enter, EnterOnIcon, Escape, EscapeOnIcon, CloseBox };

// Keys go where the desktop sends them: to the widget that has the focus.
void press(ui::frmAbout *dialog, Qt::Key key) {
    // The focus widget is looked up anew at each press, so a Return sent after a Tab goes to the
    // control the Tab reached.
    QTest::keyClick(dialog->focusWidget(), key);
}

void closeDialog(ui::frmAbout *dialog, Closing closing) {
    switch (closing) {
    case Closing::OkClicked:
        click(dialog->cmdOK);
        break;
    case Closing::Enter:
        press(dialog, Qt::Key_Return);
        break;
    case Closing::EnterOnIcon:
        // The dialog opens with the focus on cmdOK, so a single Tab reaches picIcon;
        // okHasTheFocusThenTheIcon() holds that order.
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
    // Being local, the watchdog dies when the loop returns and cannot end the loop of a later
    // test.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    // 99 differs from the 0 of a normal end and from the 2 and 3 that the steps below use for
    // their own failures.
    QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    watchdog.start(5000);
    return QApplication::exec();
}

// Read from the palette at each call, so the expected colour follows the scheme the test runs
// under.
QColor buttonFace() {
    return QApplication::palette().color(QPalette::Button);
}

} // namespace

// Lets the test table store Closing values and QFETCH read them back. The macro specialises a Qt
// template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Closing)

class AboutTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test runs init() and cleanup() around each data row, not just once per test function, so
    // rows share no form.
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

private:
    // Declared before m_form, so the desktop and the random source are destroyed after the form
    // that was given them.
    RecordingDesktop m_desktop;
    // The seed is fixed and init() does not set it again, so a test should not count on a
    // particular race result.
    rules::Mt19937Source m_random{20240601};
    std::unique_ptr<Form1> m_form;
    ui::frmAbout *openDialog();
};

void AboutTest::initTestCase() {
    ui::installFontSubstitutes();
}

void AboutTest::init() {
    // The desktop outlives the single test, so its records are emptied here; quitOnlyAsksToEnd()
    // expects exactly one end request and no messages.
    m_desktop.messages.clear();
    m_desktop.endRequests = 0;
    m_form = std::make_unique<Form1>(m_desktop, m_random);
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

void AboutTest::cleanup() {
    m_form.reset();
    // A dialog that deletes itself on closing does so by a posted event, which waits for an event
    // loop. Sending those events here makes the check below see the final state.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Some tests leave their dialog open, so this also checks that destroying the form takes the
    // dialog with it.
    QVERIFY(aboutDialogs().isEmpty());
}

// Returns null if the menu showed no dialog or the dialog did not become active in time, so
// callers check the result before using it. Waiting for activation matters because the focus tests
// read the application's focus widget.
ui::frmAbout *AboutTest::openDialog() {
    clickMenu(*m_form, m_form->Mnuversion);
    ui::frmAbout *dialog = shownAbout();
    if (dialog && !QTest::qWaitForWindowActive(dialog))
        return nullptr;
    return dialog;
}

void AboutTest::textsAreExact_data() {
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QByteArray>("expected");
    // Written with escapes so that the half-width katakana cannot pass for full-width ones.
    const QByteArray halfWidthVersion = "\uFF8A\uFF9E\uFF70\uFF7C\uFF9E\uFF6E\uFF9D";
    // Data functions run before init(), when m_form is still null, so the texts come from a dialog
    // built here. The rows keep their own copies of the strings.
    ui::frmAbout dialog;
    QTest::newRow("caption") << dialog.windowTitle()
                             << QByteArray("ぽてとこの" + halfWidthVersion + "情報");
    QTest::newRow("title line") << dialog.lblTitle->caption() << QByteArray("ぽてとこ");
    QTest::newRow("version line") << dialog.lblVersion->caption()
                                  << QByteArray(halfWidthVersion + " 1.0.2");
    QTest::newRow("button") << dialog.cmdOK->text() << QByteArray("OK");
    // The closing sentence is 12 characters long, full stop included; the text before it is not
    // compared.
    QTest::newRow("closing words")
        << dialog.lblDescription->caption().right(12) << QByteArray("がんばって予想してねっ。");
}

void AboutTest::textsAreExact() {
    QFETCH(QString, shown);
    QFETCH(QByteArray, expected);
    // Compared as UTF-8 bytes, where the two widths differ plainly: half-width ﾊ is EF BE 8A,
    // full-width ハ is E3 83 8F.
    QCOMPARE(shown.toUtf8(), expected);
}

void AboutTest::descriptionWrapsInsideItsBox() {
    ui::frmAbout dialog;
    const ui::Label *description = dialog.lblDescription;
    const QStringList lines = description->lines();
    QVERIFY2(lines.size() > 1, "a contact notice and the closing words take more than a line");
    // Joined without a separator, the lines must give back the caption, so wrapping may neither
    // drop nor add a character.
    QCOMPARE(lines.join(QString()), description->caption());
    const QFontMetrics metrics(description->font());
    for (const QString &line : lines)
        QVERIFY2(metrics.horizontalAdvance(line) <= description->width(), qPrintable(line));
    // The box is 86 pixels high: with a line spacing of 12, seven lines take 84 and fit, while
    // eight would take 96.
    QVERIFY(lines.size() * metrics.lineSpacing() <= description->height());
}

void AboutTest::dialogIsAFixedOwnerlessToolWindow() {
    ui::frmAbout *dialog = openDialog();
    QVERIFY(dialog);
    QVERIFY(!dialog->parentWidget());
    // The window system's owner is checked apart from the widget's parent. Qt leaves windows with
    // a transient parent out when it decides whether the last window has closed, so an owned
    // dialog could not keep the program running.
    QVERIFY(!dialog->windowHandle()->transientParent());
    QVERIFY(!dialog->isModal());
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
    // Qt does not set this for tool windows by default. Without it the program would end with the
    // main window while the dialog is still open.
    QVERIFY(dialog->testAttribute(Qt::WA_QuitOnClose));
}

void AboutTest::controlsStandWhereDesigned_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QRect>("place");
    QTest::addColumn<int>("em");
    // Pixels at 15 twips each; em heights of the window default font (12) and of 15.75 pt.
    QTest::newRow("picIcon") << "picIcon" << QRect(16, 16, 36, 36) << 0;
    // 15.75 pt is 315 twips, which at 15 twips a pixel gives an em of 21. An em of 0, as for the
    // icon, skips the font checks.
    QTest::newRow("lblTitle") << "lblTitle" << QRect(56, 16, 155, 32) << 21;
    QTest::newRow("lblVersion") << "lblVersion" << QRect(56, 56, 155, 15) << 12;
    QTest::newRow("lblDescription") << "lblDescription" << QRect(56, 75, 141, 86) << 12;
    QTest::newRow("cmdOK") << "cmdOK" << QRect(72, 176, 87, 23) << 12;
}

void AboutTest::controlsStandWhereDesigned() {
    QFETCH(QString, control);
    QFETCH(QRect, place);
    QFETCH(int, em);
    ui::frmAbout dialog;
    const QHash<QString, QWidget *> controls{
        {QStringLiteral("picIcon"), dialog.picIcon},
        {QStringLiteral("lblTitle"), dialog.lblTitle},
        {QStringLiteral("lblVersion"), dialog.lblVersion},
        {QStringLiteral("lblDescription"), dialog.lblDescription},
        {QStringLiteral("cmdOK"), dialog.cmdOK}};
    QWidget *widget = controls.value(control);
    // A name in the table that is missing from the map gives a null pointer and fails here.
    QVERIFY(widget);
    QCOMPARE(widget->geometry(), place);
    if (em > 0) {
        QCOMPARE(widget->font().pixelSize(), em);
        QCOMPARE(widget->font().family(), ui::designFont(ui::FontSize::Default).family());
    }
    // The cast gives null for the icon and the button, so these checks apply to the three labels
    // only.
    if (auto *label = qobject_cast<ui::Label *>(widget)) {
        QVERIFY(label->isOpaque());
        QVERIFY(!label->isBordered());
        QCOMPARE(label->alignment(), ui::Align::Left);
        QCOMPARE(label->backColor(), buttonFace());
        QCOMPARE(label->foreColor(), QColor(Qt::black));
    }
}

void AboutTest::iconShowsButtonFaceThroughItsTransparentPixels() {
    ui::frmAbout dialog;
    const QImage icon = QImage(QStringLiteral(":/assets/icon_32.png"));
    QCOMPARE(icon.size(), QSize(32, 32));
    QVERIFY(dialog.picIcon->isBordered());
    QCOMPARE(dialog.picIcon->picture()->size(), QSize(32, 32));

    // grab() renders the control without the dialog being shown.
    const QImage shown = dialog.picIcon->grab().toImage();
    QCOMPARE(shown.size(), QSize(36, 36));
    int transparent = 0;
    int opaque = 0;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const QColor pixel = icon.pixelColor(x, y);
            // Only an alpha of 0 counts as transparent. Any other pixel must appear in its own
            // colour, unblended, so the icon may hold no half-transparent pixels that would mix
            // with the face.
            const QColor expected = pixel.alpha() == 0 ? buttonFace() : pixel;
            (pixel.alpha() == 0 ? transparent : opaque)++;
            // The 32-pixel picture sits inside an edge 2 pixels wide, which makes 36: icon pixel
            // (0, 0) shows at (2, 2) and (31, 31) at (33, 33).
            QCOMPARE(shown.pixelColor(x + 2, y + 2).rgb(), expected.rgb());
        }
    }
    // Proves that the loop met both kinds of pixel.
    QVERIFY(transparent > 0 && opaque > 0);
    // The sunken edge: dark at the top left, light at the bottom right.
    QVERIFY(shown.pixelColor(0, 0).lightness() < shown.pixelColor(35, 35).lightness());
}

void AboutTest::okHasTheFocusThenTheIcon() {
    ui::frmAbout *dialog = openDialog();
    QVERIFY(dialog);
    QCOMPARE(QApplication::focusWidget(), dialog->cmdOK);
    QVERIFY(dialog->cmdOK->isDefault());
    press(dialog, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), dialog->picIcon);
    // The second Tab wraps round to the button, so these two controls are the only tab stops.
    press(dialog, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), dialog->cmdOK);
}

void AboutTest::menuKeepsOneDialog() {
    QPointer<ui::frmAbout> first = openDialog();
    QVERIFY(first);
    // Puts the main window in front, so that the wait below proves the menu brought the existing
    // dialog back to the front.
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));

    clickMenu(*m_form, m_form->Mnuversion);
    QCOMPARE(aboutDialogs().size(), 1);
    QCOMPARE(aboutDialogs().first(), first.data());
    QVERIFY(QTest::qWaitForWindowActive(first));

    click(first->cmdOK);
    // The deletion is deferred, so this runs the event loop until the QPointer clears itself.
    QTRY_VERIFY(first.isNull());
    QPointer<ui::frmAbout> second = openDialog();
    QVERIFY(second);
    QCOMPARE(aboutDialogs().size(), 1);
    QCOMPARE(second->lblVersion->caption(), QStringLiteral("ﾊﾞｰｼﾞｮﾝ 1.0.2"));
}

void AboutTest::dialogClosesAndIsDestroyed_data() {
    addClosingRows();
}

void AboutTest::dialogClosesAndIsDestroyed() {
    QFETCH(Closing, closing);
    QPointer<ui::frmAbout> dialog = openDialog();
    QVERIFY(dialog);
    closeDialog(dialog, closing);
    // The dialog must be gone from the screen at once; its destruction may follow a little later.
    QVERIFY(!shownAbout());
    QTRY_VERIFY(dialog.isNull());
    QVERIFY(m_form->isVisible());
}

void AboutTest::mainWindowStaysUsableWithTheDialogOpen() {
    QVERIFY(openDialog());
    clickInWindow(m_form->Command1);
    QCOMPARE(m_form->Label34->caption(), QStringLiteral("1"));
    clickInWindow(m_form->Command7);
    QVERIFY(tickIfEnabled(m_form->Timer1));
    QVERIFY(m_form->Timer2->enabled());

    // The sum over all six runners grows whichever of them a tick moves, so the check does not
    // depend on the random numbers.
    const float before = m_form->Picture13->left() + m_form->Picture14->left() +
                         m_form->Picture15->left() + m_form->Picture16->left() +
                         m_form->Picture17->left() + m_form->Picture18->left();
    // Each tick must find Timer2 enabled, so the race may not end within these 20.
    for (int tick = 0; tick < 20; ++tick)
        QVERIFY(tickIfEnabled(m_form->Timer2));
    const float after = m_form->Picture13->left() + m_form->Picture14->left() +
                        m_form->Picture15->left() + m_form->Picture16->left() +
                        m_form->Picture17->left() + m_form->Picture18->left();
    QVERIFY(after > before);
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
    // Queued now, run once runEventLoop() has started the loop. The steps report failure by exit
    // status, because a QVERIFY inside a lambda would only leave the lambda.
    QTimer::singleShot(0, this, [&] {
        ui::frmAbout *dialog = openDialog();
        if (!dialog) {
            QCoreApplication::exit(2);
            return;
        }
        m_form->windowHandle()->close();
        // The delay gives the loop time to end if closing the main window wrongly ended it; the
        // steps inside would then never run and the flag would stay false.
        QTimer::singleShot(100, this, [&] {
            ui::frmAbout *stillOpen = shownAbout();
            if (!stillOpen || m_form->isVisible()) {
                QCoreApplication::exit(3);
                return;
            }
            dialogOutlivedTheMainWindow = true;
            stillOpen->activateWindow();
            closeDialog(stillOpen, closing);
        });
    });
    QCOMPARE(runEventLoop(), 0);
    // Status 0 alone would also come from a loop that ended with the main window, so the flag is
    // needed as well.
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
    click(m_form->Command3);
    if (racing) {
        click(m_form->Command7);
        QVERIFY(tickIfEnabled(m_form->Timer1));
        // Ten ticks that each find Timer2 enabled leave the race under way when the quit comes.
        for (int tick = 0; tick < 10; ++tick)
            QVERIFY(tickIfEnabled(m_form->Timer2));
    }
    if (withDialog)
        QVERIFY(openDialog());
    clickMenu(*m_form, m_form->Mnuquit);
    // The recording desktop only counts the request, so the form lives on and its stake and points
    // can be seen to be unchanged.
    QCOMPARE(m_desktop.endRequests, 1);
    QVERIFY(m_desktop.messages.isEmpty());
    QCOMPARE(Module1::Points, 29.0);
    QCOMPARE(m_form->Label36->caption(), QStringLiteral("1"));
}

// With the real desktop, quitting mid-race with the dialog open returns from the event loop
// with status 0 before the race can finish, so no result box is shown and nothing is paid.
void AboutTest::quitDuringARaceEndsTheProgramAtOnce() {
    // Unlike the recording desktop, this one really ends the event loop. The form from init() is
    // still open too, so closing this test's own form would not be enough to end it.
    ui::SystemDesktop desktop;
    auto form = std::make_unique<Form1>(desktop, m_random);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QPointer<ui::frmAbout> dialog;
    bool raceWasRunning = false;
    QTimer::singleShot(0, this, [&] {
        click(form->Command2);
        click(form->Command7);
        tickIfEnabled(form->Timer1);
        clickMenu(*form, form->Mnuversion);
        dialog = shownAbout();
        // These 50 ms let the race run on the form's own timers; whether it is running is noted
        // just before the quit, as it cannot be told afterwards.
        QTimer::singleShot(50, this, [&] {
            raceWasRunning = form->Timer2->enabled() && form->Picture14->left() > 480.0f;
            clickMenu(*form, form->Mnuquit);
        });
    });
    QCOMPARE(runEventLoop(), 0);
    QVERIFY(raceWasRunning);
    QVERIFY(dialog);
    QVERIFY(form->Label59->caption().isEmpty());
    QCOMPARE(Module1::Points, 29.0);
    QCOMPARE(form->Label41->caption(), QStringLiteral("29"));

    // Ending the program takes the dialog with the main window.
    form.reset();
    // No event loop runs between the reset and this check, so the dialog has to be deleted
    // directly and not by a posted event.
    QVERIFY(dialog.isNull());
}

void AboutTest::pictureControlsHaveAccessibleNames() {
    ui::frmAbout dialog;
    QStringList names{dialog.picIcon->accessibleName()};
    for (int k = 1; k <= 6; ++k) {
        const QString name = m_form->horse(k).runner->accessibleName();
        // The name must hold the horse's own number, so names given to the wrong runners fail even
        // if all differ.
        QVERIFY2(name.contains(QString::number(k)), qPrintable(name));
        names << name;
    }
    for (const QString &name : names)
        QVERIFY(!name.isEmpty());
    names.removeDuplicates();
    // One icon and six runners: fewer than 7 names left means that two controls share one.
    QCOMPARE(names.size(), 7);
}

QTEST_MAIN(AboutTest)
#include "tst_about.moc"
