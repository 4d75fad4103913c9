// The display buffer as a QImage. 8-bit and 1-bit buffers are drawn from the buffer's own memory (an
// image over its rows, which stay bottom-up; the drawing turns them); 4-bit pixels have no image format
// of their own and are expanded to one byte each in a top-down copy. Colour-table changes swap only
// the table.
#pragma once

#include "platform/Types.h"

#include <QImage>
#include <QVector>
#include <cstddef>

class QPainter;
class QRect;
class QRectF;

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
// For what outlives the buffer (the clipboard).
QImage DibToImage(const BITMAPINFOHEADER* lpbi, size_t blockSize = 0);

// The picture a view draws, kept between paints. It refers to the buffer's memory: the buffer must
// stay while the picture is drawn, and IsFrom tells whether it still is the one it was made for.
class CDibImage {
public:
    // Takes the buffer anew: its rows (8 and 1 bits) or an expanded copy (4 bits), and its colours.
    void Rebuild(const BITMAPINFOHEADER* lpbi, size_t blockSize);
    // Takes the colour table only; rebuilds when the buffer is not the one the picture came from.
    void UpdateColors(const BITMAPINFOHEADER* lpbi, size_t blockSize);
    void Clear();
    // TRUE when the picture was made from this buffer as it stands (same memory and geometry).
    bool IsFrom(const BITMAPINFOHEADER* lpbi, size_t blockSize) const;
    const QImage& Image() const { return m_image; }
    // TRUE when the image's rows run bottom-up, as the buffer stores them.
    bool IsBottomUp() const { return m_bBottomUp; }
    // Draws the part src of the picture (top-down image coordinates) onto target, nearest neighbour.
    void Draw(QPainter& painter, const QRectF& target, const QRect& src) const;

private:
    QImage m_image;
    const BITMAPINFOHEADER* m_pSource = nullptr;
    DibGeometry m_geo;
    bool m_bBottomUp = false;
};
