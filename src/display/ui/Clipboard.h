// Copy: the display buffer as displayed goes to the clipboard.
#pragma once

#include <QByteArray>

class CKeldanDoc;
class CMemBlock;

// A byte-for-byte copy of the block; null when there is no block or no memory for the copy.
QByteArray CopyGlobalBlock(const CMemBlock* hBlock);

// A bitmap file of a packed bitmap block: the 14-byte file header, then the block unchanged.
QByteArray BitmapFileBytes(const QByteArray& block);

// The MIME type under which the bitmap file bytes are offered.
inline constexpr const char* kBitmapMimeType = "image/bmp";

// Empties the clipboard and places one copy of the document's display buffer: as an image other
// programs can paste, and as the exact bitmap bytes under "image/bmp". Nothing when there is no image.
void CopyImageToClipboard(const CKeldanDoc& doc);
