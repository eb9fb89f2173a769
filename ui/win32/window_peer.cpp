#include "window_peer.h"

#include "control_peer.h"
#include "display.h"
#include "system_desktop.h"

#include <string>

namespace ui::win32 {

namespace {

constexpr wchar_t mainClass[] = L"PotetokoMain";
constexpr wchar_t dialogClass[] = L"PotetokoDialog";
// Children are numbered from here in stacking order, menu entries and timers from 1.
constexpr int firstChildId = 100;

// Menus and buttons take "&" as the mark of an access key; the design has none.
std::wstring withoutAccessKeys(const Text &text) {
    std::wstring out;
    for (char16_t c : text) {
        if (c == u'&')
            out += L'&';
        out += static_cast<wchar_t>(c);
    }
    return out;
}

// Labels other than the turf have a window for screen readers to read; the buttons are the
// system's own. Everything else is only drawn.
bool hasWindow(const Control &control) {
    return control.kind() == Control::Kind::CommandButton ||
           (control.kind() == Control::Kind::Label && !control.isDecoration());
}

} // namespace

class WindowPeer::TimerPeer final : public Peer {
public:
    TimerPeer(HWND hwnd, Timer &timer, UINT_PTR id)
        : m_hwnd(hwnd)
        , m_timer(timer)
        , m_id(id) {
        m_timer.setPeer(this);
        changed();
    }
    ~TimerPeer() override {
        m_timer.setPeer(nullptr);
        KillTimer(m_hwnd, m_id);
    }

    void changed() override {
        if (m_timer.enabled())
            SetTimer(m_hwnd, m_id, static_cast<UINT>(m_timer.period()), nullptr);
        else
            KillTimer(m_hwnd, m_id);
    }

private:
    HWND m_hwnd;
    Timer &m_timer;
    UINT_PTR m_id;
};

void WindowPeer::registerClasses(HINSTANCE instance) {
    WNDCLASSEXW main{};
    main.cbSize = sizeof main;
    main.lpfnWndProc = windowProc;
    main.hInstance = instance;
    main.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    main.lpszClassName = mainClass;
    RegisterClassExW(&main);

    WNDCLASSEXW dialog = main;
    dialog.lpszClassName = dialogClass;
    RegisterClassExW(&dialog);
}

void WindowPeer::unregisterClasses(HINSTANCE instance) {
    UnregisterClassW(mainClass, instance);
    UnregisterClassW(dialogClass, instance);
}

WindowPeer::WindowPeer(SystemDesktop &desktop, Window &window)
    : m_desktop(desktop)
    , m_window(window) {
    m_buffer = CreateCompatibleDC(nullptr);
    m_pictures = CreateCompatibleDC(nullptr);
    m_bufferOriginal = GetCurrentObject(m_buffer, OBJ_BITMAP);
    m_picturesOriginal = GetCurrentObject(m_pictures, OBJ_BITMAP);
    SetBkMode(m_buffer, TRANSPARENT);
    m_clip = CreateRectRgn(0, 0, 0, 0);

    const Window::Style style = window.style();
    const HWND owner = style == Window::Style::Main ? nullptr : desktop.dialogOwner();
    m_hwnd = CreateWindowExW(
        windowExStyle(style), style == Window::Style::Main ? mainClass : dialogClass,
        wide(window.caption()).c_str(), windowStyle(style), CW_USEDEFAULT, CW_USEDEFAULT,
        CW_USEDEFAULT, CW_USEDEFAULT, owner, nullptr, desktop.instance(), this);
    m_window.setPeer(this);
    if (style == Window::Style::Main)
        createMenu();
    setIcons();
    createChildren();
    // Focus marks hidden until a key is pressed, unless the player asked Windows always to show
    // them. The window keeps the state itself too: Wine does not keep it for windows.
    BOOL alwaysShown = FALSE;
    SystemParametersInfoW(SPI_GETKEYBOARDCUES, 0, &alwaysShown, 0);
    m_hideFocus = !alwaysShown;
    SendMessageW(m_hwnd, WM_CHANGEUISTATE,
                 MAKEWPARAM(alwaysShown ? UIS_CLEAR : UIS_SET, UISF_HIDEFOCUS | UISF_HIDEACCEL), 0);
    for (Control *control : window.tabOrder()) {
        if (control->kind() == Control::Kind::PictureBox)
            m_stops.push_back(static_cast<PictureBox *>(control));
    }
    applyDpi(windowDpi(m_hwnd), nullptr);
    for (std::size_t i = 0; i < window.timers().size(); ++i)
        m_timers.push_back(std::make_unique<TimerPeer>(m_hwnd, *window.timers()[i], i + 1));
}

WindowPeer::~WindowPeer() {
    takeDown();
    SelectObject(m_buffer, m_bufferOriginal);
    DeleteObject(m_bufferBitmap);
    DeleteDC(m_buffer);
    DeleteDC(m_pictures);
    DeleteObject(m_clip);
}

void WindowPeer::takeDown() {
    if (!m_hwnd)
        return;
    m_accessible.reset();
    m_timers.clear();
    m_peers.clear();
    m_window.setPeer(nullptr);
    const HWND hwnd = m_hwnd;
    m_hwnd = nullptr;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    DestroyWindow(hwnd);
    DestroyIcon(m_bigIcon);
    DestroyIcon(m_smallIcon);
    m_bigIcon = m_smallIcon = nullptr;
}

// At the sizes Windows shows icons at, pixel for pixel where the size is the picture's own.
void WindowPeer::setIcons() {
    const Picture &icon = m_window.icon();
    if (!icon)
        return;
    m_bigIcon = makeIcon(*icon, GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON));
    m_smallIcon = makeIcon(*icon, GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON));
    SendMessageW(m_hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_bigIcon));
    SendMessageW(m_hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_smallIcon));
}

void WindowPeer::createMenu() {
    const HMENU bar = CreateMenu();
    for (std::size_t i = 0; i < m_window.menu().size(); ++i)
        AppendMenuW(bar, MF_STRING, i + 1,
                    withoutAccessKeys(m_window.menu()[i]->caption()).c_str());
    SetMenu(m_hwnd, bar);
}

// Windows are created in stacking order and each put on top of the ones before, so a later
// button lies above the earlier ones. A label's window draws nothing and is left out of the
// parent's clipping (WS_EX_TRANSPARENT): the parent draws the label beneath it.
void WindowPeer::createChildren() {
    const auto &controls = m_window.controls();
    for (std::size_t i = 0; i < controls.size(); ++i) {
        Control &control = *controls[i];
        auto peer =
            std::make_unique<ControlPeer>(*this, control, firstChildId + static_cast<int>(i));
        if (hasWindow(control)) {
            DWORD style = WS_CHILD | WS_CLIPSIBLINGS | WS_VISIBLE;
            DWORD exStyle = 0;
            const wchar_t *className = L"STATIC";
            std::wstring text;
            if (control.kind() == Control::Kind::Label) {
                style |= SS_OWNERDRAW | SS_NOPREFIX;
                exStyle |= WS_EX_TRANSPARENT;
                text = wide(static_cast<const Label &>(control).spokenText());
            } else {
                const auto &button = static_cast<const CommandButton &>(control);
                className = L"BUTTON";
                style |= button.isDefault() ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
                if (!button.enabled())
                    style |= WS_DISABLED;
                text = withoutAccessKeys(button.caption());
            }
            const HWND hwnd = CreateWindowExW(exStyle, className, text.c_str(), style, 0, 0, 0, 0,
                                              m_hwnd, reinterpret_cast<HMENU>(INT_PTR(peer->id())),
                                              m_desktop.instance(), nullptr);
            SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
            describeChild(hwnd, control);
            peer->setHwnd(hwnd, std::move(text));
        }
        m_peers.push_back(std::move(peer));
    }
}

WindowPeer::ControlPeer *WindowPeer::peerOf(const Control &control) const {
    for (const auto &peer : m_peers) {
        if (&peer->control() == &control)
            return peer.get();
    }
    return nullptr;
}

void WindowPeer::showFirst() {
    ShowWindow(m_hwnd, SW_SHOWNORMAL);
    UpdateWindow(m_hwnd);
    setFocusTo(m_window.nextInTabOrder(nullptr));
}

void WindowPeer::bringToFront() {
    ShowWindow(m_hwnd, IsIconic(m_hwnd) ? SW_RESTORE : SW_SHOW);
    SetForegroundWindow(m_hwnd);
    BringWindowToTop(m_hwnd);
}

void WindowPeer::changed() {
    SetWindowTextW(m_hwnd, wide(m_window.caption()).c_str());
}

// Only the part of the window the change shows in is drawn again: for a runner's step, the
// place it left and the place it took.
void WindowPeer::controlChanged(ControlPeer &peer) {
    Control &control = peer.control();
    switch (control.kind()) {
    case Control::Kind::Label: {
        auto &label = static_cast<Label &>(control);
        if (peer.layout.caption != wide(label.caption()))
            peer.layout.forget();
        if (peer.hwnd())
            peer.setText(wide(label.spokenText()));
        InvalidateRect(m_hwnd, &peer.drawn, FALSE);
        break;
    }
    case Control::Kind::CommandButton: {
        const bool enabled = static_cast<CommandButton &>(control).enabled();
        // Windows would leave the focus nowhere, and keys then reach no control at all.
        if (!enabled && focusedControl() == &control)
            setFocusTo(m_window.nextInTabOrder(&control));
        EnableWindow(peer.hwnd(), enabled);
        break;
    }
    case Control::Kind::PictureBox: {
        const RECT place = controlRect(control);
        RECT both{};
        UnionRect(&both, &peer.drawn, &place);
        peer.drawn = place;
        InvalidateRect(m_hwnd, &both, FALSE);
        break;
    }
    case Control::Kind::Line:
        InvalidateRect(m_hwnd, &peer.drawn, FALSE);
        break;
    }
}

LRESULT CALLBACK WindowPeer::windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto *create = reinterpret_cast<CREATESTRUCTW *>(lParam);
        auto *self = static_cast<WindowPeer *>(create->lpCreateParams);
        self->m_hwnd = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto *self = reinterpret_cast<WindowPeer *>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!self)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    return self->handle(message, wParam, lParam);
}

// A menu entry's command, or a button's click.
bool WindowPeer::commanded(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    if (lParam == 0 && HIWORD(wParam) == 0) {
        const auto &menu = m_window.menu();
        if (id >= 1 && id <= static_cast<int>(menu.size()))
            menu[id - 1]->click();
        return true;
    }
    if (HIWORD(wParam) == BN_CLICKED) {
        const int index = id - firstChildId;
        const auto &controls = m_window.controls();
        if (index >= 0 && index < static_cast<int>(controls.size()) &&
            controls[index]->kind() == Control::Kind::CommandButton)
            static_cast<CommandButton *>(controls[index])->click();
        return true;
    }
    return false;
}

// The window's accessible object, made when a reader first asks for it; 0 where Windows is to
// answer.
LRESULT WindowPeer::answerReader(WPARAM wParam, LPARAM lParam) {
    if (!m_accessible) {
        ChildWindows children;
        for (const auto &peer : m_peers) {
            if (peer->hwnd())
                children.emplace_back(peer->hwnd(), &peer->control());
        }
        m_accessible = std::make_unique<WindowAccessible>(
            m_hwnd, static_cast<DrawnFocusStops *>(this), m_window.accessibleDescription(),
            std::move(children));
    }
    return m_accessible->answer(wParam, lParam);
}

LRESULT WindowPeer::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND:
        if (commanded(wParam, lParam))
            return 0;
        break;
    case WM_TIMER: {
        const auto &timers = m_window.timers();
        if (wParam >= 1 && wParam <= timers.size())
            timers[wParam - 1]->tick();
        return 0;
    }
    // The labels' windows draw nothing: the window has drawn them already.
    case WM_DRAWITEM:
        return TRUE;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
        paintWindow();
        return 0;
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORSTATIC:
        return reinterpret_cast<LRESULT>(m_tools.brush(m_window.resolve(m_window.background())));
    case WM_SETFOCUS:
        focusGained();
        return 0;
    case WM_KILLFOCUS:
        focusLost();
        return 0;
    case WM_ACTIVATE:
        if (activated(wParam))
            return 0;
        break;
    case WM_UPDATEUISTATE:
        if ((HIWORD(wParam) & UISF_HIDEFOCUS) && LOWORD(wParam) != UIS_INITIALIZE)
            showFocus(LOWORD(wParam) == UIS_CLEAR);
        break;
    case WM_GETOBJECT:
        if (const LRESULT answer = answerReader(wParam, lParam))
            return answer;
        break;
    // Windows suggests where the window goes at the new DPI; it may still have to shrink there.
    case WM_DPICHANGED:
        applyDpi(HIWORD(wParam), reinterpret_cast<const RECT *>(lParam));
        return 0;
    case WM_SYSCOLORCHANGE:
        schemeChanged(wParam, lParam);
        return 0;
    case WM_CLOSE:
        m_desktop.closedByPlayer(*this);
        return 0;
    default:
        break;
    }
    return DefWindowProcW(m_hwnd, message, wParam, lParam);
}

} // namespace ui::win32
