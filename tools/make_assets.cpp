// Draws the game's pixel art and writes every asset file into the directory given as argument.
// BMP and ICO are written byte by byte so that the output never depends on the Qt version.

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <utility>

namespace {

constexpr int kFrameWidth = 58;
constexpr int kFrameHeight = 41;
constexpr int kSharedRows = 28;
constexpr int kLegRows = kFrameHeight - kSharedRows;
constexpr int kIconSize = 32;

// '#' outline, 'o' body colour, '.' turf (transparent in the icon).
// The horse faces right; both frames share every row above the legs.
constexpr std::array<std::string_view, kSharedRows> kHorse = {
    ".........................................#..#.............",
    "........................................#o##o#............",
    ".......................................##ooooo####........",
    "......................................##oooooooooo###.....",
    "......................................##ooo##oooooooo#....",
    "......................................##ooo##ooooooooo#...",
    "......................................##oooooooooooo#o#...",
    "......................................##oooooooooooooo#...",
    "......................................##oooo##########....",
    "......................................##oooo#.............",
    "......................................##oooo#.............",
    "................################......##oooo#.............",
    "..........######oooooooooooooooo########ooooo#............",
    ".......###oooooooooooooooooooooooooooooooooooo#...........",
    "....###ooooooooooooooooooooooooooooooooooooooo#...........",
    "..####ooooooooooooooooooooooooooooooooooooooooo#..........",
    ".####oooooooooooooooooooooooooooooooooooooooooo#..........",
    "####ooooooooooooooooooooooooooooooooooooooooooo#..........",
    "###oooooooooooooooooooooooooooooooooooooooooooo#..........",
    "###oooooooooooooooooooooooooooooooooooooooooooo#..........",
    "###oooooooooooooooooooooooooooooooooooooooooooo#..........",
    "###ooooooooooooooooooooooooooooooooooooooooooo#...........",
    "###oooooooooooooooooooooooooooooooooooooooooo#............",
    "##.##oooooooooooooooooooooooooooooooooooooo##.............",
    "##...##oooooooooooooooooooooooooooooooooo##...............",
    "##.....###oooooooooooooooooooooooooooo###.................",
    "#.........######ooooooooooooooooo#####....................",
    "...............#ooo###########ooo#........................",
};

constexpr std::array<std::string_view, kLegRows> kLegsA = {
    "...............#ooo#.........#ooo#........................",
    "..............#ooo#...........#ooo#.......................",
    ".............#ooo#.............#ooo#......................",
    "............#ooo#...............#ooo#.....................",
    "...........#ooo#.................#ooo#....................",
    "..........#ooo#...................#ooo#...................",
    ".........#ooo#.....................#ooo#..................",
    "........#ooo#.......................#ooo#.................",
    ".......#ooo#.........................#ooo#................",
    "......#ooo#...........................#ooo#...............",
    ".....#ooo#.............................#ooo#..............",
    "....#####...............................#####.............",
    "....#####................................#####............",
};

constexpr std::array<std::string_view, kLegRows> kLegsB = {
    "...............#ooo#.........#ooo#........................",
    "................#ooo#........#ooo#........................",
    "................#ooo#.......#ooo#.........................",
    ".................#ooo#......#ooo#.........................",
    "..................#ooo#....#ooo#..........................",
    "..................#ooo#....#ooo#..........................",
    "...................#ooo#..#ooo#...........................",
    "...................#ooo#..#ooo#...........................",
    "....................#ooo##ooo#............................",
    "....................#ooo##ooo#............................",
    "....................#ooo#.#ooo#...........................",
    "....................#####.#####...........................",
    "....................#####.#####...........................",
};

// The same horse with its legs spread, redrawn at icon size.
// clang-format off
constexpr std::array<std::string_view, kIconSize> kIcon = {
    "................................",
    "................................",
    ".......................#..#.....",
    "......................#o##o#....",
    "....................##ooooo##...",
    "....................##oo#oooo#..",
    "....................##oooooo#o#.",
    "....................##oooooooo#.",
    "....................##oo######..",
    "....................##oo#.......",
    ".........#############oo#.......",
    ".....####oooooooooooooooo#......",
    ".####ooooooooooooooooooooo#.....",
    "###ooooooooooooooooooooooo#.....",
    "##ooooooooooooooooooooooooo#....",
    "##ooooooooooooooooooooooooo#....",
    "##ooooooooooooooooooooooooo#....",
    "###ooooooooooooooooooooooo#.....",
    "##.##ooooooooooooooooooo##......",
    "#....####ooooooooooo####........",
    ".........#oo#####oo#............",
    ".........#oo#...#oo#............",
    "........#oo#.....#oo#...........",
    ".......#oo#.......#oo#..........",
    "......#oo#.........#oo#.........",
    ".....#oo#...........#oo#........",
    "....#oo#.............#oo#.......",
    "...#oo#...............#oo#......",
    "..####.................####.....",
    "................................",
    "................................",
    "................................",
};
// clang-format on

template<std::size_t Rows>
constexpr bool isDrawing(const std::array<std::string_view, Rows> &rows, std::size_t width) {
    for (std::string_view row : rows) {
        if (row.size() != width || row.find_first_not_of("#o.") != std::string_view::npos)
            return false;
    }
    return true;
}
static_assert(isDrawing(kHorse, kFrameWidth) && isDrawing(kLegsA, kFrameWidth) &&
              isDrawing(kLegsB, kFrameWidth) && isDrawing(kIcon, kIconSize));

struct Rgb {
    std::uint8_t r;
    std::uint8_t g;
    std::uint8_t b;
};

constexpr Rgb kOutline{0, 0, 0};
constexpr Rgb kTurf{0, 128, 0};
constexpr std::array<Rgb, 6> kBodyColours = {{
    {192, 192, 192},
    {76, 0, 0},
    {128, 0, 0},
    {0, 0, 64},
    {128, 128, 0},
    {255, 255, 255},
}};

// The standard Windows 16-colour palette, in its usual order.
constexpr std::array<Rgb, 16> kVgaPalette = {{
    {0, 0, 0},
    {128, 0, 0},
    {0, 128, 0},
    {128, 128, 0},
    {0, 0, 128},
    {128, 0, 128},
    {0, 128, 128},
    {192, 192, 192},
    {128, 128, 128},
    {255, 0, 0},
    {0, 255, 0},
    {255, 255, 0},
    {0, 0, 255},
    {255, 0, 255},
    {0, 255, 255},
    {255, 255, 255},
}};
constexpr std::uint8_t kVgaBlack = 0;
constexpr std::uint8_t kVgaMaroon = 1;

QRgb opaque(Rgb c) {
    return qRgb(c.r, c.g, c.b);
}

class LittleEndian {
public:
    void u8(std::uint32_t v) { bytes.append(static_cast<char>(v & 0xff)); }
    void u16(std::uint32_t v) {
        u8(v);
        u8(v >> 8);
    }
    void u32(std::uint32_t v) {
        u16(v);
        u16(v >> 16);
    }
    void quad(Rgb c) {
        u8(c.b);
        u8(c.g);
        u8(c.r);
        u8(0);
    }

    QByteArray bytes;
};

constexpr std::uint32_t kFileHeaderSize = 14;
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kPixelsPerMetre = 2835;

void infoHeader(LittleEndian &out, int width, int height, int bitsPerPixel, std::uint32_t imageSize,
                std::uint32_t paletteSize) {
    out.u32(kInfoHeaderSize);
    out.u32(static_cast<std::uint32_t>(width));
    out.u32(static_cast<std::uint32_t>(height));
    out.u16(1);
    out.u16(static_cast<std::uint32_t>(bitsPerPixel));
    out.u32(0);
    out.u32(imageSize);
    out.u32(kPixelsPerMetre);
    out.u32(kPixelsPerMetre);
    out.u32(paletteSize);
    out.u32(0);
}

QByteArray frameBmp(Rgb body, const std::array<std::string_view, kLegRows> &legs) {
    constexpr std::uint32_t stride = (kFrameWidth + 3) / 4 * 4;
    constexpr std::uint32_t imageSize = stride * kFrameHeight;
    // Indices 0, 1 and 2 stand for '#', '.' and 'o'.
    const std::array<Rgb, 3> palette = {kOutline, kTurf, body};
    constexpr std::uint32_t pixelOffset = kFileHeaderSize + kInfoHeaderSize + 3 * 4;

    LittleEndian out;
    out.u8('B');
    out.u8('M');
    out.u32(pixelOffset + imageSize);
    out.u32(0);
    out.u32(pixelOffset);
    infoHeader(out, kFrameWidth, kFrameHeight, 8, imageSize, palette.size());
    for (const Rgb &c : palette)
        out.quad(c);
    for (int y = kFrameHeight - 1; y >= 0; --y) {
        const std::string_view row = y < kSharedRows ? kHorse[y] : legs[y - kSharedRows];
        for (int x = 0; x < kFrameWidth; ++x) {
            switch (row[x]) {
            case '#':
                out.u8(0);
                break;
            case '.':
                out.u8(1);
                break;
            default:
                out.u8(2);
                break;
            }
        }
        for (std::uint32_t pad = kFrameWidth; pad < stride; ++pad)
            out.u8(0);
    }
    return out.bytes;
}

// One 32x32 image at 4 bits per pixel followed by its 1-bit AND mask, both bottom-up.
QByteArray iconIco() {
    constexpr std::uint32_t colourStride = kIconSize / 2;
    constexpr std::uint32_t maskStride = (kIconSize / 8 + 3) / 4 * 4;
    constexpr std::uint32_t imageSize = (colourStride + maskStride) * kIconSize;
    constexpr std::uint32_t entrySize = kInfoHeaderSize + kVgaPalette.size() * 4 + imageSize;
    constexpr std::uint32_t entryOffset = 6 + 16;

    LittleEndian out;
    out.u16(0);
    out.u16(1); // an icon, not a cursor
    out.u16(1); // one image
    out.u8(kIconSize);
    out.u8(kIconSize);
    out.u8(kVgaPalette.size());
    out.u8(0);
    out.u16(1);
    out.u16(4);
    out.u32(entrySize);
    out.u32(entryOffset);

    // The height counts the colour image and the mask together.
    infoHeader(out, kIconSize, 2 * kIconSize, 4, imageSize, kVgaPalette.size());
    for (const Rgb &c : kVgaPalette)
        out.quad(c);
    for (int y = kIconSize - 1; y >= 0; --y) {
        for (int x = 0; x < kIconSize; x += 2) {
            const auto index = [&](int at) {
                return kIcon[y][at] == 'o' ? kVgaMaroon : kVgaBlack;
            };
            out.u8((index(x) << 4) | index(x + 1));
        }
    }
    for (int y = kIconSize - 1; y >= 0; --y) {
        std::uint32_t bits = 0;
        for (int x = 0; x < kIconSize; ++x) {
            if (kIcon[y][x] == '.')
                bits |= 0x80000000u >> x;
        }
        for (int shift = 24; shift >= 0; shift -= 8)
            out.u8(bits >> shift);
    }
    return out.bytes;
}

QImage iconImage(int size) {
    QImage image(size, size, QImage::Format_ARGB32);
    // Fixed so that the PNG bytes do not depend on the screen of whoever runs the generator.
    image.setDotsPerMeterX(kPixelsPerMetre);
    image.setDotsPerMeterY(kPixelsPerMetre);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            QRgb pixel = qRgba(0, 0, 0, 0);
            switch (kIcon[y * kIconSize / size][x * kIconSize / size]) {
            case '#':
                pixel = opaque(kVgaPalette[kVgaBlack]);
                break;
            case 'o':
                pixel = opaque(kVgaPalette[kVgaMaroon]);
                break;
            }
            image.setPixel(x, y, pixel);
        }
    }
    return image;
}

QByteArray pngBytes(const QImage &image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

bool save(const QDir &dir, const QString &name, const QByteArray &bytes) {
    QFile file(dir.filePath(name));
    if (bytes.isEmpty() || !file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes) != bytes.size() || !file.flush()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTDIR\n", argv[0]);
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    if (!dir.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }

    bool ok = true;
    for (int horse = 0; horse < static_cast<int>(kBodyColours.size()); ++horse) {
        for (const auto &[frame, legs] : {std::pair{'a', &kLegsA}, std::pair{'b', &kLegsB}}) {
            const QString name = QStringLiteral("horse%1_%2.bmp").arg(horse + 1).arg(QChar(frame));
            ok &= save(dir, name, frameBmp(kBodyColours[horse], *legs));
        }
    }
    ok &= save(dir, QStringLiteral("potetoko.ico"), iconIco());
    // 192 and 512 are the sizes a phone asks of a web app for its home screen.
    for (int size : {32, 48, 64, 128, 192, 256, 512})
        ok &= save(dir, QStringLiteral("icon_%1.png").arg(size), pngBytes(iconImage(size)));
    return ok ? 0 : 1;
}
