#include "window_peer.h"

#include "announcer.h"
#include "fixed_window.h"
#include "fonts.h"

#include <QCloseEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QLayout>
#include <QMenuBar>
#include <QMessageBox>

#include <algorithm>

#if defined(POTETOKO_X11)
#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#endif

namespace ui::qt {

namespace {

#if defined(POTETOKO_X11)
// X11 taskbars list ownerless dialogs and tool windows alike; this window state is the standard
// request to leave a window out. Qt merges its own states into the property when it maps it.
void keepOffTaskbar(QWidget *window) {
    // The offscreen platform answers as an X11 application too, without a connection.
    auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !x11 || !x11->connection())
        return;
    xcb_connection_t *connection = x11->connection();
    const auto atom = [connection](const char *name) {
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(reply);
        return atom;
    };
    const xcb_atom_t state = atom("_NET_WM_STATE");
    const xcb_atom_t skipTaskbar = atom("_NET_WM_STATE_SKIP_TASKBAR");
    if (state == XCB_ATOM_NONE || skipTaskbar == XCB_ATOM_NONE)
        return;
    xcb_change_property(connection, XCB_PROP_MODE_APPEND, window->winId(), state, XCB_ATOM_ATOM, 32,
                        1, &skipTaskbar);
}
#else
// Elsewhere the tool-window type alone keeps the dialog off the taskbar.
void keepOffTaskbar(QWidget *) {}
#endif

// The desktop scales a lone 32-pixel icon smoothly on a high-density screen and blurs the pixel
// art; offer it already enlarged pixel for pixel, so the sharpest size is always at hand.
QIcon pixelArtIcon(const ui::Picture &picture) {
    const QImage art = imageOf(picture);
    QIcon icon;
    for (int factor = 1; factor <= 4; ++factor)
        icon.addPixmap(QPixmap::fromImage(
            art.scaled(art.size() * factor, Qt::IgnoreAspectRatio, Qt::FastTransformation)));
    return icon;
}

void paintBackground(QWidget *surface, ui::Rgb color) {
    QPalette background = surface->palette();
    background.setColor(QPalette::Window, toQColor(color));
    surface->setPalette(background);
    surface->setAutoFillBackground(true);
}

template<typename View> View *placed(View *view, const ui::Control &control) {
    view->setObjectName(QString::fromStdString(control.name()));
    if (!control.accessibleName().empty())
        view->setAccessibleName(toQString(control.accessibleName()));
    if (!control.accessibleDescription().empty())
        view->setAccessibleDescription(toQString(control.accessibleDescription()));
    return view;
}

// A ground with what lies on it, drawn by one track at the stacking place of its topmost member.
struct Ground {
    std::size_t at;
    std::vector<std::size_t> members;
    // Controls stacked among the members over the ground, which show through the track.
    std::vector<std::size_t> through;
};

std::vector<Ground> findGrounds(const std::vector<ui::Control *> &stack) {
    std::vector<Ground> grounds;
    std::vector<bool> taken(stack.size(), false);
    for (std::size_t i = 0; i < stack.size(); ++i) {
        if (taken[i] || !TrackView::isGround(*stack[i]))
            continue;
        Ground found{i, {}, {}};
        std::vector<std::size_t> over;
        for (std::size_t j = i + 1; j < stack.size(); ++j) {
            if (taken[j])
                continue;
            if (TrackView::liesOn(*stack[i], *stack[j])) {
                found.members.push_back(j);
                found.through.insert(found.through.end(), over.begin(), over.end());
                over.clear();
            } else if (toQRect(ui::pixelRect(stack[j]->place()))
                           .intersects(toQRect(ui::pixelRect(stack[i]->place())))) {
                over.push_back(j);
            }
        }
        if (found.members.empty())
            continue;
        taken[i] = true;
        for (std::size_t j : found.members)
            taken[j] = true;
        grounds.push_back(std::move(found));
    }
    return grounds;
}

// Makes what shows one window's controls, in three steps taken in order: the views, their focus
// order, and the clocks of the window's timers.
class ControlBuilder {
public:
    ControlBuilder(ui::Window &window, QWidget *surface, WindowPeer &windowPeer,
                   Dispatcher &dispatcher)
        : m_window(window)
        , m_surface(surface)
        , m_windowPeer(windowPeer)
        , m_dispatcher(dispatcher)
        , m_announcer(hasNews(window) ? new Announcer(surface) : nullptr) {
        m_windowPeer.setAnnouncer(m_announcer);
    }

    void buildViews();
    void buildFocusOrder();
    void buildClocks();

private:
    // Only a window with news has a notification: a reader says an empty one as it is shown.
    static bool hasNews(const ui::Window &window) {
        const std::vector<ui::Control *> &stack = window.controls();
        return std::any_of(stack.begin(), stack.end(), [](const ui::Control *control) {
            return control->kind() == ui::Control::Kind::Label &&
                   static_cast<const ui::Label *>(control)->isLive();
        });
    }

    void buildTrack(const Ground &ground);
    // The control's own view; null for a kind that only a track draws.
    QWidget *buildView(ui::Control &control);
    QWidget *buildLabel(ui::Label &label);
    QWidget *buildButton(ui::CommandButton &button);
    QWidget *buildPicture(ui::PictureBox &box);

    ui::Window &m_window;
    QWidget *m_surface;
    WindowPeer &m_windowPeer;
    Dispatcher &m_dispatcher;
    Announcer *m_announcer;
};

// Creation order is stacking order, so the views are made bottom first. A ground and its
// members become one track, stacked where its topmost member is.
void ControlBuilder::buildViews() {
    const std::vector<ui::Control *> &stack = m_window.controls();
    const std::vector<Ground> grounds = findGrounds(stack);
    std::vector<const Ground *> groundOf(stack.size(), nullptr);
    for (const Ground &ground : grounds) {
        groundOf[ground.at] = &ground;
        for (std::size_t j : ground.members)
            groundOf[j] = &ground;
    }
    for (std::size_t i = 0; i < stack.size(); ++i) {
        if (const Ground *ground = groundOf[i]) {
            if (i == ground->members.back())
                buildTrack(*ground);
        } else if (QWidget *view = buildView(*stack[i])) {
            view->setFocusPolicy(Qt::NoFocus);
        }
    }
}

void ControlBuilder::buildTrack(const Ground &ground) {
    const std::vector<ui::Control *> &stack = m_window.controls();
    auto *track = new TrackView(static_cast<ui::Label &>(*stack[ground.at]), m_window, m_surface);
    for (std::size_t j : ground.members)
        track->adopt(*stack[j]);
    for (std::size_t j : ground.through)
        track->showThrough(*stack[j]);
    m_windowPeer.adopt(track);
    track->setFocusPolicy(Qt::NoFocus);
}

QWidget *ControlBuilder::buildView(ui::Control &control) {
    switch (control.kind()) {
    case ui::Control::Kind::Label:
        return buildLabel(static_cast<ui::Label &>(control));
    case ui::Control::Kind::CommandButton:
        return buildButton(static_cast<ui::CommandButton &>(control));
    case ui::Control::Kind::PictureBox:
        return buildPicture(static_cast<ui::PictureBox &>(control));
    case ui::Control::Kind::Line:
        // The designs draw their lines on a ground only.
        Q_ASSERT(false);
        break;
    }
    return nullptr;
}

QWidget *ControlBuilder::buildLabel(ui::Label &label) {
    auto *labelPeer = placed(new LabelPeer(label, m_window, m_surface), label);
    labelPeer->setGeometry(toQRect(ui::pixelRect(label.place())));
    labelPeer->setFont(designFont(label.font()));
    labelPeer->setAnnouncer(m_announcer);
    m_windowPeer.adopt(labelPeer);
    return labelPeer;
}

QWidget *ControlBuilder::buildButton(ui::CommandButton &button) {
    auto *buttonPeer = placed(new ButtonPeer(button, m_dispatcher, m_surface), button);
    buttonPeer->setGeometry(toQRect(ui::pixelRect(button.place())));
    buttonPeer->setFont(designFont(button.font()));
    m_windowPeer.adopt(buttonPeer);
    return buttonPeer;
}

QWidget *ControlBuilder::buildPicture(ui::PictureBox &box) {
    const QRect place = toQRect(ui::pixelRect(box.place()));
    auto *picturePeer = new PicturePeer(box, m_surface);
    picturePeer->resize(place.size());
    picturePeer->move(picturePeer->x(), place.y());
    m_windowPeer.adopt(placed(picturePeer, box));
    return picturePeer;
}

// Pictures a track draws take the focus through it; a click gives it to a picture, not to the
// ground around it.
void ControlBuilder::buildFocusOrder() {
    QWidget *previous = nullptr;
    for (ui::Control *control : m_window.tabOrder()) {
        QWidget *view = widgetShowing(*control);
        if (view == previous)
            continue;
        view->setFocusPolicy(TrackView::drawing(*control) ? Qt::TabFocus : Qt::StrongFocus);
        if (previous)
            QWidget::setTabOrder(previous, view);
        previous = view;
    }
    if (const ui::Control *first = m_window.nextInTabOrder(nullptr)) {
        if (TrackView *track = TrackView::drawing(*first))
            track->focusPicture(*first, Qt::OtherFocusReason);
        else
            widgetShowing(*first)->setFocus();
    }
}

void ControlBuilder::buildClocks() {
    for (ui::Timer *timer : m_window.timers())
        m_windowPeer.adopt(new TimerPeer(*timer, m_dispatcher, m_surface->window()));
}

// The menu's commands stand on the bar itself; a click runs the entry's handler while the
// window still shows its model.
void buildMenuBar(MainWindowWidget &main, ui::Window &window, Dispatcher &dispatcher) {
    main.menuBar()->setNativeMenuBar(false);
    for (ui::MenuEntry *entry : window.menu()) {
        QAction *action = main.menuBar()->addAction(toQString(entry->caption()));
        action->setObjectName(QString::fromStdString(entry->name()));
        QObject::connect(action, &QAction::triggered, &main, [entry, &main, &dispatcher] {
            if (main.windowPeer().window())
                dispatcher.run([entry] { entry->click(); });
        });
    }
}

} // namespace

WindowPeer::WindowPeer(ui::Window &window, QWidget &top)
    : m_window(&window)
    , m_top(top) {
    m_window->setPeer(this);
}

WindowPeer::~WindowPeer() {
    detach();
}

void WindowPeer::changed() {
    m_top.setWindowTitle(toQString(m_window->caption()));
}

void WindowPeer::announceOpening() {
    if (m_window && m_announcer) {
        const ui::Text said = m_window->openingAnnouncement();
        if (!said.empty())
            m_announcer->announce(toQString(said));
    }
}

void WindowPeer::detach() {
    if (!m_window)
        return;
    // A box over the window goes with it, and its answer never comes.
    for (QMessageBox *box : m_top.findChildren<QMessageBox *>(Qt::FindDirectChildrenOnly)) {
        QObject::disconnect(box, &QMessageBox::finished, nullptr, nullptr);
        box->hide();
        box->deleteLater();
    }
    for (TimerPeer *view : m_timers)
        view->detach();
    for (LabelPeer *view : m_labels)
        view->detach();
    for (ButtonPeer *view : m_buttons)
        view->detach();
    for (PicturePeer *view : m_pictures)
        view->detach();
    for (TrackView *view : m_tracks)
        view->detach();
    m_window->setPeer(nullptr);
    m_window = nullptr;
}

void WindowPeer::schemeChanged() {
    if (!m_window)
        return;
    paintBackground(m_surface, m_window->resolve(m_window->background()));
    for (LabelPeer *view : m_labels)
        view->update();
    for (PicturePeer *view : m_pictures)
        view->update();
    for (TrackView *view : m_tracks)
        view->update();
}

void WindowPeer::closedByPlayer() {
    ui::Window *window = m_window;
    detach();
    if (window)
        window->closed();
}

QWidget *widgetShowing(const ui::Control &control) {
    if (TrackView *track = TrackView::drawing(control))
        return track;
    return dynamic_cast<QWidget *>(control.peer());
}

WindowPeer *windowPeerOf(QWidget *top) {
    if (auto *main = qobject_cast<MainWindowWidget *>(top))
        return &main->windowPeer();
    if (auto *dialog = qobject_cast<DialogWidget *>(top))
        return &dialog->windowPeer();
    return nullptr;
}

MainWindowWidget::MainWindowWidget(ui::Window &window)
    : m_windowPeer(window, *this) {
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
}

// The desktop's scheme reaches every widget as a new application palette; a window hears of it
// through an event posted to it.
bool MainWindowWidget::event(QEvent *event) {
    if (event->type() == QEvent::ApplicationPaletteChange)
        m_windowPeer.schemeChanged();
    return QMainWindow::event(event);
}

void MainWindowWidget::closeEvent(QCloseEvent *event) {
    m_windowPeer.closedByPlayer();
    QMainWindow::closeEvent(event);
}

DialogWidget::DialogWidget(ui::Window &window)
    : QDialog(nullptr, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
    , m_windowPeer(window, *this) {
    // Qt does not let a tool window keep the program running; a dialog must, after the main
    // window has been closed.
    setAttribute(Qt::WA_QuitOnClose, true);
}

bool DialogWidget::event(QEvent *event) {
    if (event->type() == QEvent::ApplicationPaletteChange)
        m_windowPeer.schemeChanged();
    return QDialog::event(event);
}

void DialogWidget::closeEvent(QCloseEvent *event) {
    m_windowPeer.closedByPlayer();
    QDialog::closeEvent(event);
}

// Esc presses the cancel button, if there is one, instead of rejecting the dialog.
void DialogWidget::keyPressEvent(QKeyEvent *event) {
    if (event->matches(QKeySequence::Cancel)) {
        const ui::CommandButton *cancel =
            m_windowPeer.window() ? m_windowPeer.window()->cancelButton() : nullptr;
        if (auto *button = cancel ? qobject_cast<ButtonPeer *>(widgetShowing(*cancel)) : nullptr;
            button && button->isEnabled())
            button->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

QWidget *buildWindow(ui::Window &window, Dispatcher &dispatcher) {
    const QSize client(ui::pixels(window.clientWidth()), ui::pixels(window.clientHeight()));
    QWidget *top = nullptr;
    QWidget *surface = nullptr;
    WindowPeer *windowPeer = nullptr;
    if (window.style() == ui::Window::Style::Main) {
        auto *main = new MainWindowWidget(window);
        buildMenuBar(*main, window, dispatcher);
        surface = new QWidget(main);
        surface->setFixedSize(client);
        main->setCentralWidget(surface);
        main->layout()->setSizeConstraint(QLayout::SetFixedSize);
        if (window.icon())
            main->setWindowIcon(pixelArtIcon(window.icon()));
        top = main;
        windowPeer = &main->windowPeer();
    } else {
        auto *dialog = new DialogWidget(window);
        dialog->setFixedSize(client);
        top = surface = dialog;
        windowPeer = &dialog->windowPeer();
    }
    top->setObjectName(QString::fromStdString(window.name()));
    top->setAttribute(Qt::WA_DeleteOnClose);
    // A reader gives a dialog's own text only as its description.
    top->setAccessibleDescription(toQString(window.accessibleDescription()));
    windowPeer->setSurface(surface);
    paintBackground(surface, window.resolve(window.background()));
    ControlBuilder controls(window, surface, *windowPeer, dispatcher);
    controls.buildViews();
    controls.buildFocusOrder();
    controls.buildClocks();
    windowPeer->changed();
    holdFixedSize(*top);
    if (window.style() == ui::Window::Style::FixedDialog)
        keepOffTaskbar(top);
    return top;
}

} // namespace ui::qt
