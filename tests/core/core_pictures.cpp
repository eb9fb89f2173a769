/*
 * Checks that the embedded horse frames and the icon decode to the expected pixels, that damaged
 * copies of them decode to an empty bitmap, and that game texts convert between UTF-16, UTF-8 and
 * ASCII. The damage tests share one pattern: copy a good asset, let a table row spoil one property
 * through the little-endian writers, decode the result and expect zero size and no pixels. The
 * file offsets used there are those of the BMP and ICO formats. The test cases share only
 * constants and helpers, so they can run in any order.
 */
#include "asset_files.h"
#include "doctest_text.h"
#include "picture.h"
#include "text.h"

#include <doctest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Packs a colour as 0xAARRGGBB with full alpha, the layout the decoded pixels are compared in:
// {128, 0, 0} becomes 0xFF800000.
constexpr std::uint32_t opaque(ui::Rgb c) {
    return 0xFF000000u | std::uint32_t(c.r) << 16 | std::uint32_t(c.g) << 8 | c.b;
}

constexpr std::uint32_t outline = opaque({0, 0, 0});
constexpr std::uint32_t turf = opaque({0, 128, 0});
constexpr std::uint32_t maroon = opaque({128, 0, 0});
// Rows 0 to 27 must match between a horse's two frames; rows 28 to 40 are where they may differ.
constexpr int firstLegRow = 28;

// The horses' body colours as designed, horse 1 to 6.
constexpr ui::Rgb bodies[] = {{192, 192, 192}, {76, 0, 0},    {128, 0, 0},
                              {0, 0, 64},      {128, 128, 0}, {255, 255, 255}};

// Makes a copy that can be changed, since the embedded files are read-only views.
Bytes bytesOf(std::span<const std::uint8_t> file) {
    return Bytes(file.begin(), file.end());
}

// Writes the low byte first, as BMP and ICO files store numbers. The checked at() throws if an
// offset lies outside the file, so a wrong offset in a table row can't write past the buffer.
void putU16(Bytes &bytes, std::size_t at, std::uint16_t value) {
    bytes.at(at) = std::uint8_t(value);
    bytes.at(at + 1) = std::uint8_t(value >> 8);
}

void putU32(Bytes &bytes, std::size_t at, std::uint32_t value) {
    putU16(bytes, at, std::uint16_t(value));
    putU16(bytes, at + 2, std::uint16_t(value >> 16));
}

std::set<std::uint32_t> coloursOf(const ui::Bitmap &bitmap) {
    return std::set<std::uint32_t>(bitmap.pixels.begin(), bitmap.pixels.end());
}

// Takes the width from a alone, so b must be at least as wide and both must contain the row.
bool rowsEqual(const ui::Bitmap &a, const ui::Bitmap &b, int row) {
    for (int x = 0; x < a.width; ++x) {
        if (a.at(x, row) != b.at(x, row))
            return false;
    }
    return true;
}

// One way to spoil a file. The damage function takes its bytes by value, so it changes its own
// copy and the good file stays intact for the next row.
struct Corruption {
    const char *name;
    std::function<Bytes(Bytes)> damage;
};

} // namespace

TEST_CASE("framesAreThreeColourHorses") {
    for (int horse = 1; horse <= 6; ++horse) {
        CAPTURE(horse);
        // Files are stored in pairs, frame A then frame B for each horse: horse 3 uses indices 4
        // and 5.
        const ui::Bitmap a = ui::decodeBmp(ui::assets::frameFiles[2 * (horse - 1)]);
        const ui::Bitmap b = ui::decodeBmp(ui::assets::frameFiles[2 * (horse - 1) + 1]);
        const std::set<std::uint32_t> expected{outline, turf, opaque(bodies[horse - 1])};
        for (const ui::Bitmap *frame : {&a, &b}) {
            CHECK(frame->width == 58);
            CHECK(frame->height == 41);
            // Stops the test on a wrong pixel count, before the corner and row checks below read
            // by position.
            REQUIRE(frame->pixels.size() == std::size_t(58 * 41));
            // Comparing whole sets catches a missing colour as well as a stray one.
            CHECK(coloursOf(*frame) == expected);
            // The ground is the turf's colour, so only the horse shows on the track.
            CHECK(frame->at(0, 0) == turf);
            CHECK(frame->at(57, 0) == turf);
            CHECK(frame->at(0, 40) == turf);
            CHECK(frame->at(57, 40) == turf);
        }
        // The two frames differ only in the legs.
        for (int row = 0; row < firstLegRow; ++row) {
            CAPTURE(row);
            CHECK(rowsEqual(a, b, row));
        }
        // One differing row is enough, since the legs needn't change in all of them.
        bool legsDiffer = false;
        for (int row = firstLegRow; row < 41; ++row)
            legsDiffer = legsDiffer || !rowsEqual(a, b, row);
        CHECK(legsDiffer);

        // framePicture decodes the same files, a fresh picture each call.
        const ui::Picture first = ui::framePicture(horse, ui::Frame::A);
        const ui::Picture again = ui::framePicture(horse, ui::Frame::A);
        // Both show the same frame, so this compares the handles, not the pixels.
        CHECK(first != again);
        CHECK(first->pixels == a.pixels);
        CHECK(ui::framePicture(horse, ui::Frame::B)->pixels == b.pixels);
    }
}

TEST_CASE("allHorsesShareOneShape") {
    const ui::Bitmap first = ui::decodeBmp(ui::assets::frameFiles[0]);
    for (std::size_t frame = 0; frame < 12; ++frame) {
        CAPTURE(frame);
        const ui::Bitmap other = ui::decodeBmp(ui::assets::frameFiles[frame]);
        // Horse 1's frame of the same kind is the reference: frame 7, horse 4's B, is compared
        // with file 1.
        const ui::Bitmap sameFrame = ui::decodeBmp(ui::assets::frameFiles[frame % 2]);
        REQUIRE(other.pixels.size() == sameFrame.pixels.size());
        // Outline and ground stand in the same places; only the body colour changes.
        for (std::size_t i = 0; i < other.pixels.size(); ++i) {
            const bool outlineHere = sameFrame.pixels[i] == outline;
            const bool groundHere = sameFrame.pixels[i] == turf;
            // Testing both colours in both directions leaves the body pixels matching too, without
            // naming any body colour.
            REQUIRE((other.pixels[i] == outline) == outlineHere);
            REQUIRE((other.pixels[i] == turf) == groundHere);
        }
    }
    CHECK(first.width == 58);
}

TEST_CASE("iconIsAMaroonHorseOnATransparentGround") {
    const ui::Bitmap icon = ui::decodeIco(ui::assets::iconFile);
    CHECK(icon.width == 32);
    CHECK(icon.height == 32);
    REQUIRE(icon.pixels.size() == std::size_t(32 * 32));
    std::set<std::uint32_t> shown;
    int transparent = 0;
    for (const std::uint32_t pixel : icon.pixels) {
        if (pixel >> 24 == 0)
            ++transparent;
        else
            shown.insert(pixel);
    }
    // Any pixel with nonzero alpha was collected, so a half-transparent edge would show up here as
    // an extra colour.
    CHECK(shown == std::set<std::uint32_t>{outline, maroon});
    CHECK(transparent > 0);
    // Transparent pixels carry nothing but the mask.
    for (const std::uint32_t pixel : icon.pixels)
        CHECK((pixel >> 24 == 0xFF || pixel == 0));
    for (const auto &[x, y] : {std::pair{0, 0}, {31, 0}, {0, 31}, {31, 31}})
        CHECK(icon.at(x, y) == 0u);
    CHECK(ui::iconPicture()->pixels == icon.pixels);
}

// Bad files give an empty bitmap, never a read beyond the bytes given (run under ASan).
TEST_CASE("damagedBitmapsDecodeToNothing") {
    const Bytes good = bytesOf(ui::assets::frameFiles[0]);
    // The undamaged file must decode first; otherwise the rows below could pass for the wrong
    // reason.
    REQUIRE(ui::decodeBmp(good).width == 58);
    const Corruption rows[] = {
        {"empty",
         [](Bytes) {
             return Bytes{};
         }},
        {"signature only",
         [](Bytes b) {
             return Bytes(b.begin(), b.begin() + 2);
         }},
        {"header only",
         [](Bytes b) {
             // 54 bytes are the 14-byte file header and the 40-byte info header, with no palette
             // after them.
             return Bytes(b.begin(), b.begin() + 54);
         }},
        {"cut palette",
         [](Bytes b) {
             // Leaves 6 bytes of palette, one and a half of its 4-byte entries.
             return Bytes(b.begin(), b.begin() + 60);
         }},
        {"cut pixels",
         [](Bytes b) {
             return Bytes(b.begin(), b.end() - 1);
         }},
        {"no signature",
         [](Bytes b) {
             b[0] = 'X';
             return b;
         }},
        {"pixels beyond the end",
         [](Bytes b) {
             // Offset 10 holds where the pixels start.
             putU32(b, 10, std::uint32_t(b.size() + 1));
             return b;
         }},
        {"pixels inside the header",
         [](Bytes b) {
             putU32(b, 10, 20);
             return b;
         }},
        {"24 bits a pixel",
         [](Bytes b) {
             putU16(b, 28, 24);
             return b;
         }},
        {"1 bit a pixel",
         [](Bytes b) {
             putU16(b, 28, 1);
             return b;
         }},
        {"compressed",
         [](Bytes b) {
             putU32(b, 30, 1);
             return b;
         }},
        {"huge width",
         [](Bytes b) {
             // Rounding this width up to a multiple of 4 would overflow a signed 32-bit integer.
             putU32(b, 18, 0x7FFFFFFF);
             return b;
         }},
        {"huge height",
         [](Bytes b) {
             // With 60 bytes a row, the pixel size is 60 * 2^30, which wraps to 0 in 32 bits and
             // would then seem to fit the file.
             putU32(b, 22, 0x40000000);
             return b;
         }},
        {"largest allowed size without the pixels",
         [](Bytes b) {
             // Each dimension is acceptable by itself, but at 8 bits a pixel they call for 1048576
             // bytes, far more than the 2460 of a 58 by 41 frame.
             putU32(b, 18, 1024);
             putU32(b, 22, 1024);
             return b;
         }},
        {"negative width",
         [](Bytes b) {
             // This is -58 as a signed 32-bit number, the real width negated.
             putU32(b, 18, 0xFFFFFFC6);
             return b;
         }},
        {"zero height",
         [](Bytes b) {
             putU32(b, 22, 0);
             return b;
         }},
        {"header size beyond the file",
         [](Bytes b) {
             // Added to the 14-byte file header this gives 0xFFFFFFFE, so adding a 12-byte palette
             // as well would wrap to 10 in 32 bits.
             putU32(b, 14, 0xFFFFFFF0);
             return b;
         }},
        {"more colours than the depth holds",
         [](Bytes b) {
             // 8 bits a pixel can address 256 colours at most.
             putU32(b, 46, 257);
             return b;
         }},
        {"palette index out of range",
         [](Bytes b) {
             // The pixels start at 66, after 54 header bytes and three 4-byte colours, and each
             // 58-pixel row is padded to 60 bytes. This changes column 30 of stored row 20 to
             // index 3, one past the last valid index, 2.
             b[66 + 60 * 20 + 30] = 3;
             return b;
         }},
    };
    for (const Corruption &row : rows) {
        INFO(std::string(row.name));
        const Bytes damaged = row.damage(good);
        const ui::Bitmap bitmap = ui::decodeBmp(damaged);
        CHECK(bitmap.width == 0);
        CHECK(bitmap.height == 0);
        CHECK(bitmap.pixels.empty());
    }
}

TEST_CASE("damagedIconsDecodeToNothing") {
    const Bytes good = bytesOf(ui::assets::iconFile);
    REQUIRE(ui::decodeIco(good).width == 32);
    // The bitmap header follows the 6-byte icon header and one 16-byte directory entry.
    constexpr std::size_t dib = 22;
    const Corruption rows[] = {
        {"empty",
         [](Bytes) {
             return Bytes{};
         }},
        {"header only",
         [](Bytes b) {
             return Bytes(b.begin(), b.begin() + 6);
         }},
        {"directory only",
         [](Bytes b) {
             return Bytes(b.begin(), b.begin() + dib);
         }},
        {"cut pixels",
         [](Bytes b) {
             return Bytes(b.begin(), b.end() - 1);
         }},
        {"no images",
         [](Bytes b) {
             putU16(b, 4, 0);
             return b;
         }},
        {"a cursor, not an icon",
         [](Bytes b) {
             putU16(b, 2, 2);
             return b;
         }},
        {"image beyond the end",
         [](Bytes b) {
             // The image would start exactly at the end of the file, leaving no bytes for it.
             putU32(b, 18, std::uint32_t(b.size()));
             return b;
         }},
        {"image size beyond the end",
         [](Bytes b) {
             // Added to the image offset of 22, this size wraps to 21 in 32 bits.
             putU32(b, 14, 0xFFFFFFFF);
             return b;
         }},
        {"image size short of the pixels",
         [](Bytes b) {
             // Enough for the 40-byte header, but not for the 512 bytes that 32 by 32 pixels take
             // at 4 bits each.
             putU32(b, 14, 100);
             return b;
         }},
        {"8 bits claimed for 4-bit pixels",
         [](Bytes b) {
             putU16(b, dib + 14, 8);
             return b;
         }},
        {"32 bits a pixel",
         [](Bytes b) {
             putU16(b, dib + 14, 32);
             return b;
         }},
        {"huge dimensions",
         [](Bytes b) {
             // An icon's stored height covers both the colour rows and the mask, so this means
             // 0x10000 by 0x10000 pixels, a count that wraps to 0 in 32 bits.
             putU32(b, dib + 4, 0x10000);
             putU32(b, dib + 8, 0x20000);
             return b;
         }},
        {"height without the mask",
         [](Bytes b) {
             // A height of 1 can't be split into equal colour and mask halves.
             putU32(b, dib + 8, 1);
             return b;
         }},
        {"header smaller than its own fields",
         [](Bytes b) {
             // The bit depth at 14 and the colour count at 32 would lie outside a 12-byte header.
             putU32(b, dib, 12);
             return b;
         }},
        {"palette index out of range",
         [](Bytes b) {
             // Shrinks the palette instead of changing a pixel: with two colours, only indices 0
             // and 1 stay valid.
             putU32(b, dib + 32, 2);
             return b;
         }},
    };
    for (const Corruption &row : rows) {
        INFO(std::string(row.name));
        const Bytes damaged = row.damage(good);
        const ui::Bitmap bitmap = ui::decodeIco(damaged);
        CHECK(bitmap.width == 0);
        CHECK(bitmap.height == 0);
        CHECK(bitmap.pixels.empty());
    }
}

TEST_CASE("gameTextsConvertToUtf8") {
    struct Row {
        ui::Text text;
        const char *utf8;
    };
    // The plain literals match only when the compiler encodes narrow strings as UTF-8; the rows
    // with escaped bytes pin the encoding itself. Half-width kana, full-width spaces and the \r
    // must come through unchanged.
    const Row rows[] = {
        {u"ぽてとこ", "ぽてとこ"},
        {u"ぽてとこのﾊﾞｰｼﾞｮﾝ情報", "ぽてとこのﾊﾞｰｼﾞｮﾝ情報"},
        {u"ﾊﾞｰｼﾞｮﾝ 1.0.2", "ﾊﾞｰｼﾞｮﾝ 1.0.2"},
        {u"はい　全馬ごーるいたしました", "はい　全馬ごーるいたしました"},
        {u"おめでとーございますっ！", "おめでとーございますっ！"},
        {u"はずれー(T_T)", "はずれー(T_T)"},
        {u"全レースしゅーりょーしましたっ\rおつかれさまでしたー",
         "全レースしゅーりょーしましたっ\rおつかれさまでしたー"},
        {u"さいしゅうけっか　3000000000ぽいんとでした。",
         "さいしゅうけっか　3000000000ぽいんとでした。"},
        {u"またあそんでねっ。　ばいばーい。", "またあそんでねっ。　ばいばーい。"},
        {u"◎", "\xE2\x97\x8E"},
        {u"○", "\xE2\x97\x8B"},
        {u"BETやり直し", "BETやり直し"},
        {u"１着", "\xEF\xBC\x91\xE7\x9D\x80"},
        {u"", ""},
        // Outside the basic plane: a surrogate pair is one four-byte character.
        {u"\U0001F40E", "\xF0\x9F\x90\x8E"},
        {u"\u00E9", "\xC3\xA9"},
    };
    for (const Row &row : rows) {
        INFO(std::string(row.utf8));
        CHECK(ui::toUtf8(row.text) == std::string(row.utf8));
    }
    // An unpaired surrogate is kept as it stands.
    CHECK(ui::toUtf8(ui::Text(1, char16_t(0xD800))) == "\xED\xA0\x80");
    // A high surrogate without its partner must not swallow the next character. The expected
    // literal is split because a hex escape would otherwise take the "a" as another digit.
    CHECK(ui::toUtf8(ui::Text{char16_t(0xD83D), u'a'}) == "\xED\xA0\xBD"
                                                          "a");
}

TEST_CASE("numbersRoundTripThroughAsciiCaptions") {
    for (const char *ascii : {"0", "1", "8", "29", "30", "55", "3000000000", "OK", "point"}) {
        INFO(std::string(ascii));
        const ui::Text caption = ui::fromAscii(ascii);
        // Each ASCII character becomes exactly one UTF-16 unit.
        CHECK(caption.size() == std::strlen(ascii));
        CHECK(ui::toUtf8(caption) == std::string(ascii));
    }
    // Compares with UTF-16 literals directly, since a round trip alone could hide an error that
    // both conversions share.
    CHECK(ui::fromAscii("30") == u"30");
    CHECK(ui::fromAscii("OK") == u"OK");
    CHECK(ui::fromAscii("") == u"");
}
