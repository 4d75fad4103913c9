// Uncompressed PDS images: a text label, fixed-length records, 8, 4, 1 or 16 bits per sample.
#include "document/Dib.h"
#include "document/DocRead.h"
#include "document/KeldanDoc.h"

#include <algorithm>
#include <utility>

int CPDSImgDoc::ReadLabelLine(CFile* pFile, char* buffer, int nMax) {
    if (nMax <= 0)
        return 0;
    // One byte per read: the image of an attached label may start right after the END line.
    int n = 0;
    for (;;) {
        if (n == nMax) {
            // Too long: keep the first nMax-1 characters and pass over the rest of the line.
            buffer[nMax - 1] = '\0';
            char c;
            while (pFile->Read(&c, 1) == 1 && c != '\n') {
            }
            return nMax;
        }
        char c;
        if (pFile->Read(&c, 1) != 1)
            ThrowUnexpectedEndOfFile(pFile);
        if (c == '\n') {
            if (n > 0 && buffer[n - 1] == '\r')
                --n;
            buffer[n] = '\0';
            return n;
        }
        buffer[n++] = c;
    }
}

int CPDSImgDoc::ReadRecord(CFile* pFile, void* buffer, int count) {
    const int recordBytes = m_pLabel ? m_pLabel->GetRecordBytes() : 0;
    // RECORD_BYTES above 32767 keeps only its low 16 bits and may turn negative: no records then.
    if (recordBytes <= 0)
        AfxThrowFileException(CFileException::invalidFile, pFile->GetFilePath());
    int n = recordBytes;
    int skip = 0;
    if (count < 0)
        count = 0;
    if (n > count) {
        skip = n - count;
        n = count;
    }
    if (pFile->Read(buffer, static_cast<uint32_t>(n)) != static_cast<uint32_t>(n))
        ThrowUnexpectedEndOfFile(pFile);
    if (skip > 0)
        pFile->Seek(skip, CFile::current);
    return n;
}

uint32_t* CPDSImgDoc::ReadImageHistogram(CFile* pFile) {
    m_hHistogram.Allocate(256 * sizeof(uint32_t));
    try {
        const int32_t record = m_pLabel->GetImageHistogramRecord();
        pFile->Seek(static_cast<int64_t>(record - 1) * m_pLabel->GetRecordBytes(), CFile::begin);
        auto* counts = reinterpret_cast<uint32_t*>(m_hHistogram.Data());
        ReadBytes(pFile, counts, 256 * sizeof(uint32_t));
        CountsFromLittleEndian(counts, 256);
        return counts;
    } catch (...) {
        m_hHistogram.Free();
        throw;
    }
}

void CPDSImgDoc::ReadImage(CFile* pFile, CPDSLabel* pLabel, BITMAPINFOHEADER* lpbi, uint32_t*) {
    const int sampleBits = pLabel->GetSampleBits();
    const int32_t lines = pLabel->GetLines();
    const int32_t lineBytes = pLabel->GetLineBytes();
    const int32_t prefix = pLabel->GetLinePrefixBytes();
    const int32_t suffix = pLabel->GetLineSuffixBytes();
    const uint32_t stride = DIBStride(lpbi->biWidth, lpbi->biBitCount);
    uint8_t* const pixels = DIBPixels(lpbi);

    if (pLabel->GetImageRecord() != 0)
        pFile->Seek(static_cast<int64_t>(pLabel->GetImageRecord() - 1) * pLabel->GetRecordBytes(),
                    CFile::begin);

    if (sampleBits != 16) {
        // A line never holds more bytes than its row (both round the samples up to whole bytes).
        const uint32_t nRead = std::min<uint32_t>(static_cast<uint32_t>(lineBytes), stride);
        for (int32_t k = 0; k < lines; ++k) {
            uint8_t* row = pixels + static_cast<size_t>(lines - 1 - k) * stride;
            if (prefix != 0)
                pFile->Seek(prefix, CFile::current);
            pFile->Read(row, nRead); // a short file leaves the rest zero
            if (suffix != 0)
                pFile->Seek(suffix, CFile::current);
        }
        return;
    }

    // 16 bits: the samples are kept, least significant byte first and bottom line first, so every
    // later look-up table can map them again; the display shows their high bytes until then.
    const uint32_t samples = static_cast<uint32_t>(lineBytes) / 2;
    m_hSamples16.Allocate(static_cast<size_t>(lines) * static_cast<size_t>(lineBytes));
    m_pSamples16 = m_hSamples16.Data();
    const bool swap = pLabel->Lookup("SAMPLE_TYPE") == "MSB_INTEGER";
    const uint32_t nShown = std::min<uint32_t>(samples, stride);
    for (int32_t k = 0; k < lines; ++k) {
        uint8_t* line = m_pSamples16 + static_cast<size_t>(lines - 1 - k) * static_cast<size_t>(lineBytes);
        uint8_t* row = pixels + static_cast<size_t>(lines - 1 - k) * stride;
        if (prefix != 0)
            pFile->Seek(prefix, CFile::current);
        pFile->Read(line, static_cast<uint32_t>(lineBytes));
        if (suffix != 0)
            pFile->Seek(suffix, CFile::current);
        for (uint32_t i = 0; i < samples; ++i) {
            uint8_t* s = line + 2 * i;
            if (swap)
                std::swap(s[0], s[1]);
            if (i < nShown)
                row[i] = s[1];
        }
    }
}
