// Helpers over a packed device-independent bitmap: header, colour table, pixel rows.
#pragma once

#include "platform/Types.h"

#include <cstdint>

// Bytes per pixel row, padded to 4 bytes.
inline uint32_t DIBStride(int32_t width, int bitCount) {
    return ((static_cast<uint32_t>(width) * static_cast<uint32_t>(bitCount) + 31u) / 32u) * 4u;
}

// Colour count: the header's colours-used field, else 2, 16 or 256 by bit count (0 otherwise).
inline uint32_t DIBNumColors(const BITMAPINFOHEADER* lpbi) {
    if (lpbi->biSize == sizeof(BITMAPINFOHEADER) && lpbi->biClrUsed != 0)
        return lpbi->biClrUsed;
    uint16_t bits = lpbi->biSize == sizeof(BITMAPCOREHEADER)
                        ? reinterpret_cast<const BITMAPCOREHEADER*>(lpbi)->bcBitCount
                        : lpbi->biBitCount;
    switch (bits) {
    case 1:
        return 2;
    case 4:
        return 16;
    case 8:
        return 256;
    default:
        return 0;
    }
}

// Colour table size: 4-byte entries after a 40-byte header, 3-byte entries after the older 12-byte one.
inline uint32_t DIBPaletteSize(const BITMAPINFOHEADER* lpbi) {
    return DIBNumColors(lpbi) * (lpbi->biSize == sizeof(BITMAPCOREHEADER) ? 3u : 4u);
}

inline RGBQUAD* DIBColors(BITMAPINFOHEADER* lpbi) {
    return reinterpret_cast<RGBQUAD*>(reinterpret_cast<uint8_t*>(lpbi) + lpbi->biSize);
}
inline const RGBQUAD* DIBColors(const BITMAPINFOHEADER* lpbi) {
    return reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const uint8_t*>(lpbi) + lpbi->biSize);
}

inline uint8_t* DIBPixels(BITMAPINFOHEADER* lpbi) {
    return reinterpret_cast<uint8_t*>(lpbi) + lpbi->biSize + DIBPaletteSize(lpbi);
}
inline const uint8_t* DIBPixels(const BITMAPINFOHEADER* lpbi) {
    return reinterpret_cast<const uint8_t*>(lpbi) + lpbi->biSize + DIBPaletteSize(lpbi);
}
