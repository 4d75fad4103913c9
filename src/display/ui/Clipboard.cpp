/*
 * Takes one private copy of the document's bitmap block and derives both clipboard formats from
 * it, a decoded image and the bytes of a bitmap file. The clipboard is emptied before the block is
 * looked at, so a copy that fails leaves it empty.
 */
#include "display/ui/Clipboard.h"

#include "display/ui/DibImage.h"
#include "document/KeldanDoc.h"
#include "platform/Dib.h"
#include "platform/Services.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <cstring>
#include <new>

QByteArray CopyGlobalBlock(const CMemBlock* hBlock) {
    // Too large a block gives the same null array as a failed allocation, so callers need only one
    // test.
    if (!hBlock || !*hBlock || hBlock->Size() > size_t(0x7FFFFFFF))
        return QByteArray();
    try {
        return QByteArray(reinterpret_cast<const char*>(hBlock->Data()), qsizetype(hBlock->Size()));
    } catch (const std::bad_alloc&) {
        return QByteArray();
    }
}

static void PutLE16(char* p, uint16_t v) {
    p[0] = char(v & 0xFF);
    p[1] = char(v >> 8);
}
static void PutLE32(char* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = char((v >> (8 * i)) & 0xFF);
}

QByteArray BitmapFileBytes(const QByteArray& block) {
    if (block.size() < qsizetype(sizeof(BITMAPINFOHEADER)))
        return QByteArray();
    BITMAPINFOHEADER header;
    // Copied out because the array's bytes need not be aligned for the structure.
    std::memcpy(&header, block.constData(), sizeof header);
    // The pixels follow the file header, info header and colour table: with 40 header bytes and
    // 1024 table bytes they start at 14 + 40 + 1024 = 1078. The 64-bit sum cannot wrap before the
    // check below.
    uint64_t offBits = 14 + uint64_t(header.biSize) + DIBPaletteSize(&header);
    uint64_t fileSize = 14 + uint64_t(block.size());
    if (offBits > fileSize || fileSize > 0x7FFFFFFF)
        return QByteArray();
    QByteArray file(14, '\0');
    file[0] = 'B';
    file[1] = 'M';
    PutLE32(file.data() + 2, uint32_t(fileSize));
    PutLE16(file.data() + 6, 0);
    PutLE16(file.data() + 8, 0);
    PutLE32(file.data() + 10, uint32_t(offBits));
    return file + block;
}

void CopyImageToClipboard(const CKeldanDoc& doc) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return;
    CWaitCursor wait;
    clipboard->clear();
    const CMemBlock* hBlock = doc.GetHDIB();
    if (!hBlock || !doc.GetDIB())
        return;
    QByteArray block = CopyGlobalBlock(hBlock);
    if (block.isNull())
        return;                 // no memory: nothing is placed
    auto* data = new QMimeData; // the clipboard takes it
    // The image holds its own pixels, so it may outlive block. Either format is left out if it
    // cannot be made, without holding back the other.
    QImage image =
        DibToImage(reinterpret_cast<const BITMAPINFOHEADER*>(block.constData()), size_t(block.size()));
    if (!image.isNull())
        data->setImageData(image);
    QByteArray file = BitmapFileBytes(block);
    if (!file.isNull())
        data->setData(QString::fromLatin1(kBitmapMimeType), file);
    clipboard->setMimeData(data);
}
