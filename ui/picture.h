#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace ui {

// A picture's pixels, 0xAARRGGBB, rows from the top. Alpha is 0 or 255: icons have a mask.
struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    std::uint32_t at(int x, int y) const { return pixels[std::size_t(y) * width + x]; }
};

// Pictures are shared by reference: two boxes showing one picture hold the same object, and
// that identity, not the pixels, is what tells frames apart.
using Picture = std::shared_ptr<const Bitmap>;

// Uncompressed 8-bit palette bitmaps, and 4-bit icons with their transparency mask; anything
// else, or a file cut short, gives an empty bitmap.
Bitmap decodeBmp(std::span<const std::uint8_t> file);
Bitmap decodeIco(std::span<const std::uint8_t> file);

enum class Frame { A, B };

// Horse k's frame (k = 1..6), decoded afresh each call: every call is a picture of its own.
Picture framePicture(int horse, Frame frame);
// The program's 32 x 32 icon.
Picture iconPicture();

} // namespace ui
