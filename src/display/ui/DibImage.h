// The display buffer as a QImage: 8-bit indexed (4-bit pixels expanded to one byte each), 1-bit as
// MSB-first mono, rows turned top-down. Colour-table changes swap only the table.
#pragma once

#include "platform/Types.h"

#include <QImage>
#include <QVector>
#include <cstddef>

// A checked view of a packed bitmap block: the numbers the pixel walk depends on.
struct DibGeometry {
    int width = 0;
    int height = 0; // rows, always positive
    bool bTopDown = false;
    int bitCount = 0; // 1, 4 or 8
    uint32_t stride = 0;
    uint32_t colors = 0; // colour-table entries
    const RGBQUAD* pColors = nullptr;
    const uint8_t* pPixels = nullptr;
};

// Checks the header against the block size (0 = unknown, trust the header) and fills geo.
// FALSE for anything this program cannot draw (compressed, other depths, sizes beyond the block).
bool DibGetGeometry(const BITMAPINFOHEADER* lpbi, size_t blockSize, DibGeometry& geo);

// The colour table of a DIB, padded with black to 2^bits entries so every pixel value has a colour.
QVector<QRgb> DibColorTable(const DibGeometry& geo);

// A top-down QImage copy of the DIB's pixels with its colours; a null image when it cannot be drawn.
QImage DibToImage(const BITMAPINFOHEADER* lpbi, size_t blockSize = 0);

// The picture a view draws, kept between paints.
class CDibImage {
public:
    // Copies the pixels and colours anew.
    void Rebuild(const BITMAPINFOHEADER* lpbi, size_t blockSize);
    // Takes the colour table only; rebuilds when the buffer is not the one the pixels came from.
    void UpdateColors(const BITMAPINFOHEADER* lpbi, size_t blockSize);
    void Clear();
    // TRUE when the picture was built from this buffer.
    bool IsFrom(const BITMAPINFOHEADER* lpbi) const { return !m_image.isNull() && lpbi == m_pSource; }
    const QImage& Image() const { return m_image; }

private:
    QImage m_image;
    const BITMAPINFOHEADER* m_pSource = nullptr;
    int m_width = 0, m_height = 0, m_bitCount = 0;
};
