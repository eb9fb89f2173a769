/*
 * Turns BMP and ICO bytes into top-down ARGB bitmaps. Each public decoder checks its own container
 * and passes the DIB inside to decodeDib; a failed check on the way gives an empty bitmap.
 * framePicture and iconPicture wrap the decoded asset in a new shared object, so even a failed
 * decode gives a non-null Picture.
 */
#include "picture.h"

#include "asset_files.h"

namespace ui {

namespace {

// Little-endian, with no bounds check: callers test the size first. The unsigned result lets u32At
// shift the upper half by 16 without signed overflow.
std::uint32_t u16At(std::span<const std::uint8_t> data, std::size_t at) {
    return data[at] | data[at + 1] << 8;
}

std::uint32_t u32At(std::span<const std::uint8_t> data, std::size_t at) {
    return u16At(data, at) | u16At(data, at + 2) << 16;
}

std::int32_t s32At(std::span<const std::uint8_t> data, std::size_t at) {
    return static_cast<std::int32_t>(u32At(data, at));
}

// A BITMAPINFOHEADER with its palette and pixels. Icons store the colour rows and then the
// one-bit mask rows, with the height of both together.
Bitmap decodeDib(std::span<const std::uint8_t> dib, bool withMask, std::size_t pixelsAt) {
    if (dib.size() < 40 || u32At(dib, 0) < 40)
        return {};
    const std::size_t headerSize = u32At(dib, 0);
    const int width = s32At(dib, 4);
    int height = s32At(dib, 8);
    const unsigned bits = u16At(dib, 14);
    const std::uint32_t compression = u32At(dib, 16);
    std::uint32_t colours = u32At(dib, 32);
    if (withMask)
        height /= 2;
    // A negative height, which marks a top-down DIB, is refused here too, so the loop below can
    // count on bottom-up rows.
    if (width <= 0 || height <= 0 || width > 1024 || height > 1024 || compression != 0 ||
        (bits != 8 && bits != 4))
        return {};
    // Zero means a full palette, 16 or 256 entries.
    if (colours == 0)
        colours = 1u << bits;
    if (colours > (1u << bits) || dib.size() < headerSize + 4 * colours)
        return {};
    const std::size_t paletteAt = headerSize;
    if (pixelsAt == 0)
        pixelsAt = paletteAt + 4 * colours;
    // Rows are padded to whole 4-byte words: 33 pixels at 4 bits are 132 bits, so 20 bytes.
    const std::size_t stride = ((std::size_t(width) * bits + 31) / 32) * 4;
    const std::size_t maskStride = ((std::size_t(width) + 31) / 32) * 4;
    const std::size_t needed = pixelsAt + stride * height + (withMask ? maskStride * height : 0);
    if (dib.size() < needed)
        return {};

    Bitmap bitmap{width, height, std::vector<std::uint32_t>(std::size_t(width) * height)};
    for (int row = 0; row < height; ++row) {
        // Rows are stored bottom up.
        const std::size_t rowAt = pixelsAt + stride * (height - 1 - row);
        const std::size_t maskAt = pixelsAt + stride * height + maskStride * (height - 1 - row);
        for (int x = 0; x < width; ++x) {
            unsigned index =
                bits == 8 ? dib[rowAt + x] : (dib[rowAt + x / 2] >> (x % 2 == 0 ? 4 : 0)) & 0x0F;
            // A short palette can leave indices without an entry; one such pixel rejects the whole
            // picture.
            if (index >= colours)
                return {};
            const std::size_t entry = paletteAt + 4 * index;
            std::uint32_t argb =
                0xFF000000u | dib[entry + 2] << 16 | dib[entry + 1] << 8 | dib[entry];
            // The leftmost pixel is the top bit: x = 10 reads bit 5 of byte 1. A set bit makes the
            // pixel transparent.
            if (withMask && (dib[maskAt + x / 8] >> (7 - x % 8) & 1))
                argb = 0;
            bitmap.pixels[std::size_t(row) * width + x] = argb;
        }
    }
    return bitmap;
}

} // namespace

Bitmap decodeBmp(std::span<const std::uint8_t> file) {
    if (file.size() < 14 + 40 || file[0] != 'B' || file[1] != 'M')
        return {};
    const std::size_t pixelsAt = u32At(file, 10);
    // With at least 54 here, the offset passed on is never 0, which decodeDib would take as pixels
    // right after the palette.
    if (pixelsAt < 14 + 40 || pixelsAt > file.size())
        return {};
    // Offsets inside the DIB count from the start of the file.
    return decodeDib(file.subspan(14), false, pixelsAt - 14);
}

Bitmap decodeIco(std::span<const std::uint8_t> file) {
    if (file.size() < 6 + 16 || u16At(file, 0) != 0 || u16At(file, 2) != 1 || u16At(file, 4) < 1)
        return {};
    const std::size_t size = u32At(file, 6 + 8);
    const std::size_t at = u32At(file, 6 + 12);
    if (at > file.size() || size > file.size() - at)
        return {};
    return decodeDib(file.subspan(at, size), true, 0);
}

Picture framePicture(int horse, Frame frame) {
    // Frames lie in pairs by horse: horse 3, frame B is 2 * 2 + 1 = 5.
    const std::size_t index = std::size_t(2 * (horse - 1) + (frame == Frame::A ? 0 : 1));
    return std::make_shared<const Bitmap>(decodeBmp(assets::frameFiles[index]));
}

Picture iconPicture() {
    return std::make_shared<const Bitmap>(decodeIco(assets::iconFile));
}

} // namespace ui
