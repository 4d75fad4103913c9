// A document whose display buffer, palette and 16-bit samples a test lays out directly, and small
// recording stand-ins for the dialog, the application and the views.
#pragma once

#include "display/PaletteStore.h"
#include "document/KeldanDoc.h"
#include "platform/Dib.h"
#include "support/FakeServices.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

class FakeLabel : public CPDSLabel {
public:
    FakeLabel(int16_t samples, int16_t lines, int16_t bits, int16_t lineBytes)
        : m_samples(samples), m_lines(lines), m_bits(bits), m_lineBytes(lineBytes) {}
    int16_t GetLines() const override { return m_lines; }
    int16_t GetLineSamples() const override { return m_samples; }
    int16_t GetSampleBits() const override { return m_bits; }
    int16_t GetLineBytes() const override { return m_lineBytes; }

private:
    int16_t m_samples, m_lines, m_bits, m_lineBytes;
};

class TestDoc : public CPDSImgDoc {
public:
    // A display buffer as an opened image of this size and sample depth has it, coloured from the palette.
    void Layout(int width, int height, int sampleBits, const CPalette* palette) {
        // 16-bit samples are displayed through an 8-bit DIB, so only at this depth do the label's
        // sample bits (16) and the DIB's bit count (8) differ.
        const int bitCount = sampleBits == 16 ? 8 : sampleBits;
        const int colours = 1 << bitCount;
        // A 16-bit line is two bytes per sample without padding. At other depths it is the padded
        // DIB stride: 801 pixels take 804 bytes at 8 bits and 404 at 4 bits.
        const int lineBytes = sampleBits == 16 ? 2 * width : static_cast<int>(DIBStride(width, bitCount));
        m_pLabel = std::make_unique<FakeLabel>(width, height, sampleBits, lineBytes);
        const uint32_t stride = DIBStride(width, bitCount);
        // One block holds the 40-byte header, four bytes per colour and the rows, in that order;
        // 801 x 10 at 8 bits makes 40 + 1024 + 8040 = 9104 bytes. m_lpbi points into it and is
        // good only as long as the block is.
        m_hDIB.Allocate(40 + 4 * colours + stride * static_cast<uint32_t>(height));
        m_lpbi = reinterpret_cast<BITMAPINFOHEADER*>(m_hDIB.Data());
        *m_lpbi = BITMAPINFOHEADER{40,
                                   width,
                                   height,
                                   1,
                                   static_cast<uint16_t>(bitCount),
                                   BI_RGB,
                                   stride * static_cast<uint32_t>(height),
                                   0,
                                   0,
                                   static_cast<uint32_t>(colours),
                                   static_cast<uint32_t>(colours)};
        RGBQUAD* table = DIBColors(m_lpbi);
        // With a null palette the colour table is not filled in here. RGBQUAD starts with blue,
        // PaletteEntry with red, hence the swapped order below.
        for (int i = 0; i < colours && palette; ++i) {
            const PaletteEntry& e = palette->GetEntry(i);
            table[i] = RGBQUAD{e.peBlue, e.peGreen, e.peRed, 0};
        }
        // Only the pointer is kept, so the caller's palette has to outlive its use by the
        // document.
        m_pPalette = palette;
        m_sizeImage = CSize{width, height};
        if (sampleBits == 16) {
            m_hSamples16.Allocate(static_cast<size_t>(lineBytes) * static_cast<size_t>(height));
            m_pSamples16 = m_hSamples16.Data();
        }
    }
    // Sample i in memory order (bottom line first), least significant byte first.
    void SetSample(size_t i, uint16_t v) {
        // Needs a Layout at 16 bits, and i is not checked. The value 0x1234 is stored as 0x34,
        // then 0x12.
        m_pSamples16[2 * i] = static_cast<uint8_t>(v);
        m_pSamples16[2 * i + 1] = static_cast<uint8_t>(v >> 8);
    }
    uint8_t* Pixels() { return DIBPixels(m_lpbi); }
    RGBQUAD* Colours() { return DIBColors(m_lpbi); }
    void SetPaletteLoaded(bool b) { m_bPaletteLoaded = b; }
    void SetPathForTest(const std::string& path) { m_strPathName = path; }
    // m_lpbi is cleared together with the block it points into; label, palette and image size stay
    // as Layout left them.
    void DropBuffer() {
        m_hDIB.Free();
        m_lpbi = nullptr;
    }
};

class FakeBCDialog : public IBCDialog {
public:
    FakeBCDialog() {
        // The identity table: each value maps to itself until a test changes an entry.
        for (int i = 0; i < 256; ++i)
            table[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
    }
    void SetDocument(CKeldanDoc*, bool) override {}
    void AutoStretch() override {}
    const TransferTable& GetTransferTable() const override { return table; }
    bool GetNegative() const override { return negative; }
    DisplaySettings GetDefaultSettings() const override { return {}; }
    TransferTable table;
    bool negative = false;
};

class FakeApp : public IApplication {
public:
    const CPalette* GetGreyPalette(int nColors) override { return store.GetGreyPalette(nColors); }
    const CPalette* LoadPaletteFile(int nColors) override {
        // Noted before the answer is given, so a request that is answered with null is recorded
        // too.
        requests.push_back(nColors);
        return answer;
    }
    CPaletteStore store;
    const CPalette* answer = nullptr;
    std::vector<int> requests;
};

class FakeHost : public IDocumentHost {
public:
    void UpdateAllViews(IDocument*, long lHint) override { hints.push_back(lHint); }
    void OnPathNameChanged(IDocument*) override { ++pathChanges; }
    std::vector<long> hints;
    int pathChanges = 0;
};

// A palette whose entries differ in every component, so any mix-up of indexes or of red and blue shows.
inline std::unique_ptr<CPalette> MarkedPalette(int n) {
    // Entry 1 is red 1, green 254, blue 10. Up to 256 entries are distinct; entry 256 would wrap
    // round to the values of entry 0.
    std::vector<PaletteEntry> e(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        e[static_cast<size_t>(i)] = PaletteEntry{static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i),
                                                 static_cast<uint8_t>((i * 7 + 3) & 0xFF), 0};
    return std::make_unique<CPalette>(std::move(e));
}

inline bool SameColour(const RGBQUAD& q, const PaletteEntry& e) {
    return q.rgbRed == e.peRed && q.rgbGreen == e.peGreen && q.rgbBlue == e.peBlue;
}

// A file that cannot be opened gives an empty vector, just like an empty file.
inline std::vector<uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Binary mode keeps line ends as given. The stream closes on return, so a reader called next finds
// the whole text.
inline void WriteText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

inline std::string Source(const std::string& rel) {
    return std::string(KELDAN_SOURCE_DIR) + "/" + rel;
}
