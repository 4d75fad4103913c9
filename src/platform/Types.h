// Shared value types of the core: widths that show through (16-bit flags, 32-bit counts,
// single-precision settings) are kept as the stored records need them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

using BOOL16 = int16_t;
using UINT = unsigned int;

// Per-document brightness/contrast record: 10 bytes, as the dialog saves and restores it.
#pragma pack(push, 2)
struct DisplaySettings {
    float fBrightness = 50.0f;
    float fContrast = 50.0f;
    BOOL16 bNegative = 0;
};
#pragma pack(pop)
static_assert(sizeof(DisplaySettings) == 10);

// 256 display levels, one per 8-bit value.
using TransferTable = std::array<uint8_t, 256>;

// Entry i = i.
inline TransferTable IdentityTable() {
    TransferTable table{};
    for (int i = 0; i < 256; ++i)
        table[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
    return table;
}

struct PaletteEntry {
    uint8_t peRed = 0;
    uint8_t peGreen = 0;
    uint8_t peBlue = 0;
    uint8_t peFlags = 0;
    bool operator==(const PaletteEntry&) const = default;
};

// A logical palette of 2, 16 or 256 entries. The application owns every palette; documents refer to one.
class CPalette {
public:
    explicit CPalette(std::vector<PaletteEntry> entries) : m_entries(std::move(entries)) {}
    int GetEntryCount() const { return static_cast<int>(m_entries.size()); }
    const PaletteEntry& GetEntry(int i) const { return m_entries[static_cast<std::size_t>(i)]; }
    const std::vector<PaletteEntry>& GetEntries() const { return m_entries; }

private:
    std::vector<PaletteEntry> m_entries;
};

// Device-independent bitmap header, 40 bytes, little-endian as held in memory and written to files.
#pragma pack(push, 1)
struct BITMAPINFOHEADER {
    uint32_t biSize;
    int32_t biWidth;
    int32_t biHeight;
    uint16_t biPlanes;
    uint16_t biBitCount;
    uint32_t biCompression;
    uint32_t biSizeImage;
    int32_t biXPelsPerMeter;
    int32_t biYPelsPerMeter;
    uint32_t biClrUsed;
    uint32_t biClrImportant;
};
struct RGBQUAD {
    uint8_t rgbBlue;
    uint8_t rgbGreen;
    uint8_t rgbRed;
    uint8_t rgbReserved;
};
struct BITMAPCOREHEADER {
    uint32_t bcSize;
    uint16_t bcWidth;
    uint16_t bcHeight;
    uint16_t bcPlanes;
    uint16_t bcBitCount;
};
#pragma pack(pop)
static_assert(sizeof(BITMAPINFOHEADER) == 40);
static_assert(sizeof(RGBQUAD) == 4);

constexpr uint32_t BI_RGB = 0;
constexpr uint32_t BI_RLE8 = 1;
constexpr uint32_t BI_RLE4 = 2;

// Image size in pixels.
struct CSize {
    int cx = 0;
    int cy = 0;
    bool operator==(const CSize&) const = default;
};

// A point and a rectangle (left, top, right, bottom) in window or logical coordinates.
struct CPoint {
    int x = 0;
    int y = 0;
    bool operator==(const CPoint&) const = default;
};
struct CRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool operator==(const CRect&) const = default;
};
