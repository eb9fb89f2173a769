#include "native_window.h"

#include "fonts.h"
#include "system_desktop.h"
#include "text_layout.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace ui {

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

// The turf and the lines are drawn on the window itself rather than as child windows, so
// screen readers, which list child windows, never come upon them.
bool drawnOnWindow(const Control &control) {
    return control.kind() == Control::Kind::Line || control.isDecoration();
}

COLORREF colorRef(Rgb color) {
    return RGB(color.r, color.g, color.b);
}

int fontIndex(FontSize size) {
    return static_cast<int>(size);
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

} // namespace

class NativeWindow::ChildPeer final : public Peer {
public:
    ChildPeer(NativeWindow &owner, Control &control, int id)
        : m_owner(owner)
        , m_control(control)
        , m_id(id) {}
    ~ChildPeer() override { m_control.setPeer(nullptr); }

    Control &control() const { return m_control; }
    int id() const { return m_id; }
    HWND hwnd() const { return m_hwnd; }
    void setHwnd(HWND hwnd, std::wstring text) {
        m_hwnd = hwnd;
        m_text = std::move(text);
    }

    void changed() override {
        if (!m_hwnd) {
            m_owner.invalidate(m_control);
            return;
        }
        switch (m_control.kind()) {
        case Control::Kind::Label: {
            // A screen reader reads the window text: where the label stands and its caption. The
            // painting draws the caption alone.
            const std::wstring text = wide(static_cast<Label &>(m_control).spokenText());
            if (text != m_text) {
                m_text = text;
                SetWindowTextW(m_hwnd, m_text.c_str());
                NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, m_hwnd, OBJID_CLIENT, CHILDID_SELF);
            }
            InvalidateRect(m_hwnd, nullptr, FALSE);
            break;
        }
        case Control::Kind::CommandButton:
            EnableWindow(m_hwnd, static_cast<CommandButton &>(m_control).enabled());
            break;
        case Control::Kind::PictureBox:
            m_owner.placeChild(*this);
            InvalidateRect(m_hwnd, nullptr, FALSE);
            break;
        case Control::Kind::Line:
            InvalidateRect(m_hwnd, nullptr, FALSE);
            break;
        }
    }

private:
    NativeWindow &m_owner;
    Control &m_control;
    int m_id;
    HWND m_hwnd = nullptr;
    std::wstring m_text;
};

// The period goes to SetTimer as designed: a request below the system's minimum is served at
// that minimum, about 10 ms.
class NativeWindow::TimerPeer final : public Peer {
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

void NativeWindow::registerClasses(HINSTANCE instance) {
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

void NativeWindow::unregisterClasses(HINSTANCE instance) {
    UnregisterClassW(mainClass, instance);
    UnregisterClassW(dialogClass, instance);
}

NativeWindow::NativeWindow(SystemDesktop &desktop, Window &window)
    : m_desktop(desktop)
    , m_window(window) {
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
    applyDpi(static_cast<int>(GetDpiForWindow(m_hwnd)));
    for (std::size_t i = 0; i < window.timers().size(); ++i)
        m_timers.push_back(std::make_unique<TimerPeer>(m_hwnd, *window.timers()[i], i + 1));
}

NativeWindow::~NativeWindow() {
    takeDown();
    for (HFONT font : m_fonts)
        DeleteObject(font);
    DeleteObject(m_background);
}

void NativeWindow::takeDown() {
    if (!m_hwnd)
        return;
    m_timers.clear();
    m_children.clear();
    m_window.setPeer(nullptr);
    const HWND hwnd = m_hwnd;
    m_hwnd = nullptr;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    DestroyWindow(hwnd);
}

void NativeWindow::createMenu() {
    const HMENU bar = CreateMenu();
    for (std::size_t i = 0; i < m_window.menu().size(); ++i)
        AppendMenuW(bar, MF_STRING, i + 1,
                    withoutAccessKeys(m_window.menu()[i]->caption()).c_str());
    SetMenu(m_hwnd, bar);
}

// Created in stacking order and each put on top of the ones before, so a later control lies
// above the earlier ones.
void NativeWindow::createChildren() {
    const auto &controls = m_window.controls();
    for (std::size_t i = 0; i < controls.size(); ++i) {
        Control &control = *controls[i];
        auto child =
            std::make_unique<ChildPeer>(*this, control, firstChildId + static_cast<int>(i));
        if (drawnOnWindow(control)) {
            control.setPeer(child.get());
            m_children.push_back(std::move(child));
            continue;
        }
        DWORD style = WS_CHILD | WS_CLIPSIBLINGS;
        DWORD exStyle = 0;
        const wchar_t *className = L"STATIC";
        std::wstring text;
        switch (control.kind()) {
        case Control::Kind::Label: {
            const auto &label = static_cast<const Label &>(control);
            style |= WS_VISIBLE | SS_OWNERDRAW | SS_NOPREFIX;
            if (label.isBordered())
                exStyle |= WS_EX_CLIENTEDGE;
            text = wide(label.spokenText());
            break;
        }
        case Control::Kind::CommandButton: {
            const auto &button = static_cast<const CommandButton &>(control);
            className = L"BUTTON";
            style |= WS_VISIBLE | (button.isDefault() ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
            if (!button.enabled())
                style |= WS_DISABLED;
            text = withoutAccessKeys(button.caption());
            break;
        }
        case Control::Kind::PictureBox: {
            const auto &picture = static_cast<const PictureBox &>(control);
            style |= SS_OWNERDRAW | SS_NOPREFIX;
            if (picture.isVisible())
                style |= WS_VISIBLE;
            if (picture.isBordered())
                exStyle |= WS_EX_CLIENTEDGE;
            text = wide(picture.accessibleName());
            break;
        }
        case Control::Kind::Line:
            break;
        }
        const HWND hwnd = CreateWindowExW(exStyle, className, text.c_str(), style, 0, 0, 0, 0,
                                          m_hwnd, reinterpret_cast<HMENU>(INT_PTR(child->id())),
                                          m_desktop.instance(), nullptr);
        SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        child->setHwnd(hwnd, std::move(text));
        control.setPeer(child.get());
        m_children.push_back(std::move(child));
    }
}

int NativeWindow::pixels(int twips) const {
    return MulDiv(twips, m_dpi, 1440);
}

// Both edges converted on their own, so controls that meet in twips meet on the screen.
RECT NativeWindow::pixelRect(const TwipsRect &place) const {
    return RECT{pixels(place.x), pixels(place.y), pixels(place.x + place.width),
                pixels(place.y + place.height)};
}

RECT NativeWindow::controlRect(const Control &control) const {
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

void NativeWindow::placeChild(const ChildPeer &child) const {
    if (!child.hwnd())
        return;
    const RECT box = controlRect(child.control());
    SetWindowPos(child.hwnd(), nullptr, box.left, box.top, box.right - box.left,
                 box.bottom - box.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

void NativeWindow::invalidate(const Control &control) const {
    const RECT box = controlRect(control);
    InvalidateRect(m_hwnd, &box, FALSE);
}

void NativeWindow::applyDpi(int dpi) {
    m_dpi = dpi;
    for (HFONT &font : m_fonts) {
        DeleteObject(font);
        font = nullptr;
    }
    for (FontSize size : {FontSize::Default, FontSize::Pt12, FontSize::Pt1425, FontSize::Pt1575})
        m_fonts[fontIndex(size)] = createDesignFont(size, dpi);
    DeleteObject(m_background);
    m_background = CreateSolidBrush(colorRef(m_window.resolve(m_window.background())));
    for (const auto &child : m_children) {
        placeChild(*child);
        if (child->control().kind() == Control::Kind::CommandButton) {
            const auto &button = static_cast<const CommandButton &>(child->control());
            SendMessageW(child->hwnd(), WM_SETFONT,
                         reinterpret_cast<WPARAM>(m_fonts[fontIndex(button.font())]), TRUE);
        }
    }
    sizeClientArea();
    InvalidateRect(m_hwnd, nullptr, TRUE);
}

void NativeWindow::sizeClientArea() {
    const DWORD style = windowStyle(m_window.style());
    const DWORD exStyle = windowExStyle(m_window.style());
    const int width = pixels(m_window.clientWidth());
    const int height = pixels(m_window.clientHeight());
    RECT frame{0, 0, width, height};
    AdjustWindowRectExForDpi(&frame, style, GetMenu(m_hwnd) != nullptr, exStyle,
                             static_cast<UINT>(m_dpi));
    const POINT at = designPosition(m_window.style());
    SetWindowPos(m_hwnd, nullptr, pixels(at.x) + frame.left, pixels(at.y) + frame.top,
                 frame.right - frame.left, frame.bottom - frame.top, SWP_NOZORDER | SWP_NOACTIVATE);
    // A menu bar taller than one line, or a frame drawn otherwise than computed, shows in the
    // client area: make up the difference.
    RECT client{};
    GetClientRect(m_hwnd, &client);
    const int dw = width - (client.right - client.left);
    const int dh = height - (client.bottom - client.top);
    if (dw != 0 || dh != 0) {
        RECT outer{};
        GetWindowRect(m_hwnd, &outer);
        SetWindowPos(m_hwnd, nullptr, 0, 0, outer.right - outer.left + dw,
                     outer.bottom - outer.top + dh, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
    }
}

void NativeWindow::showFirst() {
    ShowWindow(m_hwnd, SW_SHOWNORMAL);
    UpdateWindow(m_hwnd);
    moveFocus(true);
}

void NativeWindow::bringToFront() {
    ShowWindow(m_hwnd, IsIconic(m_hwnd) ? SW_RESTORE : SW_SHOW);
    SetForegroundWindow(m_hwnd);
    BringWindowToTop(m_hwnd);
}

void NativeWindow::changed() {
    SetWindowTextW(m_hwnd, wide(m_window.caption()).c_str());
}

// From the focused control to the next enabled one of the focus order; from outside it, to the
// first.
void NativeWindow::moveFocus(bool forward) {
    const auto &order = m_window.tabOrder();
    if (order.empty())
        return;
    const HWND focus = GetFocus();
    const auto hwndOf = [&](const Control *control) -> HWND {
        for (const auto &child : m_children) {
            if (&child->control() == control)
                return child->hwnd();
        }
        return nullptr;
    };
    const int count = static_cast<int>(order.size());
    int at = -1;
    for (int i = 0; i < count; ++i) {
        if (hwndOf(order[i]) == focus)
            at = i;
    }
    for (int step = 1; step <= count; ++step) {
        int i = at < 0 ? (forward ? step - 1 : count - step)
                       : ((at + (forward ? step : -step)) % count + count) % count;
        const HWND candidate = hwndOf(order[i]);
        if (candidate && IsWindowEnabled(candidate) && IsWindowVisible(candidate)) {
            SetFocus(candidate);
            return;
        }
    }
}

bool NativeWindow::translateKey(const MSG &msg) {
    if (msg.message != WM_KEYDOWN || !m_hwnd || (msg.hwnd != m_hwnd && !IsChild(m_hwnd, msg.hwnd)))
        return false;
    if (msg.wParam == VK_TAB) {
        moveFocus((GetKeyState(VK_SHIFT) & 0x8000) == 0);
        return true;
    }
    if (msg.wParam != VK_RETURN && msg.wParam != VK_ESCAPE)
        return false;
    CommandButton *target = nullptr;
    for (const auto &child : m_children) {
        if (child->control().kind() != Control::Kind::CommandButton)
            continue;
        auto &button = static_cast<CommandButton &>(child->control());
        if (msg.wParam == VK_RETURN && child->hwnd() == GetFocus()) {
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

LRESULT CALLBACK NativeWindow::windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto *create = reinterpret_cast<CREATESTRUCTW *>(lParam);
        auto *self = static_cast<NativeWindow *>(create->lpCreateParams);
        self->m_hwnd = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto *self = reinterpret_cast<NativeWindow *>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!self)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    return self->handle(message, wParam, lParam);
}

LRESULT NativeWindow::handle(UINT message, WPARAM wParam, LPARAM lParam) {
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
    case WM_DRAWITEM:
        paint(*reinterpret_cast<const DRAWITEMSTRUCT *>(lParam));
        return TRUE;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
        paintWindow();
        return 0;
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORSTATIC:
        return reinterpret_cast<LRESULT>(m_background);
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE) {
            const HWND focus = GetFocus();
            if (focus && IsChild(m_hwnd, focus))
                m_lastFocus = focus;
        } else if (m_lastFocus && IsWindow(m_lastFocus)) {
            SetFocus(m_lastFocus);
            return 0;
        }
        break;
    case WM_DPICHANGED: {
        const auto *suggested = reinterpret_cast<const RECT *>(lParam);
        applyDpi(HIWORD(wParam));
        SetWindowPos(m_hwnd, nullptr, suggested->left, suggested->top, 0, 0,
                     SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSIZE);
        return 0;
    }
    case WM_CLOSE:
        m_desktop.closedByPlayer(*this);
        return 0;
    default:
        break;
    }
    return DefWindowProcW(m_hwnd, message, wParam, lParam);
}

// The background and what lies on it, in stacking order, drawn off screen first: runners
// moving over the turf uncover it on every tick.
void NativeWindow::paintWindow() const {
    PAINTSTRUCT ps{};
    const HDC target = BeginPaint(m_hwnd, &ps);
    const RECT area = ps.rcPaint;
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    if (width > 0 && height > 0) {
        const HDC dc = CreateCompatibleDC(target);
        const HBITMAP bitmap = CreateCompatibleBitmap(target, width, height);
        const HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
        SetViewportOrgEx(dc, -area.left, -area.top, nullptr);
        FillRect(dc, &area, m_background);
        for (const Control *control : m_window.controls()) {
            if (!drawnOnWindow(*control))
                continue;
            RECT box = controlRect(*control);
            if (control->kind() == Control::Kind::Line) {
                const HBRUSH brush = CreateSolidBrush(
                    colorRef(m_window.resolve(static_cast<const Line *>(control)->color())));
                FillRect(dc, &box, brush);
                DeleteObject(brush);
                continue;
            }
            const auto &label = static_cast<const Label &>(*control);
            // The sunken edge a bordered child window has, two pixels wide.
            if (label.isBordered())
                DrawEdge(dc, &box, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
            paintLabel(label, dc, box);
        }
        SetViewportOrgEx(dc, 0, 0, nullptr);
        BitBlt(target, area.left, area.top, width, height, dc, 0, 0, SRCCOPY);
        SelectObject(dc, oldBitmap);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    EndPaint(m_hwnd, &ps);
}

void NativeWindow::paint(const DRAWITEMSTRUCT &item) const {
    const int index = static_cast<int>(item.CtlID) - firstChildId;
    const auto &controls = m_window.controls();
    if (index < 0 || index >= static_cast<int>(controls.size()))
        return;
    const Control &control = *controls[index];
    switch (control.kind()) {
    case Control::Kind::Label:
        paintLabel(static_cast<const Label &>(control), item.hDC, item.rcItem);
        break;
    case Control::Kind::PictureBox:
        paintPicture(static_cast<const PictureBox &>(control), item.hDC, item.rcItem);
        break;
    case Control::Kind::Line:
    case Control::Kind::CommandButton:
        break;
    }
}

// Drawn off screen first, so a caption changing on every running tick does not flicker.
void NativeWindow::paintLabel(const Label &label, HDC target, RECT box) const {
    const int width = box.right - box.left;
    const int height = box.bottom - box.top;
    const HDC dc = CreateCompatibleDC(target);
    const HBITMAP bitmap = CreateCompatibleBitmap(target, width, height);
    const HGDIOBJ oldBitmap = SelectObject(dc, bitmap);

    // A transparent label shows what lies under it: the window's own background.
    const Window::LabelColors colors = m_window.shownColors(label);
    const HBRUSH back = label.isOpaque() ? CreateSolidBrush(colorRef(colors.back)) : nullptr;
    const RECT area{0, 0, width, height};
    FillRect(dc, &area, back ? back : m_background);
    if (back)
        DeleteObject(back);

    const HGDIOBJ oldFont = SelectObject(dc, m_fonts[fontIndex(label.font())]);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, colorRef(colors.text));
    const std::wstring caption = wide(label.caption());
    // A word wider than the box shows whole, condensed, rather than cut off at the edge.
    const HFONT condensed = condensedFont(dc, caption, width);
    if (condensed)
        SelectObject(dc, condensed);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    const std::vector<std::wstring_view> lines = wrapLines(dc, caption, width);
    const int fitted = label.fittedLines();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int n = static_cast<int>(i);
        const int top = fitted > 0 ? n * height / fitted : n * metrics.tmHeight;
        SIZE size{};
        GetTextExtentPoint32W(dc, lines[i].data(), static_cast<int>(lines[i].size()), &size);
        int left = 0;
        if (label.alignment() == Align::Right)
            left = width - size.cx;
        else if (label.alignment() == Align::Center)
            left = (width - size.cx) / 2;
        TextOutW(dc, left, top, lines[i].data(), static_cast<int>(lines[i].size()));
    }
    SelectObject(dc, oldFont);
    if (condensed)
        DeleteObject(condensed);

    BitBlt(target, box.left, box.top, width, height, dc, 0, 0, SRCCOPY);
    SelectObject(dc, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

// Whole multiples of the picture's own pixels, never smoothed. Transparent pixels show the
// box's button-face background; the part of the box a picture leaves free at DPIs between two
// multiples shows the picture's ground, its top-left pixel, so a frame still looks to fill its
// box on the turf.
void NativeWindow::paintPicture(const PictureBox &picture, HDC dc, RECT box) const {
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const std::uint32_t faceArgb =
        0xFF000000u | GetRValue(face) << 16 | GetGValue(face) << 8 | GetBValue(face);
    const Picture &shown = picture.picture();
    if (!shown || shown->width == 0 || shown->height == 0) {
        const HBRUSH brush = CreateSolidBrush(face);
        FillRect(dc, &box, brush);
        DeleteObject(brush);
        return;
    }
    std::vector<std::uint32_t> pixels = shown->pixels;
    for (std::uint32_t &pixel : pixels) {
        if ((pixel >> 24) == 0)
            pixel = faceArgb;
    }
    const std::uint32_t ground = pixels.front();
    const HBRUSH brush =
        CreateSolidBrush(RGB(ground >> 16 & 0xFF, ground >> 8 & 0xFF, ground & 0xFF));
    FillRect(dc, &box, brush);
    DeleteObject(brush);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = shown->width;
    info.bmiHeader.biHeight = -shown->height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    const int scale = std::max(1, m_dpi / 96);
    SetStretchBltMode(dc, COLORONCOLOR);
    StretchDIBits(dc, box.left, box.top, shown->width * scale, shown->height * scale, 0, 0,
                  shown->width, shown->height, pixels.data(), &info, DIB_RGB_COLORS, SRCCOPY);
}

} // namespace ui
