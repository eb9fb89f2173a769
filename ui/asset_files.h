#pragma once

#include <cstdint>
#include <span>

namespace ui::assets {

// The files of assets/, built into the program: the frames in the order horse 1 frame A,
// horse 1 frame B, horse 2 frame A, ..., and the icon.
extern const std::span<const std::uint8_t> frameFiles[12];
extern const std::span<const std::uint8_t> iconFile;

} // namespace ui::assets
