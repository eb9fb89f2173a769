#include "text_layout.h"

#include <algorithm>

namespace ui::win32 {

namespace {

// Latin letters, digits and signs hold together as a word; Japanese characters do not.
bool joinsWord(wchar_t c) {
    return c < 0x80 && c != L' ';
}

void wrapParagraph(HDC dc, std::wstring_view text, int width,
                   std::vector<std::wstring_view> &lines) {
    std::size_t start = 0;
    if (text.empty())
        lines.push_back(text);
    while (start < text.size()) {
        const std::wstring_view rest = text.substr(start);
        int fit = 0;
        SIZE size{};
        GetTextExtentExPointW(dc, rest.data(), static_cast<int>(rest.size()), width, &fit, nullptr,
                              &size);
        std::size_t cut = start + static_cast<std::size_t>(fit < 1 ? 1 : fit);
        std::size_t next = cut;
        // A Latin word goes whole onto the next line; one longer than the width stays whole on
        // a line of its own, for condensedFont() to fit.
        if (cut < text.size() && joinsWord(text[cut - 1]) && joinsWord(text[cut])) {
            const std::size_t space = text.rfind(L' ', cut - 1);
            if (space != std::wstring_view::npos && space >= start) {
                cut = space;
            } else {
                while (cut < text.size() && joinsWord(text[cut]))
                    ++cut;
            }
            next = cut;
        }
        std::wstring_view line = text.substr(start, cut - start);
        while (!line.empty() && line.back() == L' ')
            line.remove_suffix(1);
        lines.push_back(line);
        start = next;
        while (start < text.size() && text[start] == L' ')
            ++start;
    }
}

int widestLine(HDC dc, std::wstring_view text, int width) {
    int widest = 0;
    for (std::wstring_view line : wrapLines(dc, text, width)) {
        SIZE size{};
        GetTextExtentPoint32W(dc, line.data(), static_cast<int>(line.size()), &size);
        widest = std::max(widest, static_cast<int>(size.cx));
    }
    return widest;
}

} // namespace

std::vector<std::wstring_view> wrapLines(HDC dc, std::wstring_view text, int width) {
    std::vector<std::wstring_view> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = text.find_first_of(L"\r\n", start);
        if (end == std::wstring_view::npos) {
            if (start < text.size())
                wrapParagraph(dc, text.substr(start), width, lines);
            break;
        }
        wrapParagraph(dc, text.substr(start, end - start), width, lines);
        start = end + (text.substr(end, 2) == L"\r\n" ? 2 : 1);
    }
    return lines;
}

// Scaled from the average character width by how far the widest line overshoots, then
// narrowed a step at a time: glyph widths round differently at each size.
HFONT condensedFont(HDC dc, std::wstring_view text, int width) {
    const int widest = widestLine(dc, text, width);
    if (widest <= width || width <= 0)
        return nullptr;
    LOGFONTW face{};
    GetObjectW(GetCurrentObject(dc, OBJ_FONT), sizeof face, &face);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    int charWidth = std::max(1, MulDiv(metrics.tmAveCharWidth, width, widest));
    for (;;) {
        face.lfWidth = charWidth;
        const HFONT font = CreateFontIndirectW(&face);
        const HGDIOBJ old = SelectObject(dc, font);
        const bool fits = widestLine(dc, text, width) <= width;
        SelectObject(dc, old);
        if (fits || charWidth == 1)
            return font;
        DeleteObject(font);
        --charWidth;
    }
}

} // namespace ui::win32
