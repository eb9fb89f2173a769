/*
 * Moves the keyboard focus among a window's buttons, which are real child windows, and its picture
 * boxes, which are drawn and borrow the window's own focus. m_focusStop is the index in m_stops of
 * the drawn box concerned, or -1, and counts as focused only while m_hasFocus is set. Tab,
 * reactivation and screen readers all go through setFocusTo, whose SetFocus call comes back as
 * focusGained or focusLost.
 */
#include "window_peer.h"

#include "control_peer.h"

#include <algorithm>

namespace ui::win32 {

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
        // The window already has the focus, so SetFocus would send no WM_SETFOCUS; the mark is
        // moved and the change announced here instead.
        if (m_hasFocus && index != m_focusStop) {
            invalidateStop(m_focusStop);
            invalidateStop(index);
            m_focusStop = index;
            NotifyWinEvent(EVENT_OBJECT_FOCUS, m_hwnd, OBJID_CLIENT,
                           WindowAccessible::childId(index));
            return;
        }
        // Set before SetFocus, which runs focusGained before it returns, and that reads the index.
        m_focusStop = index;
        SetFocus(m_hwnd);
        return;
    }
    if (const ControlPeer *peer = peerOf(*control); peer && peer->hwnd())
        SetFocus(peer->hwnd());
}

// The window itself has the focus for one of its drawn picture boxes, or hands it on.
void WindowPeer::focusGained() {
    m_hasFocus = true;
    if (m_focusStop < 0 || !Window::canTakeFocus(*m_stops[m_focusStop])) {
        // Cleared first, so that setFocusTo sees any picture box as a change: going from -1 to 0
        // announces stop 0. For a button, SetFocus takes the focus away again through focusLost.
        m_focusStop = -1;
        setFocusTo(m_window.nextInTabOrder(nullptr));
        return;
    }
    invalidateStop(m_focusStop);
    NotifyWinEvent(EVENT_OBJECT_FOCUS, m_hwnd, OBJID_CLIENT,
                   WindowAccessible::childId(m_focusStop));
}

// m_focusStop is kept, so the same box gets the mark back when the window regains the focus.
void WindowPeer::focusLost() {
    m_hasFocus = false;
    invalidateStop(m_focusStop);
}

// Back where it was, or on the next stop if that control has been disabled meanwhile; true if
// the focus was set here.
bool WindowPeer::activated(WPARAM wParam) {
    if (LOWORD(wParam) == WA_INACTIVE) {
        m_lastFocus = focusedControl();
        return false;
    }
    if (!m_lastFocus)
        return false;
    setFocusTo(Window::canTakeFocus(*m_lastFocus) ? m_lastFocus
                                                  : m_window.nextInTabOrder(m_lastFocus));
    // The caller then skips DefWindowProc, which would put the focus on the window itself.
    return true;
}

void WindowPeer::moveFocus(bool forward) {
    setFocusTo(m_window.nextInTabOrder(focusedControl(), forward));
}

void WindowPeer::showFocus(bool shown) {
    // m_hideFocus is the opposite of shown, so unequal values mean nothing changes: shown true
    // with m_hideFocus false is already showing.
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
    // An index out of range, or a stop that can't take the focus, is ignored.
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
    Control *focus = focusedControl();
    CommandButton *target = m_window.cancelButton();
    // Enter clicks the focused button ahead of the default one; Escape goes to the cancel button
    // wherever the focus is.
    if (msg.wParam == VK_RETURN)
        target = focus && focus->kind() == Control::Kind::CommandButton
                     ? static_cast<CommandButton *>(focus)
                     : m_window.defaultButton();
    if (!target)
        return false;
    // The click may close this window: nothing of it is touched afterwards.
    target->click();
    return true;
}

} // namespace ui::win32
