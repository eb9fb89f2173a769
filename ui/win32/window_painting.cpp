#include "window_peer.h"

#include "control_peer.h"
#include "text_layout.h"

namespace ui::win32 {

namespace {

COLORREF colorRef(Rgb color) {
    return RGB(color.r, color.g, color.b);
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

// A new colour scheme: the colours are looked up again as the window is drawn, but the brushes
// and the pictures' transparent pixels were made for the old one.
void WindowPeer::schemeChanged(WPARAM wParam, LPARAM lParam) {
    m_tools.forgetColors();
    makePictures();
    for (const auto &peer : m_peers) {
        if (peer->control().kind() == Control::Kind::CommandButton)
            SendMessageW(peer->hwnd(), WM_SYSCOLORCHANGE, wParam, lParam);
    }
    RedrawWindow(m_hwnd, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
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

// Where each line of the caption stands in a box of width x height, in the font selected into the
// buffer or, for a word wider than the box, a condensed one, which is left selected.
void WindowPeer::layOut(LabelLayout &layout, const Label &label, int width, int height) {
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
        GetTextExtentPoint32W(m_buffer, lines[i].data(), static_cast<int>(lines[i].size()), &size);
        int left = 0;
        if (label.alignment() == Align::Right)
            left = width - size.cx;
        else if (label.alignment() == Align::Center)
            left = (width - size.cx) / 2;
        layout.lines.push_back({static_cast<std::size_t>(lines[i].data() - layout.caption.data()),
                                lines[i].size(), left,
                                fitted > 0 ? n * height / fitted : n * metrics.tmHeight});
    }
    layout.valid = true;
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
    SelectObject(m_buffer, m_tools.font(label.font()));
    if (!layout.valid)
        layOut(layout, label, box.right - box.left, box.bottom - box.top);
    else if (layout.condensed)
        SelectObject(m_buffer, layout.condensed);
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
