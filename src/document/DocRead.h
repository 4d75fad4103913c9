// Shared pieces of the image readers.
#pragma once

#include "document/KeldanDoc.h"
#include "platform/Exceptions.h"
#include "platform/File.h"
#include "platform/MemBlock.h"
#include "platform/Services.h"

#include <bit>
#include <cstdint>

// The readers tell the user themselves, then leave the report of the failed open to the document.
[[noreturn]] inline void ThrowUnexpectedEndOfFile(const CFile* pFile) {
    AfxMessageBox("Unexpected End Of File", MB_OK | MB_ICONEXCLAMATION);
    AfxThrowFileException(CFileException::generic, pFile ? pFile->GetFilePath() : std::string());
}

// Reads the first count bytes (at most) of a record of length data bytes followed by pad bytes, and
// passes over the rest of it; answers the bytes read.
inline int ReadRecordStart(CFile* pFile, void* buffer, int length, int pad, int count) {
    const int n = count < 0 ? 0 : (length < count ? length : count);
    if (pFile->Read(buffer, static_cast<uint32_t>(n)) != static_cast<uint32_t>(n))
        ThrowUnexpectedEndOfFile(pFile);
    if (const int skip = length - n + pad; skip > 0)
        pFile->Seek(skip, CFile::current);
    return n;
}

// Counts are stored least significant byte first; turn them into host order in place.
inline void CountsFromLittleEndian(uint32_t* counts, int n) {
    if constexpr (std::endian::native != std::endian::little) {
        for (int i = 0; i < n; ++i) {
            const auto* b = reinterpret_cast<const uint8_t*>(&counts[i]);
            counts[i] = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
        }
    } else {
        (void)counts;
        (void)n;
    }
}

// The image histogram as both file kinds store it: 256 counts at the file's position, least
// significant byte first, read into the block; the block is freed again when they cannot be read.
inline uint32_t* ReadStoredHistogram(CKeldanDoc& doc, CFile* pFile, CMemBlock& block) {
    block.Allocate(256 * sizeof(uint32_t));
    try {
        auto* counts = reinterpret_cast<uint32_t*>(block.Data());
        doc.ReadBytes(pFile, counts, 256 * sizeof(uint32_t));
        CountsFromLittleEndian(counts, 256);
        return counts;
    } catch (...) {
        block.Free();
        throw;
    }
}
