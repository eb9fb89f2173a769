#pragma once

#include <cstdint>
#include <span>

namespace ui::catalogues {

// A catalogue of po/, compiled by msgfmt and built into the program as the bytes of its .mo
// file, so every platform reads the same catalogues the same way.
struct CatalogueFile {
    const char *language;
    std::span<const std::uint8_t> mo;
};

extern const std::span<const CatalogueFile> files;

} // namespace ui::catalogues
