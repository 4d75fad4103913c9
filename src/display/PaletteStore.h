// The palettes the application owns: the three grey palettes images fall back to, and the palette
// files read so far, one cache per colour count keyed by full path.
#pragma once

#include "platform/Types.h"

#include <map>
#include <memory>
#include <string>

class CPaletteStore {
public:
    CPaletteStore();

    // Entry i has red = green = blue = (i * (256 / n)) mod 256, flags 0.
    static std::unique_ptr<CPalette> CreateGreyPalette(int nColors);
    // The grey palette for 2, 16 or 256 colours; none for any other count.
    const CPalette* GetGreyPalette(int nColors) const;

    // The cache for a colour count (2, 16 or 256), or none.
    std::map<std::string, std::unique_ptr<CPalette>>* CacheFor(int nColors);

    std::unique_ptr<CPalette> m_pPalette256;
    std::unique_ptr<CPalette> m_pPalette16;
    std::unique_ptr<CPalette> m_pPalette2;
    std::map<std::string, std::unique_ptr<CPalette>> m_mapPalettes2;
    std::map<std::string, std::unique_ptr<CPalette>> m_mapPalettes16;
    std::map<std::string, std::unique_ptr<CPalette>> m_mapPalettes256;
};
