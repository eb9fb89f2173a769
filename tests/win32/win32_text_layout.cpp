// The label captions laid out as the Windows front end draws them, in the design fonts as this
// machine resolves them (IPAPGothic under Wine), without a window.
#include "fonts.h"
#include "text_layout.h"

#include <doctest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

std::string utf8(std::wstring_view text) {
    std::string out(text.size() * 4 + 1, '\0');
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                      out.data(), static_cast<int>(out.size()), nullptr, nullptr);
    out.resize(static_cast<std::size_t>(n));
    return out;
}

int extent(HDC dc, std::wstring_view line) {
    SIZE size{};
    GetTextExtentPoint32W(dc, line.data(), static_cast<int>(line.size()), &size);
    return size.cx;
}

int widest(HDC dc, const std::vector<std::wstring_view> &lines) {
    int most = 0;
    for (std::wstring_view line : lines)
        most = std::max(most, extent(dc, line));
    return most;
}

std::wstring withoutSpaces(std::wstring_view text) {
    std::wstring out;
    for (wchar_t c : text) {
        if (c != L' ')
            out += c;
    }
    return out;
}

struct Case {
    const wchar_t *caption;
    ui::FontSize font;
    int widthTwips;
    int dpi;
    // Whether the caption overflows its box in the face as resolved here.
    bool overflows;
};

} // namespace

// The balance unit's "point" is wider than its 41 pixels in IPAPGothic at 19 px; the other captions
// of the board fit as they are, Japanese breaking anywhere and Latin at spaces.
TEST_CASE("a caption wider than its box is condensed to fit whole, at the same height") {
    const Case cases[] = {
        {L"point", ui::FontSize::Pt1425, 615, 96, true},
        {L"point", ui::FontSize::Pt1425, 615, 144, true},
        {L"30", ui::FontSize::Pt1425, 1095, 96, false},
        {L"ばいばいばいばいばいばい", ui::FontSize::Pt1425, 615, 96, false},
        {L"1 2 3 4 5 6", ui::FontSize::Pt1425, 255, 96, false},
        {L"れーす", ui::FontSize::Pt1575, 975, 96, false},
        {L"point point", ui::FontSize::Pt1425, 615, 96, true},
    };
    const HDC dc = CreateCompatibleDC(nullptr);
    REQUIRE(dc != nullptr);
    for (const Case &c : cases) {
        const std::wstring caption = c.caption;
        const int width = MulDiv(c.widthTwips, c.dpi, 1440);
        CAPTURE(utf8(caption));
        CAPTURE(c.dpi);
        const HFONT design = ui::win32::createDesignFont(c.font, c.dpi);
        const HGDIOBJ old = SelectObject(dc, design);
        TEXTMETRICW designMetrics{};
        GetTextMetricsW(dc, &designMetrics);
        const int natural = widest(dc, ui::win32::wrapLines(dc, caption, width));
        CHECK((natural > width) == c.overflows);

        const HFONT condensed = ui::win32::condensedFont(dc, caption, width);
        CHECK((condensed != nullptr) == c.overflows);
        if (condensed)
            SelectObject(dc, condensed);
        TEXTMETRICW metrics{};
        GetTextMetricsW(dc, &metrics);
        CHECK(metrics.tmHeight == designMetrics.tmHeight);
        const std::vector<std::wstring_view> lines = ui::win32::wrapLines(dc, caption, width);
        const int drawn = widest(dc, lines);
        CAPTURE(natural);
        CAPTURE(drawn);
        CHECK(drawn <= width);
        // Condensed no more than it takes: the widest line still fills most of the box.
        if (condensed)
            CHECK(drawn * 4 > width * 3);
        std::wstring joined;
        for (std::wstring_view line : lines)
            joined += line;
        CHECK(utf8(withoutSpaces(joined)) == utf8(withoutSpaces(caption)));

        SelectObject(dc, old);
        if (condensed)
            DeleteObject(condensed);
        DeleteObject(design);
    }
    DeleteDC(dc);
}
