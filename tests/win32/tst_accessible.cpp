// What a screen reader reads of a window through its accessible object, asked in the program's
// own process as a reader's request arrives: the dialog's description, which carries its text.
#include "about_dialog.h"
#include "system_desktop.h"

#include <doctest.h>

#include <oleacc.h>

#include <string>

namespace {

// The description the client area's object of the window gives for itself, or "(none)".
std::wstring descriptionOf(HWND hwnd) {
    IAccessible *object = nullptr;
    if (FAILED(AccessibleObjectFromWindow(hwnd, static_cast<DWORD>(OBJID_CLIENT),
                                          __uuidof(IAccessible),
                                          reinterpret_cast<void **>(&object))))
        return L"(no object)";
    VARIANT self{};
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR text = nullptr;
    const HRESULT asked = object->get_accDescription(self, &text);
    const std::wstring out = SUCCEEDED(asked) && text ? std::wstring(text) : L"(none)";
    SysFreeString(text);
    object->Release();
    return out;
}

} // namespace

TEST_CASE("aDialogGivesReadersItsDescription") {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    {
        ui::win32::SystemDesktop desktop(GetModuleHandleW(nullptr));
        ui::AboutDialog about(desktop);
        about.setAccessibleDescription(u"ぽてとこ ﾊﾞｰｼﾞｮﾝ 1.0.2");
        desktop.show(about);
        const HWND dialog = FindWindowW(L"PotetokoDialog", nullptr);
        REQUIRE(dialog);

        CHECK(descriptionOf(dialog) == L"ぽてとこ ﾊﾞｰｼﾞｮﾝ 1.0.2");
        // Changed while the dialog is open, the next question gets the new text.
        about.setAccessibleDescription(u"がんばって予想してねっ。");
        CHECK(descriptionOf(dialog) == L"がんばって予想してねっ。");
        desktop.close(about);
    }
    CoUninitialize();
}
