#include "window_peer.h"

#include "display.h"
#include "system_desktop.h"
#include "text_layout.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace ui::win32 {

namespace {

constexpr wchar_t mainClass[] = L"PotetokoMain";
constexpr wchar_t dialogClass[] = L"PotetokoDialog";
// Children are numbered from here in stacking order, menu entries and timers from 1.
constexpr int firstChildId = 100;

std::wstring wide(const Text &text) {
    return std::wstring(text.begin(), text.end());
}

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

COLORREF colorRef(Rgb color) {
    return RGB(color.r, color.g, color.b);
}

DWORD windowStyle(Window::Style style) {
    return style == Window::Style::Main
               ? WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN
               : WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
}

// The dialog frame carries no title-bar icon.
DWORD windowExStyle(Window::Style style) {
    return style == Window::Style::Main ? 0 : WS_EX_DLGMODALFRAME;
}

// Where the client area's top-left corner first stands on the screen, in twips.
POINT designPosition(Window::Style style) {
    return style == Window::Style::Main ? POINT{105, 615} : POINT{2910, 3150};
}

// Labels other than the turf have a window for screen readers to read; the buttons are the
// system's own. Everything else is only drawn.
bool hasWindow(const Control &control) {
    return control.kind() == Control::Kind::CommandButton ||
           (control.kind() == Control::Kind::Label && !control.isDecoration());
}

bool isDrawn(const Control &control) {
    switch (control.kind()) {
    case Control::Kind::Label:
    case Control::Kind::Line:
        return true;
    case Control::Kind::PictureBox:
        return static_cast<const PictureBox &>(control).isVisible();
    case Control::Kind::CommandButton:
        break;
    }
    return false;
}

bool meets(const RECT &a, const RECT &b) {
    RECT both{};
    return IntersectRect(&both, &a, &b) != FALSE;
}

} // namespace

// The caption laid out for its box: where each line stands, in the design font or, for a word
// wider than the box, a condensed one. Remade when the caption or the scale changes.
struct LabelLayout {
    struct Line {
        std::size_t start;
        std::size_t length;
        int x;
        int y;
    };
    bool valid = false;
    std::wstring caption;
    HFONT condensed = nullptr;
    std::vector<Line> lines;

    ~LabelLayout() { DeleteObject(condensed); }
    void forget() {
        valid = false;
        DeleteObject(condensed);
        condensed = nullptr;
    }
};

class WindowPeer::ControlPeer final : public Peer {
public:
    ControlPeer(WindowPeer &owner, Control &control, int id)
        : m_owner(owner)
        , m_control(control)
        , m_id(id) {
        m_control.setPeer(this);
    }
    ~ControlPeer() override { m_control.setPeer(nullptr); }

    Control &control() const { return m_control; }
    int id() const { return m_id; }
    HWND hwnd() const { return m_hwnd; }
    void setHwnd(HWND hwnd, std::wstring text) {
        m_hwnd = hwnd;
        m_text = std::move(text);
    }
    // A screen reader reads the window text, so it follows what the label says.
    void setText(std::wstring text) {
        if (text == m_text)
            return;
        m_text = std::move(text);
        SetWindowTextW(m_hwnd, m_text.c_str());
        NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, m_hwnd, OBJID_CLIENT, CHILDID_SELF);
        if (m_control.kind() == Control::Kind::Label &&
            static_cast<const Label &>(m_control).isLive())
            announceLiveChange(m_hwnd);
    }
    // Where a picture was last drawn, so that a move repaints what it uncovers.
    RECT drawn{};
    LabelLayout layout;

    void changed() override { m_owner.controlChanged(*this); }

private:
    WindowPeer &m_owner;
    Control &m_control;
    int m_id;
    HWND m_hwnd = nullptr;
    std::wstring m_text;
};

// The period goes to SetTimer as designed: a request below the system's minimum is served at
// that minimum, about 10 ms.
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
            SetTimer(m_hwnd, m_id, static_cast<UINT>(m_timer.interval()), nullptr);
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
    main.hIcon = static_cast<HICON>(LoadImageW(instance, L"IDI_ICON1", IMAGE_ICON,
                                               GetSystemMetrics(SM_CXICON),
                                               GetSystemMetrics(SM_CYICON), LR_DEFAULTCOLOR));
    main.hIconSm = static_cast<HICON>(LoadImageW(instance, L"IDI_ICON1", IMAGE_ICON,
                                                 GetSystemMetrics(SM_CXSMICON),
                                                 GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
    main.lpszClassName = mainClass;
    RegisterClassExW(&main);

    WNDCLASSEXW dialog = main;
    dialog.hIcon = nullptr;
    dialog.hIconSm = nullptr;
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

int WindowPeer::pixels(int twips) const {
    return MulDiv(twips, m_dpi, 1440);
}

// Both edges converted on their own, so controls that meet in twips meet on the screen.
RECT WindowPeer::pixelRect(const TwipsRect &place) const {
    return RECT{pixels(place.x), pixels(place.y), pixels(place.x + place.width),
                pixels(place.y + place.height)};
}

RECT WindowPeer::controlRect(const Control &control) const {
    RECT box = pixelRect(control.place());
    if (control.kind() == Control::Kind::Line) {
        // One pixel wide, whatever the DPI.
        if (box.right == box.left)
            box.right = box.left + 1;
        if (box.bottom == box.top)
            box.bottom = box.top + 1;
    } else if (control.kind() == Control::Kind::PictureBox) {
        const int width = box.right - box.left;
        box.left = static_cast<int>(
            std::lround(static_cast<const PictureBox &>(control).left() * m_dpi / 1440.0));
        box.right = box.left + width;
    }
    return box;
}

WindowPeer::ControlPeer *WindowPeer::peerOf(const Control &control) const {
    for (const auto &peer : m_peers) {
        if (&peer->control() == &control)
            return peer.get();
    }
    return nullptr;
}

void WindowPeer::applyDpi(int monitorDpi, const RECT *suggested) {
    m_monitorDpi = monitorDpi;
    const RECT work = workArea(suggested ? MonitorFromRect(suggested, MONITOR_DEFAULTTONEAREST)
                                         : MonitorFromWindow(m_hwnd, MONITOR_DEFAULTTONEAREST));
    m_dpi = fittingDpi(work);
    m_tools.makeFonts(m_dpi);
    for (const auto &peer : m_peers) {
        Control &control = peer->control();
        peer->layout.forget();
        peer->drawn = controlRect(control);
        if (peer->hwnd()) {
            const RECT box = peer->drawn;
            SetWindowPos(peer->hwnd(), nullptr, box.left, box.top, box.right - box.left,
                         box.bottom - box.top, SWP_NOZORDER | SWP_NOACTIVATE);
        }
        if (control.kind() == Control::Kind::CommandButton) {
            const auto &button = static_cast<const CommandButton &>(control);
            SendMessageW(peer->hwnd(), WM_SETFONT,
                         reinterpret_cast<WPARAM>(m_tools.font(button.font())), TRUE);
        }
    }
    const SIZE size{pixels(m_window.clientWidth()), pixels(m_window.clientHeight())};
    if (size.cx != m_bufferSize.cx || size.cy != m_bufferSize.cy) {
        const HDC screen = GetDC(nullptr);
        const HBITMAP bitmap = CreateCompatibleBitmap(screen, size.cx, size.cy);
        ReleaseDC(nullptr, screen);
        SelectObject(m_buffer, bitmap);
        DeleteObject(m_bufferBitmap);
        m_bufferBitmap = bitmap;
        m_bufferSize = size;
    }
    makePictures();
    placeWindow(suggested, work);
    InvalidateRect(m_hwnd, nullptr, FALSE);
}

// Every picture any of the window's picture boxes holds, hidden frames included, converted
// before the first paint: a race then only copies them.
void WindowPeer::makePictures() {
    m_tools.forgetPictures();
    const Rgb face = m_window.resolve(SystemColor::ButtonFace);
    for (const Control *control : m_window.controls()) {
        if (control->kind() != Control::Kind::PictureBox)
            continue;
        const auto &picture = static_cast<const PictureBox &>(*control);
        const RECT box = pictureArea(picture, controlRect(picture));
        m_tools.picture(picture.picture(), box.right - box.left, box.bottom - box.top, face);
    }
}

// The window with its client area drawn at that DPI, its frame and menu bar at the monitor's.
RECT WindowPeer::frameAt(int dpi) const {
    const RECT client{0, 0, MulDiv(m_window.clientWidth(), dpi, 1440),
                      MulDiv(m_window.clientHeight(), dpi, 1440)};
    return frameFor(client, windowStyle(m_window.style()), GetMenu(m_hwnd) != nullptr,
                    windowExStyle(m_window.style()), m_monitorDpi);
}

// The monitor's own scale, or, where the window would not fit the work area at it, the largest
// that does, but never smaller than the design's size at 96 dpi.
int WindowPeer::fittingDpi(const RECT &work) const {
    for (int dpi = m_monitorDpi; dpi > 96; --dpi) {
        const RECT frame = frameAt(dpi);
        if (frame.right - frame.left <= work.right - work.left &&
            frame.bottom - frame.top <= work.bottom - work.top)
            return dpi;
    }
    return 96;
}

// At the design position, or where Windows suggests after a change of DPI, but inside the work
// area wherever the window fits in it.
void WindowPeer::placeWindow(const RECT *suggested, const RECT &work) {
    const RECT frame = frameAt(m_dpi);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    POINT at{};
    if (suggested) {
        at = POINT{suggested->left, suggested->top};
    } else {
        const POINT design = designPosition(m_window.style());
        at = POINT{pixels(design.x) + frame.left, pixels(design.y) + frame.top};
    }
    at.x = std::max(work.left, std::min(at.x, work.right - width));
    at.y = std::max(work.top, std::min(at.y, work.bottom - height));
    SetWindowPos(m_hwnd, nullptr, at.x, at.y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    // A menu bar taller than one line, or a frame drawn otherwise than computed, shows in the
    // client area: make up the difference.
    RECT client{};
    GetClientRect(m_hwnd, &client);
    const int dw = pixels(m_window.clientWidth()) - (client.right - client.left);
    const int dh = pixels(m_window.clientHeight()) - (client.bottom - client.top);
    if (dw != 0 || dh != 0) {
        RECT outer{};
        GetWindowRect(m_hwnd, &outer);
        SetWindowPos(m_hwnd, nullptr, 0, 0, outer.right - outer.left + dw,
                     outer.bottom - outer.top + dh, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
    }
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

Control *WindowPeer::focusedControl() const {
    if (m_hasFocus)
        return m_focusStop >= 0 ? m_stops[m_focusStop] : nullptr;
    const HWND focus = GetFocus();
    for (const auto &peer : m_peers) {
        if (focus && peer->hwnd() == focus)
            return &peer->control();
    }
    return nullptr;
}

// A drawn picture box holds the focus through the window itself.
void WindowPeer::setFocusTo(Control *control) {
    if (!control)
        return;
    if (control->kind() == Control::Kind::PictureBox) {
        const auto found = std::find(m_stops.begin(), m_stops.end(), control);
        if (found == m_stops.end())
            return;
        const int index = static_cast<int>(found - m_stops.begin());
        if (m_hasFocus && index != m_focusStop) {
            invalidateStop(m_focusStop);
            invalidateStop(index);
            m_focusStop = index;
            NotifyWinEvent(EVENT_OBJECT_FOCUS, m_hwnd, OBJID_CLIENT,
                           WindowAccessible::childId(index));
            return;
        }
        m_focusStop = index;
        SetFocus(m_hwnd);
        return;
    }
    if (const ControlPeer *peer = peerOf(*control); peer && peer->hwnd())
        SetFocus(peer->hwnd());
}

void WindowPeer::moveFocus(bool forward) {
    setFocusTo(m_window.nextInTabOrder(focusedControl(), forward));
}

void WindowPeer::showFocus(bool shown) {
    if (shown != m_hideFocus)
        return;
    m_hideFocus = !shown;
    invalidateStop(m_focusStop);
}

void WindowPeer::invalidateStop(int index) {
    if (index < 0)
        return;
    const RECT place = stopRect(index);
    InvalidateRect(m_hwnd, &place, FALSE);
}

int WindowPeer::stopCount() const {
    return static_cast<int>(m_stops.size());
}

const PictureBox &WindowPeer::stop(int index) const {
    return *m_stops[index];
}

RECT WindowPeer::stopRect(int index) const {
    return controlRect(*m_stops[index]);
}

int WindowPeer::focusedStop() const {
    return m_hasFocus ? m_focusStop : -1;
}

void WindowPeer::focusStop(int index) {
    if (index >= 0 && index < stopCount() && Window::canTakeFocus(*m_stops[index]))
        setFocusTo(m_stops[index]);
}

bool WindowPeer::translateKey(const MSG &msg) {
    if (msg.message != WM_KEYDOWN || !m_hwnd || (msg.hwnd != m_hwnd && !IsChild(m_hwnd, msg.hwnd)))
        return false;
    // The focus is shown once the player has used the keyboard.
    if (m_hideFocus) {
        showFocus(true);
        SendMessageW(m_hwnd, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
    }
    if (msg.wParam == VK_TAB) {
        moveFocus((GetKeyState(VK_SHIFT) & 0x8000) == 0);
        return true;
    }
    if (msg.wParam != VK_RETURN && msg.wParam != VK_ESCAPE)
        return false;
    const Control *focus = focusedControl();
    CommandButton *target = nullptr;
    for (Control *control : m_window.controls()) {
        if (control->kind() != Control::Kind::CommandButton)
            continue;
        auto &button = static_cast<CommandButton &>(*control);
        if (msg.wParam == VK_RETURN && control == focus) {
            target = &button;
            break;
        }
        if (!target && (msg.wParam == VK_RETURN ? button.isDefault() : button.isCancel()))
            target = &button;
    }
    if (!target)
        return false;
    // The click may close this window: nothing of it is touched afterwards.
    target->click();
    return true;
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

LRESULT WindowPeer::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        if (lParam == 0 && HIWORD(wParam) == 0) {
            const auto &menu = m_window.menu();
            if (id >= 1 && id <= static_cast<int>(menu.size()))
                menu[id - 1]->click();
            return 0;
        }
        if (HIWORD(wParam) == BN_CLICKED) {
            const int index = id - firstChildId;
            const auto &controls = m_window.controls();
            if (index >= 0 && index < static_cast<int>(controls.size()) &&
                controls[index]->kind() == Control::Kind::CommandButton)
                static_cast<CommandButton *>(controls[index])->click();
            return 0;
        }
        break;
    }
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
        m_hasFocus = true;
        if (m_focusStop < 0 || !Window::canTakeFocus(*m_stops[m_focusStop])) {
            m_focusStop = -1;
            setFocusTo(m_window.nextInTabOrder(nullptr));
            return 0;
        }
        invalidateStop(m_focusStop);
        NotifyWinEvent(EVENT_OBJECT_FOCUS, m_hwnd, OBJID_CLIENT,
                       WindowAccessible::childId(m_focusStop));
        return 0;
    case WM_KILLFOCUS:
        m_hasFocus = false;
        invalidateStop(m_focusStop);
        return 0;
    // Back where it was, or on the next stop if that control has been disabled meanwhile.
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE) {
            m_lastFocus = focusedControl();
        } else if (m_lastFocus) {
            setFocusTo(Window::canTakeFocus(*m_lastFocus) ? m_lastFocus
                                                          : m_window.nextInTabOrder(m_lastFocus));
            return 0;
        }
        break;
    case WM_UPDATEUISTATE:
        if ((HIWORD(wParam) & UISF_HIDEFOCUS) && LOWORD(wParam) != UIS_INITIALIZE)
            showFocus(LOWORD(wParam) == UIS_CLEAR);
        break;
    case WM_GETOBJECT: {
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
        if (const LRESULT answer = m_accessible->answer(wParam, lParam))
            return answer;
        break;
    }
    // Windows suggests where the window goes at the new DPI; it may still have to shrink there.
    case WM_DPICHANGED:
        applyDpi(HIWORD(wParam), reinterpret_cast<const RECT *>(lParam));
        return 0;
    // A new colour scheme: the colours are looked up again as the window is drawn, but the
    // brushes and the pictures' transparent pixels were made for the old one.
    case WM_SYSCOLORCHANGE:
        m_tools.forgetColors();
        makePictures();
        for (const auto &peer : m_peers) {
            if (peer->control().kind() == Control::Kind::CommandButton)
                SendMessageW(peer->hwnd(), WM_SYSCOLORCHANGE, wParam, lParam);
        }
        RedrawWindow(m_hwnd, nullptr, nullptr,
                     RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
        return 0;
    case WM_CLOSE:
        m_desktop.closedByPlayer(*this);
        return 0;
    default:
        break;
    }
    return DefWindowProcW(m_hwnd, message, wParam, lParam);
}

// The part to paint is drawn into the buffer, where everything else the window showed is still
// in place, and copied out in one go.
void WindowPeer::paintWindow() {
    PAINTSTRUCT ps{};
    const HDC target = BeginPaint(m_hwnd, &ps);
    const RECT &area = ps.rcPaint;
    if (area.right > area.left && area.bottom > area.top) {
        render(area);
        BitBlt(target, area.left, area.top, area.right - area.left, area.bottom - area.top,
               m_buffer, area.left, area.top, SRCCOPY);
    }
    EndPaint(m_hwnd, &ps);
}

// The background and what lies on it, in stacking order, clipped to the area.
void WindowPeer::render(const RECT &area) {
    SetRectRgn(m_clip, area.left, area.top, area.right, area.bottom);
    SelectClipRgn(m_buffer, m_clip);
    FillRect(m_buffer, &area, m_tools.brush(m_window.resolve(m_window.background())));
    for (const auto &peer : m_peers) {
        const Control &control = peer->control();
        if (!isDrawn(control) || !meets(peer->drawn, area))
            continue;
        switch (control.kind()) {
        case Control::Kind::Label:
            drawLabel(*peer, peer->drawn);
            break;
        case Control::Kind::Line:
            FillRect(m_buffer, &peer->drawn,
                     m_tools.brush(m_window.resolve(static_cast<const Line &>(control).color())));
            break;
        case Control::Kind::PictureBox:
            drawPicture(static_cast<const PictureBox &>(control), peer->drawn);
            if (m_hasFocus && !m_hideFocus && m_focusStop >= 0 && m_stops[m_focusStop] == &control)
                drawFocusMark(pictureArea(*m_stops[m_focusStop], peer->drawn));
            break;
        case Control::Kind::CommandButton:
            break;
        }
    }
}

void WindowPeer::drawLabel(ControlPeer &peer, RECT box) {
    const auto &label = static_cast<const Label &>(peer.control());
    // The sunken edge a bordered window has, two pixels wide.
    if (label.isBordered())
        DrawEdge(m_buffer, &box, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    const Window::LabelColors colors = m_window.shownColors(label);
    // A transparent label shows what lies under it, drawn already.
    if (label.isOpaque())
        FillRect(m_buffer, &box, m_tools.brush(colors.back));
    if (label.caption().empty())
        return;

    LabelLayout &layout = peer.layout;
    const int width = box.right - box.left;
    const int height = box.bottom - box.top;
    SelectObject(m_buffer, m_tools.font(label.font()));
    if (!layout.valid) {
        layout.forget();
        layout.caption = wide(label.caption());
        // A word wider than the box shows whole, condensed, rather than cut off at the edge.
        layout.condensed = condensedFont(m_buffer, layout.caption, width);
        if (layout.condensed)
            SelectObject(m_buffer, layout.condensed);
        TEXTMETRICW metrics{};
        GetTextMetricsW(m_buffer, &metrics);
        const std::vector<std::wstring_view> lines = wrapLines(m_buffer, layout.caption, width);
        const int fitted = label.fittedLines();
        layout.lines.clear();
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const int n = static_cast<int>(i);
            SIZE size{};
            GetTextExtentPoint32W(m_buffer, lines[i].data(), static_cast<int>(lines[i].size()),
                                  &size);
            int left = 0;
            if (label.alignment() == Align::Right)
                left = width - size.cx;
            else if (label.alignment() == Align::Center)
                left = (width - size.cx) / 2;
            layout.lines.push_back(
                {static_cast<std::size_t>(lines[i].data() - layout.caption.data()), lines[i].size(),
                 left, fitted > 0 ? n * height / fitted : n * metrics.tmHeight});
        }
        layout.valid = true;
    } else if (layout.condensed) {
        SelectObject(m_buffer, layout.condensed);
    }
    SetTextColor(m_buffer, colorRef(colors.text));
    for (const LabelLayout::Line &line : layout.lines)
        ExtTextOutW(m_buffer, box.left + line.x, box.top + line.y, ETO_CLIPPED, &box,
                    layout.caption.data() + line.start, static_cast<UINT>(line.length), nullptr);
    // Nothing of ours stays selected, so fonts can go when the scale changes.
    SelectObject(m_buffer, GetStockObject(SYSTEM_FONT));
}

RECT WindowPeer::pictureArea(const PictureBox &picture, RECT box) {
    if (picture.isBordered())
        InflateRect(&box, -2, -2);
    return box;
}

// The picture fills its box, inside the sunken edge of a bordered one. Transparent pixels show
// the button face, as on a picture box's own ground.
void WindowPeer::drawPicture(const PictureBox &picture, RECT box) {
    if (picture.isBordered())
        DrawEdge(m_buffer, &box, EDGE_SUNKEN, BF_RECT);
    box = pictureArea(picture, box);
    const Rgb face = m_window.resolve(SystemColor::ButtonFace);
    const int width = box.right - box.left;
    const int height = box.bottom - box.top;
    const HBITMAP bitmap = m_tools.picture(picture.picture(), width, height, face);
    if (!bitmap) {
        FillRect(m_buffer, &box, m_tools.brush(face));
        return;
    }
    SelectObject(m_pictures, bitmap);
    BitBlt(m_buffer, box.left, box.top, width, height, m_pictures, 0, 0, SRCCOPY);
    SelectObject(m_pictures, m_picturesOriginal);
}

// A dotted line along the picture's edge that inverts what it crosses, so it shows on any
// colour.
void WindowPeer::drawFocusMark(RECT box) {
    const HGDIOBJ oldPen = SelectObject(m_buffer, m_tools.focusPen());
    const HGDIOBJ oldBrush = SelectObject(m_buffer, GetStockObject(NULL_BRUSH));
    const int oldMode = SetROP2(m_buffer, R2_NOT);
    Rectangle(m_buffer, box.left, box.top, box.right, box.bottom);
    SetROP2(m_buffer, oldMode);
    SelectObject(m_buffer, oldBrush);
    SelectObject(m_buffer, oldPen);
}

} // namespace ui::win32
