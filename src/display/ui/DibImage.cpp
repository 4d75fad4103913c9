/*
 * Checks packed bitmaps and turns them into Qt images. DibGetGeometry comes first on each route
 * and yields the numbers and pointers that the pixel and colour code then uses without checking
 * again. CDibImage keeps its picture together with the header address and geometry it was made
 * from; IsFrom compares these with the buffer at hand, and UpdateColors falls back to Rebuild when
 * they no longer match.
 */
#include "display/ui/DibImage.h"

#include "platform/Dib.h"

#include <QPainter>
#include <cstring>

bool DibGetGeometry(const BITMAPINFOHEADER* lpbi, size_t blockSize, DibGeometry& geo) {
    geo = DibGeometry{};
    if (!lpbi)
        return false;
    // Must come before the first field is read, since a shorter block does not hold a whole
    // header.
    if (blockSize && blockSize < sizeof(BITMAPINFOHEADER))
        return false;
    if (lpbi->biSize != sizeof(BITMAPINFOHEADER) || lpbi->biCompression != BI_RGB)
        return false;
    int bits = lpbi->biBitCount;
    if (bits != 1 && bits != 4 && bits != 8)
        return false;
    // The limits also keep the negation of a top-down height and the size sum below within range.
    if (lpbi->biWidth <= 0 || lpbi->biWidth > 0x7FFF || lpbi->biHeight == 0 || lpbi->biHeight < -0x7FFF ||
        lpbi->biHeight > 0x7FFF)
        return false;
    uint32_t colors = DIBNumColors(lpbi);
    if (colors == 0 || colors > 256)
        return false;
    geo.width = lpbi->biWidth;
    geo.height = lpbi->biHeight < 0 ? -lpbi->biHeight : lpbi->biHeight;
    geo.bTopDown = lpbi->biHeight < 0;
    geo.bitCount = bits;
    geo.stride = DIBStride(geo.width, bits);
    geo.colors = colors;
    // With 256 colours, a stride of 100 and 50 rows this is 40 + 1024 + 5000 = 6064 bytes. The
    // pointers are set only after this test, so they stay null on failure.
    uint64_t needed = sizeof(BITMAPINFOHEADER) + 4ull * colors + uint64_t(geo.stride) * uint64_t(geo.height);
    if (blockSize && needed > blockSize)
        return false;
    geo.pColors = DIBColors(lpbi);
    geo.pPixels = DIBPixels(lpbi);
    return true;
}

QVector<QRgb> DibColorTable(const DibGeometry& geo) {
    int n = 1 << geo.bitCount;
    QVector<QRgb> table(n, qRgb(0, 0, 0));
    // Limits the reads to entries the block has and the writes to the table's size: 16 colours at
    // 8 bits leave entries 16 to 255 black.
    int have = static_cast<int>(geo.colors) < n ? static_cast<int>(geo.colors) : n;
    for (int i = 0; i < have; ++i) {
        const RGBQUAD& q = geo.pColors[i];
        table[i] = qRgb(q.rgbRed, q.rgbGreen, q.rgbBlue);
    }
    return table;
}

static QImage MakeImage(const DibGeometry& geo) {
    QImage image(geo.width, geo.height, geo.bitCount == 1 ? QImage::Format_Mono : QImage::Format_Indexed8);
    if (image.isNull())
        return image;
    for (int y = 0; y < geo.height; ++y) {
        // In a bottom-up block of 50 rows, picture row 0 is read from stored row 49. Rows are
        // copied singly because the two strides may differ.
        const uint8_t* src = geo.pPixels + size_t(geo.bTopDown ? y : geo.height - 1 - y) * geo.stride;
        uchar* dst = image.scanLine(y);
        switch (geo.bitCount) {
        case 8:
            std::memcpy(dst, src, size_t(geo.width));
            break;
        case 4:
            // The left pixel of each pair is the high half of the byte: 0x3A becomes 3, then 10.
            for (int x = 0; x < geo.width; ++x)
                dst[x] = (x & 1) ? (src[x >> 1] & 0x0F) : (src[x >> 1] >> 4);
            break;
        default: // 1 bit: both are most significant bit first
            // Rounded up to whole bytes: 10 pixels take 2.
            std::memcpy(dst, src, size_t((geo.width + 7) / 8));
            break;
        }
    }
    image.setColorTable(DibColorTable(geo));
    return image;
}

QImage DibToImage(const BITMAPINFOHEADER* lpbi, size_t blockSize) {
    DibGeometry geo;
    if (!DibGetGeometry(lpbi, blockSize, geo))
        return QImage();
    return MakeImage(geo);
}

// The colour count is not compared, and neither are the colours, so a buffer with only new colour
// values still matches and UpdateColors can keep the pixels.
static bool SameGeometry(const DibGeometry& a, const DibGeometry& b) {
    return a.width == b.width && a.height == b.height && a.bTopDown == b.bTopDown &&
           a.bitCount == b.bitCount && a.stride == b.stride && a.pPixels == b.pPixels;
}

void CDibImage::Rebuild(const BITMAPINFOHEADER* lpbi, size_t blockSize) {
    DibGeometry geo;
    if (!DibGetGeometry(lpbi, blockSize, geo)) {
        Clear();
        return;
    }
    if (geo.bitCount == 4) {
        m_image = MakeImage(geo);
        m_bBottomUp = false;
    } else {
        // Over the buffer's own rows: no second copy of the pixels. The image never writes to them.
        m_image = QImage(const_cast<uchar*>(geo.pPixels), geo.width, geo.height, qsizetype(geo.stride),
                         geo.bitCount == 1 ? QImage::Format_Mono : QImage::Format_Indexed8);
        if (!m_image.isNull())
            m_image.setColorTable(DibColorTable(geo));
        m_bBottomUp = !geo.bTopDown;
    }
    // Source and geometry are recorded only along with a usable image.
    m_pSource = m_image.isNull() ? nullptr : lpbi;
    m_geo = m_image.isNull() ? DibGeometry{} : geo;
}

bool CDibImage::IsFrom(const BITMAPINFOHEADER* lpbi, size_t blockSize) const {
    DibGeometry geo;
    // An image over the buffer that ever took a copy of its own (a shared image written to) no
    // longer shows the buffer and is made anew.
    return !m_image.isNull() && lpbi == m_pSource && DibGetGeometry(lpbi, blockSize, geo) &&
           SameGeometry(geo, m_geo) && (geo.bitCount == 4 || m_image.constBits() == geo.pPixels);
}

// Pixels are not read again here. An expanded 4-bit copy therefore keeps its old ones, and changed
// 4-bit pixels need Rebuild.
void CDibImage::UpdateColors(const BITMAPINFOHEADER* lpbi, size_t blockSize) {
    DibGeometry geo;
    if (!IsFrom(lpbi, blockSize) || !DibGetGeometry(lpbi, blockSize, geo)) {
        Rebuild(lpbi, blockSize);
        return;
    }
    m_image.setColorTable(DibColorTable(geo));
}

void CDibImage::Clear() {
    m_image = QImage();
    m_pSource = nullptr;
    m_geo = DibGeometry{};
    m_bBottomUp = false;
}

void CDibImage::Draw(QPainter& painter, const QRectF& target, const QRect& src) const {
    if (m_image.isNull() || src.isEmpty() || target.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    if (!m_bBottomUp) {
        painter.drawImage(target, m_image, QRectF(src));
    } else {
        // The rows are stored bottom line first: the source rectangle is taken from the stored rows
        // and turned upside down onto the target.
        const QRectF stored(src.x(), m_image.height() - src.y() - src.height(), src.width(), src.height());
        // Together with the scale this maps y to 2 * top + height - y, which mirrors the target
        // onto itself: with top 20 and height 10, 20 goes to 30 and 30 to 20.
        painter.translate(0, 2 * target.top() + target.height());
        painter.scale(1, -1);
        painter.drawImage(target, m_image, stored);
    }
    painter.restore();
}
