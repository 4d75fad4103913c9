// Uncompressed PDS images: a text label, fixed-length records, 8, 4, 1 or 16 bits per sample.
#include "document/DocRead.h"
#include "document/KeldanDoc.h"
#include "platform/Dib.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Bytes of a file taken one at a time from blocks read ahead. Give() moves the file position back to
// just after the last byte taken, where reading one byte at a time would have left it.
class CByteReader {
public:
    explicit CByteReader(CFile* pFile) : m_pFile(pFile) {}
    bool Get(char& c) {
        if (m_next == m_have) {
            m_have = static_cast<int>(m_pFile->Read(m_block, sizeof m_block));
            m_next = 0;
            if (m_have == 0)
                return false;
        }
        c = m_block[m_next++];
        return true;
    }
    void Give() {
        if (m_next < m_have)
            m_pFile->Seek(m_next - m_have, CFile::current);
        m_have = m_next = 0;
    }

private:
    CFile* m_pFile;
    char m_block[128]; // longer than most label lines: one read and one seek a line
    int m_have = 0;
    int m_next = 0;
};

// The lines of an image one after another, each as its prefix bytes passed over, nRead bytes read and
// its suffix bytes passed over, leaving the file where seeking and reading line by line leaves it.
// Lines that follow each other at a fixed distance are read many at a time, straight into their
// places (two seeks and a read for every line cost a system call each, a copy through a buffer a
// pass over the image): line k goes to dest(k), and done(first, end) sees each group of lines right
// after its read, while they are still in the cache.
template <class Dest, class Done>
void ReadLines(CFile* pFile, int32_t lines, int32_t prefix, uint32_t nRead, int32_t suffix, Dest dest,
               Done done) {
    constexpr int32_t kSink = 64 * 1024; // the largest prefix or suffix read in passing
    constexpr uint64_t kGroup = 512 * 1024;
    constexpr size_t kPieces = 1023;
    if (lines <= 0)
        return;
    if (prefix < 0 || suffix < 0 || prefix > kSink || suffix > kSink) {
        for (int32_t k = 0; k < lines; ++k) {
            if (prefix != 0)
                pFile->Seek(prefix, CFile::current);
            pFile->Read(dest(k), nRead);
            if (suffix != 0)
                pFile->Seek(suffix, CFile::current);
            done(k, k + 1);
        }
        return;
    }
    std::unique_ptr<uint8_t[]> sink;
    if (prefix != 0 || suffix != 0)
        sink = std::make_unique_for_overwrite<uint8_t[]>(static_cast<size_t>(std::max(prefix, suffix)));
    const uint64_t span = uint64_t{static_cast<uint32_t>(prefix)} + nRead + static_cast<uint32_t>(suffix);
    // Where reading line by line would stand, and the end of the file once a read has met it.
    int64_t pos = pFile->GetPosition();
    int64_t end = -1;
    std::vector<iovec> pieces;
    pieces.reserve(kPieces);
    for (int32_t k = 0; k < lines;) {
        const int32_t first = k;
        if (end >= 0) {
            // Past the end: nothing more arrives, and each line moves on by its prefix and suffix.
            k = lines;
            pos += static_cast<int64_t>(lines - first) * (int64_t{prefix} + suffix);
            done(first, k);
            break;
        }
        pieces.clear();
        uint64_t want = 0;
        while (k < lines && pieces.size() + 3 <= kPieces && (k == first || want + span <= kGroup)) {
            if (prefix != 0)
                pieces.push_back({sink.get(), static_cast<size_t>(prefix)});
            pieces.push_back({dest(k), nRead});
            if (suffix != 0)
                pieces.push_back({sink.get(), static_cast<size_t>(suffix)});
            want += span;
            ++k;
        }
        const int64_t start = pos;
        const size_t got = pFile->ReadScatter(pieces.data(), static_cast<int>(pieces.size()));
        if (got == want) {
            pos += static_cast<int64_t>(want);
        } else {
            // The file ended in this group: a line stops where the file does, the next one reads nothing.
            end = start + static_cast<int64_t>(got);
            for (int32_t j = first; j < k; ++j) {
                pos += prefix;
                pos += std::clamp<int64_t>(end - pos, 0, nRead) + suffix;
            }
        }
        done(first, k);
    }
    if (pFile->GetPosition() != pos)
        pFile->Seek(pos, CFile::begin);
}

// A line of 16-bit samples into least significant byte first order (swap: the file has them most
// significant byte first), and the high byte of each of the first nShown samples into the display row.
void PrepareSampleLine(uint8_t* line, uint32_t samples, bool swap, uint8_t* row, uint32_t nShown) {
    nShown = std::min(nShown, samples);
    uint32_t i = 0;
#if defined(__SSE2__)
    const __m128i low = _mm_set1_epi16(0x00FF);
    for (; i + 16 <= nShown; i += 16) {
        auto* p = reinterpret_cast<__m128i*>(line + 2 * i);
        const __m128i a = _mm_loadu_si128(p);
        const __m128i b = _mm_loadu_si128(p + 1);
        __m128i high;
        if (swap) {
            high = _mm_packus_epi16(_mm_and_si128(a, low), _mm_and_si128(b, low));
            _mm_storeu_si128(p, _mm_or_si128(_mm_slli_epi16(a, 8), _mm_srli_epi16(a, 8)));
            _mm_storeu_si128(p + 1, _mm_or_si128(_mm_slli_epi16(b, 8), _mm_srli_epi16(b, 8)));
        } else {
            high = _mm_packus_epi16(_mm_srli_epi16(a, 8), _mm_srli_epi16(b, 8));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i), high);
    }
#endif
    for (; i < samples; ++i) {
        if (swap)
            std::swap(line[2 * i], line[2 * i + 1]);
        if (i < nShown)
            row[i] = line[2 * i + 1];
    }
}

} // namespace

int CPDSImgDoc::ReadLabelLine(CFile* pFile, char* buffer, int nMax) {
    if (nMax <= 0)
        return 0;
    // The image of an attached label may start right after the END line: the file is left just
    // after the line's end.
    CByteReader in(pFile);
    int n = 0;
    for (;;) {
        if (n == nMax) {
            // Too long: keep the first nMax-1 characters and pass over the rest of the line.
            buffer[nMax - 1] = '\0';
            char c;
            while (in.Get(c) && c != '\n') {
            }
            in.Give();
            return nMax;
        }
        char c;
        if (!in.Get(c))
            ThrowUnexpectedEndOfFile(pFile);
        if (c == '\n') {
            in.Give();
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
    return ReadRecordStart(pFile, buffer, recordBytes, 0, count);
}

uint32_t* CPDSImgDoc::ReadImageHistogram(CFile* pFile) {
    const int32_t record = m_pLabel->GetImageHistogramRecord();
    pFile->Seek(static_cast<int64_t>(record - 1) * m_pLabel->GetRecordBytes(), CFile::begin);
    return ReadStoredHistogram(*this, pFile, m_hHistogram);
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

    const auto rowOf = [&](int32_t k) { return pixels + static_cast<size_t>(lines - 1 - k) * stride; };
    if (sampleBits != 16) {
        // A line never holds more bytes than its row (both round the samples up to whole bytes); a
        // short file leaves the rest zero.
        const uint32_t nRead = std::min<uint32_t>(static_cast<uint32_t>(lineBytes), stride);
        ReadLines(pFile, lines, prefix, nRead, suffix, rowOf, [](int32_t, int32_t) {});
        return;
    }

    // 16 bits: the samples are kept, least significant byte first and bottom line first, so every
    // later look-up table can map them again; the display shows their high bytes until then.
    const uint32_t samples = static_cast<uint32_t>(lineBytes) / 2;
    m_hSamples16.Allocate(static_cast<size_t>(lines) * static_cast<size_t>(lineBytes));
    m_pSamples16 = m_hSamples16.Data();
    const bool swap = pLabel->Lookup("SAMPLE_TYPE") == "MSB_INTEGER";
    const uint32_t nShown = std::min<uint32_t>(samples, stride);
    const auto lineOf = [&](int32_t k) {
        return m_pSamples16 + static_cast<size_t>(lines - 1 - k) * static_cast<size_t>(lineBytes);
    };
    ReadLines(pFile, lines, prefix, static_cast<uint32_t>(lineBytes), suffix, lineOf,
              [&](int32_t first, int32_t end) {
                  for (int32_t k = first; k < end; ++k)
                      PrepareSampleLine(lineOf(k), samples, swap, rowOf(k), nShown);
              });
}
