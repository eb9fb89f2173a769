#include "window_views.h"

#include "fonts.h"

#include <QCloseEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QLayout>
#include <QMenuBar>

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
    return view;
}

// Creation order is stacking order, so the views are made bottom first.
void buildControls(ui::Window &window, QWidget *surface, WindowLink &link, Dispatcher &dispatcher) {
    for (ui::Control *control : window.controls()) {
        QWidget *view = nullptr;
        switch (control->kind()) {
        case ui::Control::Kind::Label: {
            auto &label = static_cast<ui::Label &>(*control);
            auto *labelView = placed(new LabelView(label, window, surface), label);
            labelView->setGeometry(pixelRect(label.place()));
            labelView->setFont(designFont(label.font()));
            link.adopt(labelView);
            view = labelView;
            break;
        }
        case ui::Control::Kind::CommandButton: {
            auto &button = static_cast<ui::CommandButton &>(*control);
            auto *buttonView = placed(new ButtonView(button, dispatcher, surface), button);
            buttonView->setGeometry(pixelRect(button.place()));
            buttonView->setFont(designFont(button.font()));
            link.adopt(buttonView);
            view = buttonView;
            break;
        }
        case ui::Control::Kind::PictureBox: {
            auto &box = static_cast<ui::PictureBox &>(*control);
            const QRect place = pixelRect(box.place());
            auto *pictureView = new PictureView(box, surface);
            pictureView->resize(place.size());
            pictureView->move(pictureView->x(), place.y());
            link.adopt(placed(pictureView, box));
            view = pictureView;
            break;
        }
        case ui::Control::Kind::Line: {
            auto &line = static_cast<ui::Line &>(*control);
            auto *lineView = placed(new LineView(line, window, surface), line);
            link.adopt(lineView);
            view = lineView;
            break;
        }
        }
        view->setFocusPolicy(Qt::NoFocus);
    }

    QWidget *previous = nullptr;
    QWidget *first = nullptr;
    for (ui::Control *control : window.tabOrder()) {
        QWidget *view = surface->findChild<QWidget *>(QString::fromStdString(control->name()));
        view->setFocusPolicy(Qt::StrongFocus);
        if (previous)
            QWidget::setTabOrder(previous, view);
        if (!first && view->isEnabled())
            first = view;
        previous = view;
    }
    if (first)
        first->setFocus();

    for (ui::Timer *timer : window.timers())
        link.adopt(new TimerView(*timer, dispatcher, surface->window()));
}

} // namespace

WindowLink::WindowLink(ui::Window &window, QWidget &top)
    : m_window(&window)
    , m_top(top) {
    m_window->setPeer(this);
}

WindowLink::~WindowLink() {
    detach();
}

void WindowLink::changed() {
    m_top.setWindowTitle(toQString(m_window->caption()));
}

void WindowLink::detach() {
    if (!m_window)
        return;
    for (TimerView *view : m_timers)
        view->detach();
    for (LabelView *view : m_labels)
        view->detach();
    for (ButtonView *view : m_buttons)
        view->detach();
    for (PictureView *view : m_pictures)
        view->detach();
    for (LineView *view : m_lines)
        view->detach();
    m_window->setPeer(nullptr);
    m_window = nullptr;
}

void WindowLink::closedByPlayer() {
    ui::Window *window = m_window;
    detach();
    if (window)
        window->closed();
}

WindowLink *linkOf(QWidget *top) {
    if (auto *main = qobject_cast<MainWindowView *>(top))
        return &main->link();
    if (auto *dialog = qobject_cast<DialogView *>(top))
        return &dialog->link();
    return nullptr;
}

MainWindowView::MainWindowView(ui::Window &window)
    : m_link(window, *this) {
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
}

void MainWindowView::closeEvent(QCloseEvent *event) {
    m_link.closedByPlayer();
    QMainWindow::closeEvent(event);
}

DialogView::DialogView(ui::Window &window)
    : QDialog(nullptr, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
    , m_link(window, *this) {
    // Qt does not let a tool window keep the program running; a dialog must, after the main
    // window has been closed.
    setAttribute(Qt::WA_QuitOnClose, true);
}

void DialogView::closeEvent(QCloseEvent *event) {
    m_link.closedByPlayer();
    QDialog::closeEvent(event);
}

// Esc presses the cancel button, if there is one, instead of rejecting the dialog.
void DialogView::keyPressEvent(QKeyEvent *event) {
    if (event->matches(QKeySequence::Cancel)) {
        for (ButtonView *button : findChildren<ButtonView *>()) {
            if (button->isCancel() && button->isEnabled())
                button->click();
        }
        return;
    }
    QDialog::keyPressEvent(event);
}

QWidget *buildWindow(ui::Window &window, Dispatcher &dispatcher) {
    const QSize client(window.clientWidth() / ui::twipsPerPixel,
                       window.clientHeight() / ui::twipsPerPixel);
    QWidget *top = nullptr;
    QWidget *surface = nullptr;
    WindowLink *link = nullptr;
    if (window.style() == ui::Window::Style::Main) {
        auto *main = new MainWindowView(window);
        main->menuBar()->setNativeMenuBar(false);
        for (ui::MenuEntry *entry : window.menu()) {
            QAction *action = main->menuBar()->addAction(toQString(entry->caption()));
            action->setObjectName(QString::fromStdString(entry->name()));
            QObject::connect(action, &QAction::triggered, main, [entry, main, &dispatcher] {
                if (main->link().window())
                    dispatcher.run([entry] { entry->click(); });
            });
        }
        surface = new QWidget(main);
        surface->setFixedSize(client);
        main->setCentralWidget(surface);
        main->layout()->setSizeConstraint(QLayout::SetFixedSize);
        if (window.icon())
            main->setWindowIcon(pixelArtIcon(window.icon()));
        top = main;
        link = &main->link();
    } else {
        auto *dialog = new DialogView(window);
        dialog->setFixedSize(client);
        top = surface = dialog;
        link = &dialog->link();
    }
    top->setObjectName(QString::fromStdString(window.name()));
    top->setAttribute(Qt::WA_DeleteOnClose);
    paintBackground(surface, window.resolve(window.background()));
    buildControls(window, surface, *link, dispatcher);
    link->changed();
    if (window.style() == ui::Window::Style::FixedDialog)
        keepOffTaskbar(top);
    return top;
}

} // namespace ui::qt
