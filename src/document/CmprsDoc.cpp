// Compressed PDS images: variable-length records (a little-endian length word, the data, one pad
// byte after an odd length), first-difference Huffman coded lines.
#include "document/DocRead.h"
#include "document/Huffman.h"
#include "document/KeldanDoc.h"
#include "platform/Dib.h"

#include <algorithm>
#include <memory>

namespace {
// The length word is 16 bits: no record can hold more.
constexpr int kMaxRecordBytes = 0xFFFF;

int ReadLength(CFile* pFile) {
    uint8_t word[2];
    if (pFile->Read(word, 2) != 2)
        ThrowUnexpectedEndOfFile(pFile);
    return word[0] | (word[1] << 8);
}

// Moves the position on by count bytes, as a seek does. A few bytes (the pad byte after an odd length,
// a line header) are read instead: a seek costs the stream a system call, and nearly every line
// record has a pad byte. What the end of the file leaves unread is sought after all, so the position
// ends where a seek leaves it.
void PassOver(CFile* pFile, int count) {
    uint8_t scratch[256];
    if (count > 0 && count <= static_cast<int>(sizeof scratch))
        count -= static_cast<int>(pFile->Read(scratch, static_cast<uint32_t>(count)));
    if (count > 0)
        pFile->Seek(count, CFile::current);
}
} // namespace

int CPDSCmprsDoc::ReadRecord(CFile* pFile, void* buffer, int count) {
    const int length = ReadLength(pFile);
    const int n = ReadRecordStart(pFile, buffer, length, 0, count);
    PassOver(pFile, length % 2);
    return n;
}

int CPDSCmprsDoc::SkipRecord(CFile* pFile) {
    const int length = ReadLength(pFile);
    PassOver(pFile, length + length % 2);
    return length;
}

void CPDSCmprsDoc::SkipBytes(CFile* pFile, long count) {
    int32_t remaining = static_cast<int32_t>(count);
    while (remaining > 0)
        remaining -= SkipRecord(pFile);
}

int CPDSCmprsDoc::ReadLabelLine(CFile* pFile, char* buffer, int nMax) {
    if (nMax <= 0)
        return 0;
    const int n = ReadRecord(pFile, buffer, nMax - 1);
    buffer[n] = '\0';
    return n;
}

bool CPDSCmprsDoc::HasLabelMarker(CFile* pFile, unsigned nIDMarker) {
    // The marker follows the length word of the first record.
    pFile->Seek(2, CFile::current);
    const bool found = CKeldanDoc::HasLabelMarker(pFile, nIDMarker);
    pFile->Seek(-2, CFile::current);
    return found;
}

uint32_t* CPDSCmprsDoc::ReadImageHistogram(CFile* pFile) {
    return ReadStoredHistogram(*this, pFile, m_hHistogram);
}

uint32_t* CPDSCmprsDoc::ReadEncodingHistogram(CFile* pFile) {
    // 511 counts in the file, held in a block of 512 whose last count stays 0.
    m_hEncodingHistogram.Allocate(CHuffmanDecoder::kCounts * sizeof(uint32_t));
    auto* counts = reinterpret_cast<uint32_t*>(m_hEncodingHistogram.Data());
    ReadBytes(pFile, counts, (CHuffmanDecoder::kCounts - 1) * sizeof(uint32_t));
    CountsFromLittleEndian(counts, CHuffmanDecoder::kCounts - 1);
    return counts;
}

void CPDSCmprsDoc::SkipEngineeringTable(CFile* pFile) {
    SkipRecord(pFile);
}

void CPDSCmprsDoc::SkipLineHeaderTable(CFile* pFile) {
    SkipBytes(pFile, 65472);
}

void CPDSCmprsDoc::ReadImage(CFile* pFile, CPDSLabel* pLabel, BITMAPINFOHEADER* lpbi, uint32_t* pCounts) {
    const int32_t lines = pLabel->GetLines();
    const uint32_t stride = DIBStride(lpbi->biWidth, lpbi->biBitCount);
    uint8_t* const pixels = DIBPixels(lpbi);

    auto decoder = std::make_unique<CHuffmanDecoder>();
    if (!pCounts || !decoder->BuildTree(pCounts))
        AfxThrowMemoryException(); // no counts, no codes

    // Never more pixels than the row holds (a 16-bit label would ask for two bytes a sample).
    const int nOut =
        static_cast<int>(std::min<uint32_t>(static_cast<uint32_t>(pLabel->GetLineBytes()), stride));
    // The codes of a noisy line can take more room than the line itself, and more than RECORD_BYTES
    // says: the whole record is decoded, whatever its length.
    CMemBlock line(kMaxRecordBytes);
    for (int32_t k = 0; k < lines; ++k) {
        const int nIn = ReadRecord(pFile, line.Data(), kMaxRecordBytes);
        decoder->DecodeLine(line.Data(), pixels + static_cast<size_t>(lines - 1 - k) * stride, nIn, nOut);
    }
    line.Free();
    m_hEncodingHistogram.Free();
    m_pEncodingHistogram = nullptr;
}
