/*
 * Answers a screen reader's WM_GETOBJECT with an accessible object that wraps the one oleacc makes
 * for a window and adds the window's drawn focus stops and its description. The object is made at
 * the first client-area request and reused for later ones. Requests about a drawn stop are
 * answered here and the rest go on to the standard object, while live labels among the child
 * windows are marked through oleacc's annotation service. Readers may hold references longer than
 * the window lives, so teardown cuts the object off from the window instead of deleting it
 * outright. Single controls get the same treatment by subclassing, with their state freed at
 * WM_NCDESTROY.
 */
#include "window_accessible.h"

#include "late_bound.h"

#include <oleacc.h>

#include <string>
#include <vector>

namespace ui::win32 {

namespace {

// oleacc, oleaut32 and ole32, loaded when a screen reader first asks.
struct Libraries {
    // The pointers start null, and answer() tests them before any use.
    HRESULT(WINAPI *createStdAccessibleObject)(HWND, LONG, REFIID, void **) = nullptr;
    LRESULT(WINAPI *lresultFromObject)(REFIID, WPARAM, LPUNKNOWN) = nullptr;
    BSTR(WINAPI *sysAllocString)(const OLECHAR *) = nullptr;
    HRESULT(WINAPI *coCreateInstance)(REFCLSID, LPUNKNOWN, DWORD, REFIID, LPVOID *) = nullptr;

    // coCreateInstance is left out on purpose: it serves only the live label marks, so without it
    // a window still answers and just goes unannotated.
    bool ready() const { return createStdAccessibleObject && lresultFromObject && sysAllocString; }
};

// The static makes the loading happen once, at the first call. The modules are never freed, so the
// function pointers stay good for as long as the program runs.
const Libraries &libraries() {
    static const Libraries loaded = [] {
        Libraries out;
        const HMODULE ole32 = LoadLibraryW(L"ole32.dll");
        // Marshalling the object to the reader's process wants COM on this thread.
        if (const auto start = lateBound<HRESULT(WINAPI *)(LPVOID, DWORD)>(ole32, "CoInitializeEx"))
            start(nullptr, COINIT_APARTMENTTHREADED);
        const HMODULE oleacc = LoadLibraryW(L"oleacc.dll");
        const HMODULE oleaut32 = LoadLibraryW(L"oleaut32.dll");
        out.createStdAccessibleObject =
            lateBound<decltype(out.createStdAccessibleObject)>(oleacc, "CreateStdAccessibleObject");
        out.lresultFromObject =
            lateBound<decltype(out.lresultFromObject)>(oleacc, "LresultFromObject");
        out.sysAllocString = lateBound<decltype(out.sysAllocString)>(oleaut32, "SysAllocString");
        out.coCreateInstance = lateBound<decltype(out.coCreateInstance)>(ole32, "CoCreateInstance");
        return out;
    }();
    return loaded;
}

// oleacc's annotation service, through which a program adds to what the standard accessible
// objects of its child windows say.
constexpr GUID accPropServicesClass{
    0xb5f8350b, 0x0548, 0x48b1, {0xa6, 0xee, 0x88, 0xbd, 0x00, 0xb4, 0xa5, 0xe7}};
constexpr GUID accPropServicesInterface{
    0x6e26e776, 0x04f0, 0x495d, {0x80, 0xe4, 0x33, 0x30, 0x35, 0x2e, 0x31, 0x69}};
// UI Automation's LiveSetting, which readers of Windows 8 and later honour; 1 is Polite.
constexpr GUID liveSettingProperty{
    0xc12bcd8e, 0x2a8e, 0x4950, {0x8a, 0xe7, 0x36, 0x25, 0x11, 0x1d, 0x58, 0xeb}};
constexpr LONG politeLiveSetting = 1;
// EVENT_OBJECT_LIVEREGIONCHANGED, which the headers give only to programs for Windows 8.
constexpr DWORD liveRegionChanged = 0x8019;

// The kind is tested before the cast, since static_cast checks nothing and only a Label has
// isLive().
bool isLiveLabel(const Control &control) {
    return control.kind() == Control::Kind::Label && static_cast<const Label &>(control).isLive();
}

// Does not test sysAllocString itself: its callers are methods of Object, which answer() creates
// only after ready() has passed. The string belongs to whoever receives it. An empty text still
// gives a string, so null means that memory ran out.
BSTR allocated(const Text &text) {
    const std::wstring wide(text.begin(), text.end());
    return libraries().sysAllocString(wide.c_str());
}

// Gives up the reference held by an interface variant; the two interface types share the union's
// pointer, so punkVal serves for both. Setting VT_EMPTY makes a second call harmless. Other types
// that own memory, such as strings, are not freed, so the lists must hold only ids and interfaces.
void clear(VARIANT &value) {
    if ((value.vt == VT_DISPATCH || value.vt == VT_UNKNOWN) && value.punkVal)
        value.punkVal->Release();
    value.vt = VT_EMPTY;
}

// Adds a reference for the new holder, so both variants must be cleared in their turn. What the
// target held before is overwritten without a release, because Next() writes into a caller's array
// that may hold anything; a target in use has to be cleared first.
void copy(const VARIANT &from, VARIANT &to) {
    to = from;
    if ((to.vt == VT_DISPATCH || to.vt == VT_UNKNOWN) && to.punkVal)
        to.punkVal->AddRef();
}

// Wraps any number that travels as VT_I4: child ids, but also roles and state flags.
VARIANT childVariant(LONG id) {
    VARIANT value{};
    value.vt = VT_I4;
    value.lVal = id;
    return value;
}

// The IUnknown of an object that offers one interface besides it: counted, and deleted with
// its last reference.
template<typename Interface> class Unknown : public Interface {
public:
    explicit Unknown(const IID &iid)
        : m_iid(iid) {}
    // COM interfaces have no virtual destructor of their own. This one lets the delete in
    // Release() reach the derived class, so that ChildList clears its variants and Object lets go
    // of the standard object.
    virtual ~Unknown() = default;
    Unknown(const Unknown &) = delete;
    Unknown &operator=(const Unknown &) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void **out) override {
        // Only the interface given to the constructor is known here; a class offering more, as
        // Object does, has to override this.
        if (iid == __uuidof(IUnknown) || iid == m_iid) {
            *out = static_cast<Interface *>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++m_references); }
    ULONG STDMETHODCALLTYPE Release() override {
        // The count is kept in a local because the member is gone after the delete. It is a plain
        // number, not an interlocked one, so references must be taken and dropped on one thread.
        const long left = --m_references;
        if (left == 0)
            delete this;
        return static_cast<ULONG>(left);
    }

private:
    IID m_iid;
    // Starts at one: whoever calls new owns that reference and must release it.
    long m_references = 1;
};

// A list of children handed out one after another.
class ChildList : public Unknown<IEnumVARIANT> {
public:
    ChildList()
        : Unknown(__uuidof(IEnumVARIANT)) {}
    ~ChildList() override {
        for (VARIANT &child : m_children)
            clear(child);
    }

    // Hands out copies with references of their own, which the caller clears. S_FALSE means fewer
    // than asked: with 5 children and the position at 3, a request for 4 gives 2, sets fetched to
    // 2 and leaves the position at 5.
    HRESULT STDMETHODCALLTYPE Next(ULONG count, VARIANT *out, ULONG *fetched) override {
        ULONG given = 0;
        for (; given < count && m_next < m_children.size(); ++given, ++m_next)
            copy(m_children[m_next], out[given]);
        if (fetched)
            *fetched = given;
        return given == count ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE Skip(ULONG count) override {
        // Landing exactly on the end still succeeds: from position 3 of 5, skipping 2 gives S_OK,
        // while skipping 3 reaches 6, is put back to 5 and gives S_FALSE.
        m_next += count;
        if (m_next <= m_children.size())
            return S_OK;
        m_next = m_children.size();
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE Reset() override {
        m_next = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Clone(IEnumVARIANT **out) override {
        // The copy starts with one reference, which passes to the caller, and continues from the
        // same position with its own references to the children.
        auto *list = new ChildList;
        list->take(m_children, m_next);
        *out = list;
        return S_OK;
    }

protected:
    // Replaces the list and sets the position. The old entries are released before the new ones
    // are copied, so the argument must not be this list's own vector.
    void take(const std::vector<VARIANT> &children, std::size_t next) {
        for (VARIANT &child : m_children)
            clear(child);
        m_children.resize(children.size());
        for (std::size_t i = 0; i < children.size(); ++i)
            copy(children[i], m_children[i]);
        m_next = next;
    }
    std::vector<VARIANT> &children() { return m_children; }

private:
    std::vector<VARIANT> m_children;
    std::size_t m_next = 0;
};

} // namespace

// Names the same object and child id that Notes marks, so a reader following the event to the
// label finds the polite setting there.
void announceLiveChange(HWND label) {
    NotifyWinEvent(liveRegionChanged, label, OBJID_CLIENT, CHILDID_SELF);
}

// Live labels marked polite through the annotation service, which the standard objects of
// their windows consult; the marks come off before the windows go.
class WindowAccessible::Notes {
public:
    // Takes over the caller's reference to the service and drops it in the destructor. Labels are
    // looked at once, here; one that becomes live later is not marked.
    Notes(IAccPropServices *services, const ChildWindows &children)
        : m_services(services) {
        VARIANT polite{};
        polite.vt = VT_I4;
        polite.lVal = politeLiveSetting;
        for (const auto &[hwnd, control] : children) {
            if (!isLiveLabel(*control))
                continue;
            m_services->SetHwndProp(hwnd, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF,
                                    liveSettingProperty, polite);
            // Remembered so that the destructor clears exactly the windows marked here, without
            // asking the controls again.
            m_marked.push_back(hwnd);
        }
    }
    ~Notes() {
        for (HWND hwnd : m_marked)
            m_services->ClearHwndProps(hwnd, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF,
                                       &liveSettingProperty, 1);
        m_services->Release();
    }
    Notes(const Notes &) = delete;
    Notes &operator=(const Notes &) = delete;

private:
    IAccPropServices *m_services;
    std::vector<HWND> m_marked;
};

// The standard object answers for the window and its child windows; the drawn focus stops
// are simple children with ids 1 .. n, listed first.
class WindowAccessible::Object final : public IAccessible, public ChildList {
public:
    // Takes over the reference to the standard object. The description is kept by address, so its
    // text must stay alive until disconnect().
    Object(HWND hwnd, DrawnFocusStops *stops, const Text &description, IAccessible *standard)
        : m_hwnd(hwnd)
        , m_stops(stops)
        , m_description(&description)
        , m_standard(standard) {}
    ~Object() override { disconnect(); }

    // The window is going: every later call fails as a vanished object's does.
    void disconnect() {
        m_connected = false;
        m_stops = nullptr;
        m_description = nullptr;
        if (m_standard)
            m_standard->Release();
        m_standard = nullptr;
    }

    // Both bases derive from IUnknown, so a plain conversion would be ambiguous. IUnknown is
    // answered through the IAccessible side each time, because COM compares that pointer to tell
    // whether two interfaces belong to one object.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void **out) override {
        if (iid == __uuidof(IUnknown) || iid == __uuidof(IDispatch) ||
            iid == __uuidof(IAccessible)) {
            *out = static_cast<IAccessible *>(this);
        } else if (iid == __uuidof(IEnumVARIANT)) {
            *out = static_cast<IEnumVARIANT *>(this);
        } else {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    // Both inherited IUnknown sides lead to the one count in ChildList, so a reference taken
    // through either interface keeps the whole object.
    ULONG STDMETHODCALLTYPE AddRef() override { return ChildList::AddRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return ChildList::Release(); }

    // Takes a fresh snapshot: the stops' ids, then whatever the standard object lists. With 2
    // stops and 3 standard children the reader gets 5 entries. Child windows that come or go later
    // show only after another Reset().
    HRESULT STDMETHODCALLTYPE Reset() override {
        if (!m_connected)
            return RPC_E_DISCONNECTED;
        std::vector<VARIANT> children;
        for (int i = 0; i < stopCount(); ++i)
            children.push_back(childVariant(childId(i)));
        IEnumVARIANT *standard = nullptr;
        if (SUCCEEDED(m_standard->QueryInterface(__uuidof(IEnumVARIANT),
                                                 reinterpret_cast<void **>(&standard)))) {
            standard->Reset();
            VARIANT child{};
            ULONG fetched = 0;
            // The reference in each fetched variant moves into the vector along with it, so child
            // is not cleared between rounds.
            while (standard->Next(1, &child, &fetched) == S_OK && fetched == 1)
                children.push_back(child);
            standard->Release();
        }
        take(children, 0);
        // take() made its own references, so those gathered here are given back.
        for (VARIANT &child : children)
            clear(child);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Next(ULONG count, VARIANT *out, ULONG *fetched) override {
        if (!m_connected)
            return RPC_E_DISCONNECTED;
        // An empty list has usually not been filled yet, so a reader that calls Next() without
        // Reset() first still gets the children.
        if (children().empty())
            Reset();
        return ChildList::Next(count, out, fetched);
    }
    HRESULT STDMETHODCALLTYPE Clone(IEnumVARIANT **out) override {
        if (!m_connected)
            return RPC_E_DISCONNECTED;
        if (children().empty())
            Reset();
        // The result is a plain ChildList and not another Object: a snapshot that keeps its
        // entries after the window is gone.
        return ChildList::Clone(out);
    }

    // Late binding is not offered: no type information here, and the other IDispatch methods
    // refuse.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT *count) override {
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo **) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR *, UINT, LCID, DISPID *) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS *, VARIANT *,
                                     EXCEPINFO *, UINT *) override {
        return E_NOTIMPL;
    }

    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch **parent) override {
        if (!m_connected)
            return RPC_E_DISCONNECTED;
        return m_standard->get_accParent(parent);
    }
    HRESULT STDMETHODCALLTYPE get_accChildCount(long *count) override {
        if (!m_connected)
            return RPC_E_DISCONNECTED;
        // Stays 0 if the standard object fails, so the stops are counted all the same. With 2
        // stops and 3 child windows the answer is 5, to match what Reset() lists.
        long standard = 0;
        m_standard->get_accChildCount(&standard);
        *count = standard + stopCount();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch **out) override {
        if (!m_connected)
            return RPC_E_DISCONNECTED;
        // S_FALSE with a null object tells the reader that this child is a simple element, to be
        // asked about through this object by its id.
        if (stopOf(child) >= 0) {
            *out = nullptr;
            return S_FALSE;
        }
        return m_standard->get_accChild(child, out);
    }
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR *name) override {
        if (!m_connected)
            return RPC_E_DISCONNECTED;
        const int stop = stopOf(child);
        if (stop < 0)
            return m_standard->get_accName(child, name);
        *name = allocated(m_stops->stop(stop).accessibleName());
        return *name ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR *value) override {
        return forStandard(child, value, &IAccessible::get_accValue);
    }
    // Its own description: a dialog's text for a reader to read when it opens, or what a
    // control does.
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR *text) override {
        // The connection is tested first because m_description is null after disconnect(). An
        // empty description falls through to the standard object, which also answers for child ids
        // other than the window itself.
        if (m_connected && child.vt == VT_I4 && child.lVal == CHILDID_SELF &&
            !m_description->empty()) {
            *text = allocated(*m_description);
            return *text ? S_OK : E_OUTOFMEMORY;
        }
        return forStandard(child, text, &IAccessible::get_accDescription);
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR *text) override {
        return forStandard(child, text, &IAccessible::get_accHelp);
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR *text) override {
        return forStandard(child, text, &IAccessible::get_accKeyboardShortcut);
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR *text) override {
        return forStandard(child, text, &IAccessible::get_accDefaultAction);
    }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR *file, VARIANT child, long *topic) override {
        if (!m_connected)
            return RPC_E_DISCONNECTED;
        // Stops have no help topic, so both results are cleared and S_FALSE returned.
        if (stopOf(child) < 0)
            return m_standard->get_accHelpTopic(file, child, topic);
        *file = nullptr;
        *topic = 0;
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT *role) override {
        if (!m_connected)
            return RPC_E_DISCONNECTED;
        if (stopOf(child) < 0)
            return m_standard->get_accRole(child, role);
        *role = childVariant(ROLE_SYSTEM_GRAPHIC);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT *state) override {
        if (!m_connected)
            return RPC_E_DISCONNECTED;
        const int stop = stopOf(child);
        if (stop < 0)
            return m_standard->get_accState(child, state);
        // Built afresh for each question, as focus, visibility and scrolling change between them.
        LONG flags = STATE_SYSTEM_FOCUSABLE;
        if (focused() == stop)
            flags |= STATE_SYSTEM_FOCUSED;
        if (!m_stops->stop(stop).isVisible())
            flags |= STATE_SYSTEM_INVISIBLE;
        RECT client{};
        GetClientRect(m_hwnd, &client);
        // The stop's rectangle is in client coordinates, like the client area. In an area 400
        // wide, a stop from 390 to 430 still overlaps, while one from 400 to 440 only touches the
        // edge, has no overlap and counts as off screen.
        RECT place = m_stops->stopRect(stop);
        RECT shown{};
        if (!IntersectRect(&shown, &place, &client))
            flags |= STATE_SYSTEM_OFFSCREEN;
        *state = childVariant(flags);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT *out) override {
        if (!m_connected)
            return RPC_E_DISCONNECTED;
        // With no stop focused the standard object answers, since the focus may lie in a child
        // window.
        const int stop = focused();
        if (stop < 0)
            return m_standard->get_accFocus(out);
        *out = childVariant(childId(stop));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT *out) override {
        if (!m_connected)
            return RPC_E_DISCONNECTED;
        return m_standard->get_accSelection(out);
    }
    HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override {
        if (!m_connected)
            return RPC_E_DISCONNECTED;
        const int stop = stopOf(child);
        if (stop < 0)
            return m_standard->accSelect(flags, child);
        // Compared as a whole: a drawn stop can take the focus but cannot be selected, so the flag
        // combined with others is refused too.
        if (flags != SELFLAG_TAKEFOCUS)
            return E_INVALIDARG;
        m_stops->focusStop(stop);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accLocation(long *left, long *top, long *width, long *height,
                                          VARIANT child) override {
        if (!m_connected)
            return RPC_E_DISCONNECTED;
        const int stop = stopOf(child);
        if (stop < 0)
            return m_standard->accLocation(left, top, width, height, child);
        const RECT place = m_stops->stopRect(stop);
        // Only the corner needs converting; the size is the same on the screen. With the client
        // area at 300,200, a stop from 10,20 to 110,60 is reported at 310,220, sized 100 by 40.
        POINT origin{place.left, place.top};
        ClientToScreen(m_hwnd, &origin);
        *left = origin.x;
        *top = origin.y;
        *width = place.right - place.left;
        *height = place.bottom - place.top;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT *end) override {
        if (!m_connected)
            return RPC_E_DISCONNECTED;
        const int stop = stopOf(start);
        if (stop < 0)
            return m_standard->accNavigate(direction, start, end);
        // Stops lead only to one another, in index order. From id 3 of 3, next gives index 3,
        // which is out of range, so the answer is empty with S_FALSE. Other directions give -1 and
        // end the same way.
        const int to = direction == NAVDIR_NEXT       ? stop + 1
                       : direction == NAVDIR_PREVIOUS ? stop - 1
                                                      : -1;
        if (to < 0 || to >= stopCount()) {
            end->vt = VT_EMPTY;
            return S_FALSE;
        }
        *end = childVariant(childId(to));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT *out) override {
        if (!m_connected)
            return RPC_E_DISCONNECTED;
        POINT at{x, y};
        ScreenToClient(m_hwnd, &at);
        // Goes backwards, so where two stops overlap the later one wins. Hidden stops are passed
        // over, and a point on no stop goes to the standard object.
        for (int i = stopCount() - 1; i >= 0; --i) {
            const RECT place = m_stops->stopRect(i);
            if (m_stops->stop(i).isVisible() && PtInRect(&place, at)) {
                *out = childVariant(childId(i));
                return S_OK;
            }
        }
        return m_standard->accHitTest(x, y, out);
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
        if (!m_connected)
            return RPC_E_DISCONNECTED;
        // Tells the reader that a stop has no default action, in keeping with
        // get_accDefaultAction(), which gives no text for one.
        if (stopOf(child) >= 0)
            return DISP_E_MEMBERNOTFOUND;
        return m_standard->accDoDefaultAction(child);
    }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

private:
    // Turns a child id into a stop's index, or -1 for whatever the standard object must answer.
    // With 3 stops, ids 1 to 3 give 0 to 2; id 0, the window itself, id 4 and any variant that is
    // not a VT_I4 give -1.
    int stopOf(const VARIANT &child) const {
        if (child.vt != VT_I4 || child.lVal < 1 || child.lVal > stopCount())
            return -1;
        return child.lVal - 1;
    }
    // Without stops the count is 0, so stopOf() gives -1 for any child and the callers never reach
    // m_stops through a null pointer.
    int stopCount() const { return m_stops ? m_stops->stopCount() : 0; }
    int focused() const { return m_stops ? m_stops->focusedStop() : -1; }
    // A text the drawn stops have none of.
    HRESULT forStandard(VARIANT child, BSTR *out,
                        HRESULT (STDMETHODCALLTYPE IAccessible::*ask)(VARIANT, BSTR *)) {
        if (!m_connected)
            return RPC_E_DISCONNECTED;
        if (stopOf(child) < 0)
            return (m_standard->*ask)(child, out);
        *out = nullptr;
        return S_FALSE;
    }

    HWND m_hwnd;
    // Cleared for good by disconnect(). Methods that use the standard object test it first, since
    // m_standard is null from then on.
    bool m_connected = true;
    // None for a control's window.
    DrawnFocusStops *m_stops;
    const Text *m_description;
    // The one counted reference to oleacc's object, released in disconnect().
    IAccessible *m_standard;
};

WindowAccessible::WindowAccessible(HWND hwnd, DrawnFocusStops *stops, const Text &description,
                                   ChildWindows children)
    : m_hwnd(hwnd)
    , m_stops(stops)
    , m_description(description)
    , m_children(std::move(children)) {}

WindowAccessible::~WindowAccessible() {
    // The marks are cleared first, by window handle, so this must run while the child windows
    // still exist.
    m_notes.reset();
    if (!m_object)
        return;
    // Disconnecting has to come before the release: a reader may hold further references, and the
    // object then lives on, answering with RPC_E_DISCONNECTED instead of reaching into a window
    // that is gone.
    m_object->disconnect();
    m_object->Release();
}

// Whatever a reader asks first, the child windows are annotated before it reads them.
LRESULT WindowAccessible::answer(WPARAM wParam, LPARAM lParam) {
    // A result of 0 means that nothing was answered, and describedProc() then lets the window's
    // own procedure reply.
    const Libraries &dlls = libraries();
    if (!dlls.ready())
        return 0;
    if (!m_notes && !m_children.empty() && dlls.coCreateInstance) {
        IAccPropServices *services = nullptr;
        if (SUCCEEDED(dlls.coCreateInstance(accPropServicesClass, nullptr, CLSCTX_INPROC_SERVER,
                                            accPropServicesInterface,
                                            reinterpret_cast<void **>(&services))))
            m_notes = std::make_unique<Notes>(services, m_children);
    }
    // Cut to 32 bits before comparing: OBJID_CLIENT is negative, and a 64-bit lParam may carry it
    // without the sign extended.
    if (static_cast<LONG>(lParam) != OBJID_CLIENT)
        return 0;
    if (!m_object) {
        IAccessible *standard = nullptr;
        if (FAILED(dlls.createStdAccessibleObject(m_hwnd, OBJID_CLIENT, __uuidof(IAccessible),
                                                  reinterpret_cast<void **>(&standard))))
            return 0;
        // The first reference stays with this class until its destructor; the standard object's
        // reference passes to the new one.
        m_object = new Object(m_hwnd, m_stops, m_description, standard);
    }
    // Takes the references it needs for the reader, so the same object can be handed out again at
    // the next request.
    return dlls.lresultFromObject(__uuidof(IAccessible), wParam,
                                  static_cast<IAccessible *>(m_object));
}

namespace {

constexpr wchar_t describedProperty[] = L"PotetokoDescribed";

// What a control's window keeps to answer readers with the control's description.
struct Described {
    // The procedure the window had before, still called for whatever is not answered here.
    WNDPROC original;
    // Held by reference, so the control must outlive its window.
    const Control &control;
    WindowAccessible accessible;
};

// Without a description the window answers as Windows made it.
LRESULT CALLBACK describedProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto *described = static_cast<Described *>(GetPropW(hwnd, describedProperty));
    // Copied out because described may be deleted below, while the last line still needs the
    // procedure.
    const WNDPROC original = described->original;
    if (message == WM_GETOBJECT && !described->control.accessibleDescription().empty()) {
        if (const LRESULT answer = described->accessible.answer(wParam, lParam))
            return answer;
    } else if (message == WM_NCDESTROY) {
        // WM_NCDESTROY is the last message a window gets. The procedure is put back before the
        // property goes, since this one cannot run without it; deleting the state also disconnects
        // the accessible object.
        SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
        RemovePropW(hwnd, describedProperty);
        delete described;
    }
    return CallWindowProcW(original, hwnd, message, wParam, lParam);
}

} // namespace

// Call once for each child window: the state made here is freed by describedProc() when the window
// is destroyed.
void describeChild(HWND child, const Control &control) {
    auto *described =
        new Described{reinterpret_cast<WNDPROC>(GetWindowLongPtrW(child, GWLP_WNDPROC)), control,
                      WindowAccessible(child, nullptr, control.accessibleDescription())};
    // The property has to be set before the procedure is swapped, because describedProc() reads it
    // at each message without testing for null.
    SetPropW(child, describedProperty, described);
    SetWindowLongPtrW(child, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&describedProc));
}

} // namespace ui::win32
