#pragma once

#include "color.h"
#include "controls.h"
#include "picture.h"

#include <windows.h>

#include <array>
#include <vector>

namespace ui::win32 {

// The GDI objects a window paints with, each made once and kept until the scale or the colour
// scheme changes, so that painting a frame of a race makes none.
// The picture as an icon of that size, scaled as the pictures are, its transparent pixels left out.
HICON makeIcon(const Bitmap &art, int width, int height);

class PaintTools {
public:
    PaintTools();
    ~PaintTools();
    PaintTools(const PaintTools &) = delete;
    PaintTools &operator=(const PaintTools &) = delete;

    // The design's fonts at this many dots per inch.
    void makeFonts(int dpi);
    HFONT font(FontSize size) const { return m_fonts[static_cast<int>(size)]; }

    HBRUSH brush(Rgb color);

    // The picture scaled to fill width x height pixels, nearest-neighbour, its transparent
    // pixels in the face colour, as a bitmap to copy from.
    HBITMAP picture(const Picture &picture, int width, int height, Rgb face);

    // A dotted pen, for the focus mark.
    HPEN focusPen() const { return m_focusPen; }

    // Made afresh once the scheme has changed: brushes, and pictures whose transparent pixels
    // show a system colour.
    void forgetColors();
    void forgetPictures();

private:
    struct Scaled {
        Picture source;
        int width;
        int height;
        Rgb face;
        HBITMAP bitmap;
    };

    std::array<HFONT, 4> m_fonts{};
    std::vector<std::pair<COLORREF, HBRUSH>> m_brushes;
    std::vector<Scaled> m_pictures;
    HPEN m_focusPen = nullptr;
};

} // namespace ui::win32
