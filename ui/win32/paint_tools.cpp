#include "paint_tools.h"

#include "fonts.h"

#include <cstdint>

namespace ui::win32 {

namespace {

COLORREF colorRef(Rgb color) {
    return RGB(color.r, color.g, color.b);
}

// Each device pixel takes the picture pixel under its centre, the one before where the centre
// falls on the line between two, so only the picture's own colours appear: at a whole-number
// scale every picture pixel becomes an equal square, at a fractional one some rows and columns
// are one device pixel wider than others, never blurred.
int sourceIndex(int device, int sourceSize, int deviceSize) {
    return static_cast<int>(((2LL * device + 1) * sourceSize - 1) / (2LL * deviceSize));
}

// A top-down 32-bit bitmap of width x height, each pixel made by `pixel` from the picture
// pixel under it.
template<typename Pixel>
HBITMAP scaledBitmap(const Bitmap &source, int width, int height, Pixel pixel) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void *bits = nullptr;
    const HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap)
        return nullptr;
    auto *out = static_cast<std::uint32_t *>(bits);
    for (int y = 0; y < height; ++y) {
        const int sy = sourceIndex(y, source.height, height);
        for (int x = 0; x < width; ++x)
            out[std::size_t(y) * width + x] =
                pixel(source.at(sourceIndex(x, source.width, width), sy));
    }
    GdiFlush();
    return bitmap;
}

HBITMAP scaledBitmap(const Bitmap &source, int width, int height, Rgb face) {
    const std::uint32_t faceValue =
        std::uint32_t(face.r) << 16 | std::uint32_t(face.g) << 8 | std::uint32_t(face.b);
    return scaledBitmap(source, width, height, [faceValue](std::uint32_t pixel) {
        return (pixel >> 24) == 0 ? faceValue : pixel & 0xFFFFFFu;
    });
}

} // namespace

// The colours carry the alpha of the picture's mask; the mask bitmap says the same for
// Windows that draw icons without alpha.
HICON makeIcon(const Bitmap &art, int width, int height) {
    if (art.width == 0 || art.height == 0 || width <= 0 || height <= 0)
        return nullptr;
    const HBITMAP color = scaledBitmap(
        art, width, height, [](std::uint32_t pixel) { return (pixel >> 24) == 0 ? 0u : pixel; });
    const int stride = (width + 15) / 16 * 2;
    std::vector<std::uint8_t> bits(std::size_t(stride) * height, 0);
    for (int y = 0; y < height; ++y) {
        const int sy = sourceIndex(y, art.height, height);
        for (int x = 0; x < width; ++x) {
            if ((art.at(sourceIndex(x, art.width, width), sy) >> 24) == 0)
                bits[std::size_t(y) * stride + x / 8] |= std::uint8_t(0x80 >> (x % 8));
        }
    }
    const HBITMAP mask = CreateBitmap(width, height, 1, 1, bits.data());
    ICONINFO info{};
    info.fIcon = TRUE;
    info.hbmMask = mask;
    info.hbmColor = color;
    const HICON icon = color && mask ? CreateIconIndirect(&info) : nullptr;
    DeleteObject(color);
    DeleteObject(mask);
    return icon;
}

PaintTools::PaintTools() {
    const LOGBRUSH dots{BS_SOLID, RGB(0, 0, 0), 0};
    m_focusPen = ExtCreatePen(PS_COSMETIC | PS_ALTERNATE, 1, &dots, 0, nullptr);
}

PaintTools::~PaintTools() {
    for (HFONT font : m_fonts)
        DeleteObject(font);
    forgetColors();
    forgetPictures();
    DeleteObject(m_focusPen);
}

void PaintTools::makeFonts(int dpi) {
    for (FontSize size : {FontSize::Default, FontSize::Pt12, FontSize::Pt1425, FontSize::Pt1575}) {
        HFONT &font = m_fonts[static_cast<int>(size)];
        DeleteObject(font);
        font = createDesignFont(size, dpi);
    }
}

HBRUSH PaintTools::brush(Rgb color) {
    const COLORREF value = colorRef(color);
    for (const auto &[made, brush] : m_brushes) {
        if (made == value)
            return brush;
    }
    const HBRUSH made = CreateSolidBrush(value);
    m_brushes.emplace_back(value, made);
    return made;
}

HBITMAP PaintTools::picture(const Picture &picture, int width, int height, Rgb face) {
    if (!picture || picture->width == 0 || picture->height == 0 || width <= 0 || height <= 0)
        return nullptr;
    for (const Scaled &scaled : m_pictures) {
        if (scaled.source == picture && scaled.width == width && scaled.height == height &&
            scaled.face == face)
            return scaled.bitmap;
    }
    const HBITMAP bitmap = scaledBitmap(*picture, width, height, face);
    m_pictures.push_back({picture, width, height, face, bitmap});
    return bitmap;
}

void PaintTools::forgetColors() {
    for (const auto &[value, brush] : m_brushes)
        DeleteObject(brush);
    m_brushes.clear();
}

void PaintTools::forgetPictures() {
    for (const Scaled &scaled : m_pictures)
        DeleteObject(scaled.bitmap);
    m_pictures.clear();
}

} // namespace ui::win32
