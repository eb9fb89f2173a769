// What a screen reader reads of a window through its accessible objects, asked in the program's
// own process as a reader's request arrives: the dialog's description, which carries its text,
// and a control's description beside its name.
#include "about_dialog.h"
#include "system_desktop.h"

#include <doctest.h>

#include <oleacc.h>

#include <string>
#include <string_view>

namespace {

BOOL CALLBACK findOk(HWND child, LPARAM out) {
    wchar_t text[8] = {};
    GetWindowTextW(child, text, 8);
    if (std::wstring_view(text) != L"OK")
        return TRUE;
    *reinterpret_cast<HWND *>(out) = child;
    return FALSE;
}

enum class Asked { Name, Description };

// What the client area's object of the window says of itself, or "(none)".
std::wstring textOf(HWND hwnd, Asked asked) {
    IAccessible *object = nullptr;
    if (FAILED(AccessibleObjectFromWindow(hwnd, static_cast<DWORD>(OBJID_CLIENT),
                                          __uuidof(IAccessible),
                                          reinterpret_cast<void **>(&object))))
        return L"(no object)";
    VARIANT self{};
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR text = nullptr;
    const HRESULT answer = asked == Asked::Name ? object->get_accName(self, &text)
                                                : object->get_accDescription(self, &text);
    const std::wstring out = SUCCEEDED(answer) && text ? std::wstring(text) : L"(none)";
    SysFreeString(text);
    object->Release();
    return out;
}

} // namespace

TEST_CASE("aDialogAndItsControlsGiveReadersTheirDescriptions") {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    {
        ui::win32::SystemDesktop desktop(GetModuleHandleW(nullptr));
        ui::AboutDialog about(desktop);
        about.setAccessibleDescription(u"ぽてとこ ﾊﾞｰｼﾞｮﾝ 1.0.2");
        desktop.show(about);
        const HWND dialog = FindWindowW(L"PotetokoDialog", nullptr);
        REQUIRE(dialog);
        HWND ok = nullptr;
        EnumChildWindows(dialog, findOk, reinterpret_cast<LPARAM>(&ok));
        REQUIRE(ok);

        CHECK(textOf(dialog, Asked::Description) == L"ぽてとこ ﾊﾞｰｼﾞｮﾝ 1.0.2");
        // Without a description of its own, the button says what Windows says of it.
        CHECK(textOf(ok, Asked::Name) == L"OK");
        CHECK(textOf(ok, Asked::Description) == L"(none)");
        // Changed while the dialog is open, the next question gets the new text.
        about.setAccessibleDescription(u"がんばって予想してねっ。");
        about.okButton->setAccessibleDescription(u"閉じる");
        CHECK(textOf(dialog, Asked::Description) == L"がんばって予想してねっ。");
        CHECK(textOf(ok, Asked::Description) == L"閉じる");
        CHECK(textOf(ok, Asked::Name) == L"OK");
        desktop.close(about);
    }
    CoUninitialize();
}
