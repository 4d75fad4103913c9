/*
 * Builds the grey palettes for 2, 16 and 256 colours when the store is constructed, and hands out
 * non-owning pointers to them and to the file palettes' caches by colour count, null for another
 * count.
 */
#include "display/PaletteStore.h"

#include <vector>

CPaletteStore::CPaletteStore()
    : m_pPalette256(CreateGreyPalette(256)), m_pPalette16(CreateGreyPalette(16)),
      m_pPalette2(CreateGreyPalette(2)) {}

std::unique_ptr<CPalette> CPaletteStore::CreateGreyPalette(int nColors) {
    if (nColors <= 0 || nColors > 256)
        return nullptr;
    std::vector<PaletteEntry> entries(static_cast<size_t>(nColors));
    // Whole steps up from black: 16 colours give step 16 and end at 15 * 16 = 240, 2 colours give
    // 0 and 128; only 256 colours reach 255.
    const int step = 256 / nColors;
    for (int i = 0; i < nColors; ++i) {
        auto v = static_cast<uint8_t>((i * step) % 256);
        entries[static_cast<size_t>(i)] = PaletteEntry{v, v, v, 0};
    }
    return std::make_unique<CPalette>(std::move(entries));
}

const CPalette* CPaletteStore::GetGreyPalette(int nColors) const {
    switch (nColors) {
    case 2:
        return m_pPalette2.get();
    case 16:
        return m_pPalette16.get();
    case 256:
        return m_pPalette256.get();
    default:
        return nullptr;
    }
}

std::map<std::string, std::unique_ptr<CPalette>>* CPaletteStore::CacheFor(int nColors) {
    switch (nColors) {
    case 2:
        return &m_mapPalettes2;
    case 16:
        return &m_mapPalettes16;
    case 256:
        return &m_mapPalettes256;
    default:
        return nullptr;
    }
}
