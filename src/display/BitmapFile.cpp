#include "display/BitmapFile.h"

#include "platform/Dib.h"

#include <cstring>

namespace {

void PutLE16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

void PutLE32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

} // namespace

bool WriteBitmapFile(const CMemBlock* hDIB, CFile& file) {
    if (!hDIB || !hDIB->Data() || hDIB->Size() < sizeof(BITMAPINFOHEADER))
        return false;
    BITMAPINFOHEADER bi;
    std::memcpy(&bi, hDIB->Data(), sizeof bi);
    // Only the 40-byte header is written; the older 12-byte kind is refused.
    if (bi.biSize != sizeof(BITMAPINFOHEADER))
        return false;

    const uint32_t paletteSize = DIBPaletteSize(&bi);
    uint32_t pixelBytes;
    if (bi.biCompression == BI_RLE8 || bi.biCompression == BI_RLE4) {
        pixelBytes = bi.biSizeImage;
    } else {
        // 32-bit arithmetic, as the stored size field holds it.
        pixelBytes = DIBStride(bi.biWidth, bi.biBitCount) * static_cast<uint32_t>(bi.biHeight);
        bi.biSizeImage = pixelBytes;
    }
    // Never read past the block, whatever the header claims.
    const uint64_t total = uint64_t{bi.biSize} + paletteSize + pixelBytes;
    if (total > hDIB->Size() || total + 14 > 0xFFFFFFFFull)
        return false;
    const auto dibBytes = static_cast<uint32_t>(total);

    uint8_t fileHeader[14] = {};
    PutLE16(fileHeader + 0, 0x4D42); // "BM"
    PutLE32(fileHeader + 2, 14 + dibBytes);
    PutLE32(fileHeader + 10, 14 + bi.biSize + paletteSize);
    file.Write(fileHeader, sizeof fileHeader);
    // The file carries the image size just computed; the buffer in memory is not written to.
    file.Write(&bi, sizeof bi);
    file.Write(hDIB->Data() + sizeof bi, dibBytes - static_cast<uint32_t>(sizeof bi));
    return true;
}

CFileFilters BitmapFileFilters() {
    return {{{"Windows Bitmap (BMP)", "*.BMP"}}, 0, {}, {}};
}
