// Helpers of the document tests: services around a document, fixture bytes, expected pixels.
#pragma once

#include "display/PaletteStore.h"
#include "document/DocTemplates.h"
#include "document/KeldanDoc.h"
#include "platform/Dib.h"
#include "support/FakeServices.h"

#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

class FakeApp : public IApplication {
public:
    const CPalette* GetGreyPalette(int nColors) override { return store.GetGreyPalette(nColors); }
    const CPalette* LoadPaletteFile(int) override { return nullptr; }
    CPaletteStore store;
};

class FakeBCDialog : public IBCDialog {
public:
    void SetDocument(CKeldanDoc* pDoc, bool bForce) override { calls.push_back({pDoc, bForce}); }
    void AutoStretch() override { ++autoStretchCalls; }
    const TransferTable& GetTransferTable() const override {
        ++tableReads;
        return table;
    }
    bool GetNegative() const override { return negative; }
    DisplaySettings GetDefaultSettings() const override { return defaults; }

    struct Call {
        CKeldanDoc* pDoc;
        bool bForce;
    };
    std::vector<Call> calls;
    int autoStretchCalls = 0;
    mutable int tableReads = 0;
    TransferTable table{};
    bool negative = false;
    DisplaySettings defaults{};
};

// The usual surroundings of an open: a recording UI, a frame with a dialog, the grey palettes.
struct DocEnv {
    FakeUI ui;
    FakeFrame frame;
    FakeBCDialog dialog;
    FakeApp app;
    ScopedServices services{&ui, &frame, &app};
    DocEnv() { frame.bcDialog = &dialog; }
};

inline std::string SamplePath(const std::string& name) {
    return std::string(KELDAN_SOURCE_DIR) + "/samples/" + name;
}

inline std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteWholeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A text label with CR LF line ends, padded with blanks to a whole number of records when asked.
inline std::string TextLabel(std::initializer_list<std::string> lines, size_t padTo = 0) {
    std::string s;
    for (const std::string& l : lines)
        s += l + "\r\n";
    if (padTo)
        s.resize((s.size() + padTo - 1) / padTo * padTo, ' ');
    return s;
}

// One variable-length record: length word (least significant byte first), data, pad after odd length.
inline std::string Record(const std::string& data) {
    std::string s;
    s += static_cast<char>(data.size() & 0xFF);
    s += static_cast<char>((data.size() >> 8) & 0xFF);
    s += data;
    if (data.size() % 2)
        s += '\0';
    return s;
}

inline std::string Records(std::initializer_list<std::string> items) {
    std::string s;
    for (const std::string& d : items)
        s += Record(d);
    return s;
}

inline std::string Counts32(const std::vector<uint32_t>& counts) {
    std::string s;
    for (uint32_t c : counts)
        for (int b = 0; b < 4; ++b)
            s += static_cast<char>((c >> (8 * b)) & 0xFF);
    return s;
}

// The image line k (0 = top) of the display buffer, which stores rows bottom-up.
inline const uint8_t* DocLine(const CKeldanDoc& doc, int k) {
    const BITMAPINFOHEADER* lpbi = doc.GetDIB();
    const uint32_t stride = DIBStride(lpbi->biWidth, lpbi->biBitCount);
    return DIBPixels(lpbi) + static_cast<size_t>(lpbi->biHeight - 1 - k) * stride;
}

struct Pgm {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels; // top line first
};

inline Pgm ReadPgm(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxval = 0;
    Pgm pgm;
    in >> magic >> pgm.width >> pgm.height >> maxval;
    in.get();
    pgm.pixels.resize(static_cast<size_t>(pgm.width) * static_cast<size_t>(pgm.height));
    in.read(reinterpret_cast<char*>(pgm.pixels.data()), static_cast<std::streamsize>(pgm.pixels.size()));
    return pgm;
}

template <class Doc> std::unique_ptr<Doc> OpenAs(const std::string& path) {
    auto doc = std::make_unique<Doc>();
    doc->OnOpenDocument(path);
    return doc;
}
