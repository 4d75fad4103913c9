// Uncompressed PDS images: a text label, fixed-length records, 8, 4, 1 or 16 bits per sample.
#include "document/DocRead.h"
#include "document/KeldanDoc.h"
#include "platform/Dib.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <utility>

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
// its suffix bytes passed over, with the file position where seeking and reading line by line leaves
// it. Lines that follow each other at a fixed distance are read many at a time: two seeks and a
// read for every line cost the stream a system call each.
class CLineReader {
public:
    CLineReader(CFile* pFile, int32_t lines, int32_t prefix, uint32_t nRead, int32_t suffix)
        : m_pFile(pFile), m_prefix(prefix), m_nRead(nRead), m_suffix(suffix) {
        if (prefix >= 0 && suffix >= 0 && lines > 0) {
            const uint64_t span =
                uint64_t{static_cast<uint32_t>(prefix)} + nRead + static_cast<uint32_t>(suffix);
            if (span > 0 && span <= kChunk) {
                m_span = static_cast<uint32_t>(span);
                m_remaining = static_cast<uint32_t>(lines);
                m_chunk = std::make_unique_for_overwrite<uint8_t[]>(
                    std::min<uint64_t>(kChunk / span, m_remaining) * span);
                m_pos = m_filePos = pFile->GetPosition();
            }
        }
    }

    // The next line's bytes into dest; at the end of the file fewer, and the rest of dest is left as it is.
    void Next(uint8_t* dest) {
        if (!m_chunk) {
            if (m_prefix != 0)
                m_pFile->Seek(m_prefix, CFile::current);
            m_pFile->Read(dest, m_nRead);
            if (m_suffix != 0)
                m_pFile->Seek(m_suffix, CFile::current);
            return;
        }
        if (m_next == m_lines && !m_bEnd && m_remaining > 0) {
            m_lines = static_cast<uint32_t>(std::min<uint64_t>(kChunk / m_span, m_remaining));
            m_next = 0;
            const uint32_t want = m_lines * m_span;
            if (m_filePos != m_pos)
                m_pFile->Seek(m_pos, CFile::begin);
            m_chunkStart = m_pos;
            m_have = m_pFile->Read(m_chunk.get(), want);
            m_filePos = m_chunkStart + m_have;
            m_bEnd = m_have < want;
        }
        ++m_next;
        --m_remaining;
        // A read that meets the end of the file stops there; the next line starts from there.
        m_pos += m_prefix;
        const int64_t end = m_chunkStart + m_have;
        const uint32_t n = m_pos >= m_chunkStart && m_pos < end
                               ? static_cast<uint32_t>(std::min<int64_t>(m_nRead, end - m_pos))
                               : 0;
        if (n != 0)
            std::memcpy(dest, m_chunk.get() + (m_pos - m_chunkStart), n);
        m_pos += n + static_cast<int64_t>(m_suffix);
    }

    void Finish() {
        if (m_chunk && m_filePos != m_pos)
            m_pFile->Seek(m_pos, CFile::begin);
    }

private:
    static constexpr uint32_t kChunk = 256 * 1024;
    CFile* m_pFile;
    int32_t m_prefix;
    uint32_t m_nRead;
    int32_t m_suffix;
    uint32_t m_span = 0; // prefix + line + suffix; 0 when lines are read one at a time
    std::unique_ptr<uint8_t[]> m_chunk;
    uint32_t m_remaining = 0; // lines not taken yet
    uint32_t m_lines = 0;     // lines the chunk was read for
    uint32_t m_next = 0;      // lines of the chunk taken
    int64_t m_chunkStart = 0; // file position of the chunk's first byte
    uint32_t m_have = 0;      // bytes of the chunk read
    bool m_bEnd = false;      // the chunk met the end of the file
    int64_t m_filePos = 0;    // where the file stands
    int64_t m_pos = 0;        // where line-by-line reading would stand
};

// Most significant byte first to least significant first, four samples at a time.
void SwapSampleBytes(uint8_t* line, uint32_t samples) {
    constexpr uint64_t kLow = 0x00FF00FF00FF00FFull;
    uint32_t i = 0;
    for (; i + 4 <= samples; i += 4) {
        uint64_t x;
        std::memcpy(&x, line + 2 * i, sizeof x);
        x = (x & kLow) << 8 | (x >> 8 & kLow);
        std::memcpy(line + 2 * i, &x, sizeof x);
    }
    for (; i < samples; ++i)
        std::swap(line[2 * i], line[2 * i + 1]);
}

// The high byte of each sample (stored least significant byte first), eight samples at a time.
void CopyHighBytes(const uint8_t* line, uint8_t* row, uint32_t n) {
    uint32_t i = 0;
    if constexpr (std::endian::native == std::endian::little) {
        auto high4 = [](const uint8_t* p) {
            uint64_t x;
            std::memcpy(&x, p, sizeof x);
            x = x >> 8 & 0x00FF00FF00FF00FFull;
            x = (x | x >> 8) & 0x0000FFFF0000FFFFull;
            return (x | x >> 16) & 0xFFFFFFFFull;
        };
        for (; i + 8 <= n; i += 8) {
            const uint64_t x = high4(line + 2 * i) | high4(line + 2 * i + 8) << 32;
            std::memcpy(row + i, &x, sizeof x);
        }
    }
    for (; i < n; ++i)
        row[i] = line[2 * i + 1];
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

    if (sampleBits != 16) {
        // A line never holds more bytes than its row (both round the samples up to whole bytes).
        const uint32_t nRead = std::min<uint32_t>(static_cast<uint32_t>(lineBytes), stride);
        CLineReader reader(pFile, lines, prefix, nRead, suffix);
        for (int32_t k = 0; k < lines; ++k)
            reader.Next(pixels +
                        static_cast<size_t>(lines - 1 - k) * stride); // a short file leaves the rest zero
        reader.Finish();
        return;
    }

    // 16 bits: the samples are kept, least significant byte first and bottom line first, so every
    // later look-up table can map them again; the display shows their high bytes until then.
    const uint32_t samples = static_cast<uint32_t>(lineBytes) / 2;
    m_hSamples16.Allocate(static_cast<size_t>(lines) * static_cast<size_t>(lineBytes));
    m_pSamples16 = m_hSamples16.Data();
    const bool swap = pLabel->Lookup("SAMPLE_TYPE") == "MSB_INTEGER";
    const uint32_t nShown = std::min<uint32_t>(samples, stride);
    CLineReader reader(pFile, lines, prefix, static_cast<uint32_t>(lineBytes), suffix);
    for (int32_t k = 0; k < lines; ++k) {
        uint8_t* line = m_pSamples16 + static_cast<size_t>(lines - 1 - k) * static_cast<size_t>(lineBytes);
        uint8_t* row = pixels + static_cast<size_t>(lines - 1 - k) * stride;
        reader.Next(line);
        if (swap)
            SwapSampleBytes(line, samples);
        CopyHighBytes(line, row, nShown);
    }
    reader.Finish();
}
