// Writing the display buffer as a Windows bitmap file.
#pragma once

#include "display/FilePrompt.h"
#include "platform/File.h"
#include "platform/MemBlock.h"

// The 14-byte file header, then the buffer's header, colour table and pixel rows as held in memory.
// FALSE when there is no buffer, its header is not the 40-byte kind, or the sizes it states do not fit
// the block. A write error raises CFileException.
bool WriteBitmapFile(const CMemBlock* hDIB, CFile& file);

// What the save prompt offers: the one bitmap type.
CFileFilters BitmapFileFilters();
