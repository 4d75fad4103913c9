// Shared pieces of the image readers.
#pragma once

#include "platform/Exceptions.h"
#include "platform/File.h"
#include "platform/Services.h"

#include <bit>
#include <cstdint>

// The readers tell the user themselves, then leave the report of the failed open to the document.
[[noreturn]] inline void ThrowUnexpectedEndOfFile(const CFile* pFile) {
    AfxMessageBox("Unexpected End Of File", MB_OK | MB_ICONEXCLAMATION);
    AfxThrowFileException(CFileException::generic, pFile ? pFile->GetFilePath() : std::string());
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
