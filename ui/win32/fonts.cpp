#include "fonts.h"

#include <initializer_list>
#include <string>

namespace ui::win32 {

namespace {

int CALLBACK noteFace(const LOGFONTW *, const TEXTMETRICW *, DWORD, LPARAM found) {
    *reinterpret_cast<bool *>(found) = true;
    return 0;
}

bool hasJapaneseFace(HDC dc, const wchar_t *face) {
    LOGFONTW wanted{};
    wanted.lfCharSet = SHIFTJIS_CHARSET;
    wcsncpy(wanted.lfFaceName, face, LF_FACESIZE - 1);
    bool found = false;
    EnumFontFamiliesExW(dc, &wanted, noteFace, reinterpret_cast<LPARAM>(&found), 0);
    return found;
}

int CALLBACK noteAnyGothic(const LOGFONTW *font, const TEXTMETRICW *, DWORD, LPARAM out) {
    auto &face = *reinterpret_cast<std::wstring *>(out);
    const std::wstring name = font->lfFaceName;
    // Vertical faces ("@...") lay text on its side; fixed-pitch ones are the wrong shape.
    if (name.empty() || name[0] == L'@' || (font->lfPitchAndFamily & 3) == FIXED_PITCH)
        return 1;
    face = name;
    return name.find(L"Gothic") == std::wstring::npos &&
           name.find(L"ゴシック") == std::wstring::npos;
}

// The first of the faces that is installed, else any Japanese proportional font, preferring
// a Gothic.
std::wstring resolveFace(std::initializer_list<const wchar_t *> faces) {
    HDC dc = GetDC(nullptr);
    std::wstring chosen;
    for (const wchar_t *face : faces) {
        if (hasJapaneseFace(dc, face)) {
            chosen = face;
            break;
        }
    }
    if (chosen.empty()) {
        LOGFONTW any{};
        any.lfCharSet = SHIFTJIS_CHARSET;
        EnumFontFamiliesExW(dc, &any, noteAnyGothic, reinterpret_cast<LPARAM>(&chosen), 0);
    }
    ReleaseDC(nullptr, dc);
    return chosen.empty() ? std::wstring(*faces.begin()) : chosen;
}

const std::wstring &designFace() {
    static const std::wstring face =
        resolveFace({L"ＭＳ Ｐゴシック", L"MS PGothic", L"Yu Gothic", L"Meiryo", L"IPAPGothic",
                     L"VL PGothic", L"Noto Sans CJK JP"});
    return face;
}

// Japanese Windows' own dialog font, then its successors.
const std::wstring &defaultFace() {
    static const std::wstring face =
        resolveFace({L"MS UI Gothic", L"Yu Gothic UI", L"Meiryo UI", L"ＭＳ Ｐゴシック",
                     L"MS PGothic", L"IPAPGothic", L"VL PGothic", L"Noto Sans CJK JP"});
    return face;
}

} // namespace

HFONT createDesignFont(FontSize size, int dpi) {
    const std::wstring &face = size == FontSize::Default ? defaultFace() : designFace();
    // A negative height asks for the em height, not the cell height.
    return CreateFontW(-MulDiv(emPixels(size), dpi, 96), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                       SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       VARIABLE_PITCH | FF_SWISS, face.c_str());
}

} // namespace ui::win32
