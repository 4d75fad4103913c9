// What every fuzz target shares: services that answer every question and tell nobody, and a working
// directory of the process's own (targets and their jobs run side by side), which also holds the
// KELDAN.INI the readers may consult.
#pragma once

#include "brightness/AutoStretch.h"
#include "brightness/TransferLine.h"
#include "display/PaletteStore.h"
#include "document/KeldanDoc.h"
#include "formats/Formats.h"
#include "info/LabelSummary.h"
#include "platform/Services.h"
#include "platform/SilentUserInterface.h"
#include "raster/Raster.h"
#include "raster/RasterFormat.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>

namespace fuzz {

// The brightness/contrast dialog reduced to what an open asks of it: the automatic stretch of the new
// document, from its histogram and label, as the straight transfer line between the two ends.
class StretchDialog : public IBCDialog {
public:
    void SetDocument(CKeldanDoc* pDoc, bool) override { m_pDoc = pDoc; }
    void AutoStretch() override {
        if (!m_pDoc || !m_pDoc->GetHistogram())
            return;
        const CStretchEnds ends = ComputeAutoStretch(m_pDoc->GetHistogram(), m_pDoc->GetLabel());
        CTransferLine line;
        line.SetEnds(ends.low, ends.high);
        for (int dn = 0; dn < 256; ++dn)
            m_table[static_cast<size_t>(dn)] = line.TransferValue(dn);
        m_bNegative = !m_bNegative; // both directions of the mapping get their turn
    }
    const TransferTable& GetTransferTable() const override { return m_table; }
    bool GetNegative() const override { return m_bNegative; }
    DisplaySettings GetDefaultSettings() const override { return {}; }
    void OnDocumentFreed(CKeldanDoc* pDoc, bool) override {
        if (pDoc == m_pDoc)
            m_pDoc = nullptr;
    }

private:
    CKeldanDoc* m_pDoc = nullptr;
    TransferTable m_table{};
    bool m_bNegative = false;
};

// A main frame with automatic brightness on, so every open also runs the stretch and the mapping.
class SilentFrame : public IMainFrame, public IToolWindows {
public:
    void SetStatusText(const std::string&) override {}
    bool GetAutoBright() const override { return true; }
    int GetZoomMode() const override { return 0; }
    void StopScan() override {}
    bool HasActiveDocument() const override { return false; }
    IBCDialog* GetBCDialog() override { return &m_dialog; }
    IInfoWindow* GetInfoWindow() override { return nullptr; }
    void PostRealizeToActiveView() override {}

private:
    StretchDialog m_dialog;
};

class GreyApp : public IApplication {
public:
    const CPalette* GetGreyPalette(int nColors) override { return m_store.GetGreyPalette(nColors); }
    const CPalette* LoadPaletteFile(int) override { return nullptr; }

private:
    CPaletteStore m_store;
};

// The silent services for the life of the object.
class Services {
public:
    Services() { AfxServices() = CServices{&m_ui, &m_frame, &m_app}; }
    ~Services() { AfxServices() = CServices{}; }
    Services(const Services&) = delete;
    Services& operator=(const Services&) = delete;

private:
    CSilentUserInterface m_ui; // keeps the messages, tells nobody
    SilentFrame m_frame;
    GreyApp m_app;
};

inline void RemoveWorkDir();

// The process's own directory under $TMPDIR (or /tmp), made on first use, with KELDAN_INI set to a
// file inside it; removed when the process exits normally.
inline const std::filesystem::path& WorkDir() {
    static const std::filesystem::path dir = [] {
        std::error_code ec;
        std::filesystem::path base = std::filesystem::temp_directory_path(ec);
        if (ec)
            base = "/tmp";
        std::string tmpl = (base / "keldan-fuzz-XXXXXX").string();
        if (!mkdtemp(tmpl.data()))
            std::abort();
        setenv("KELDAN_INI", (std::filesystem::path(tmpl) / "KELDAN.INI").c_str(), 1);
        return std::filesystem::path(tmpl);
    }();
    // Registered once the path is complete, so the removal runs before the path is destroyed.
    static const bool registered = std::atexit(RemoveWorkDir) == 0;
    (void)registered;
    return dir;
}

inline void RemoveWorkDir() {
    std::error_code ec;
    std::filesystem::remove_all(WorkDir(), ec);
}

inline void WriteFile(const std::filesystem::path& path, std::string_view bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        std::abort();
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size())
        std::abort();
    if (std::fclose(f) != 0)
        std::abort();
}

// Writes the input as the image file F.IMG and answers its path. An input holding the line
// "--IMAGE--" is split there: the part before it becomes the detached label F.LBL beside the image.
inline std::string WriteImageInput(const uint8_t* data, size_t size) {
    const std::filesystem::path image = WorkDir() / "F.IMG";
    const std::filesystem::path label = WorkDir() / "F.LBL";
    std::error_code ec;
    std::filesystem::remove(label, ec);
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    constexpr std::string_view mark = "--IMAGE--\n";
    if (const size_t p = bytes.find(mark); p != std::string_view::npos) {
        WriteFile(label, bytes.substr(0, p));
        WriteFile(image, bytes.substr(p + mark.size()));
    } else {
        WriteFile(image, bytes);
    }
    return image.string();
}

// Writes the input as a palette file with the given extension and answers its path.
inline std::string WritePaletteInput(const uint8_t* data, size_t size, const char* ext) {
    const std::filesystem::path path = WorkDir() / (std::string("P.") + ext);
    WriteFile(path, std::string_view(reinterpret_cast<const char*>(data), size));
    return path.string();
}

// Reads the label of the bytes (an image file, or a detached label and its image split at a "--IMAGE--"
// line) with the document class's own line reader, then summarises it and gives it to the automatic
// stretch as the Image Info window and the dialog would.
template <class TDoc> int ReadLabelInput(const uint8_t* data, size_t size) {
    Services services;
    const std::string image = WriteImageInput(data, size);
    TDoc doc;
    CFile file;
    if (!file.Open(image, CFile::modeRead | CFile::shareDenyNone))
        std::abort();
    try {
        if (auto label = doc.ReadLabel(image, &file)) {
            (void)BuildLabelSummary(label.get());
            // The label's own stretch limits, or the tail search with the product's settings.
            static const auto kHistogram = [] {
                std::array<uint32_t, 256> h{};
                for (size_t i = 0; i < h.size(); ++i)
                    h[i] = static_cast<uint32_t>(1 + i % 7);
                return h;
            }();
            (void)ComputeAutoStretch(kHistogram.data(), label.get());
        }
    } catch (const std::exception&) {
        // Reported and refused, as the open does.
    }
    return 0;
}

// The claim filter of the open targets: TRUE when the image file's label (an SFDU label read with the
// document class's own line reader, or a modern label's layout) claims more display and sample memory
// than a fuzzing run can give each input (64 MB). Such inputs are only read for their labels: a 10 KB
// input claiming a 170 MB image would otherwise cost most of a run in zero-filling, at a few runs a
// second.
template <class TDoc> bool ClaimsTooMuch(const std::string& image) {
    constexpr uint64_t kLimit = uint64_t(64) << 20;
    const std::string head = ReadProbeBytes(image);
    if (const CRasterFormat* format = FindRasterFormat(image, head)) {
        try {
            const RasterLayout layout = format->ReadLayout(image, head);
            const uint64_t values = uint64_t(layout.m_nLines) * uint64_t(layout.m_nSamples) *
                                    uint64_t(layout.m_nBands) * uint64_t(SampleBytes(layout.m_eType));
            return values > kLimit;
        } catch (const CRasterError&) {
            return false; // refused before any allocation
        }
    }
    TDoc doc;
    CFile file;
    if (!file.Open(image, CFile::modeRead | CFile::shareDenyNone))
        return false;
    try {
        if (auto label = doc.ReadLabel(image, &file)) {
            // The 8-bit display buffer, and for 16-bit samples their copy of two bytes each.
            const uint64_t pixels = uint64_t(std::max<int>(label->GetLines(), 0)) *
                                    uint64_t(std::max<int>(label->GetLineSamples(), 0));
            return pixels * (label->GetSampleBits() == 16 ? 3 : 1) > kLimit;
        }
    } catch (const std::exception&) {
    }
    return false;
}

} // namespace fuzz
