// The document's second way in: files whose first label line is not the SFDU marker are offered to
// the modern format readers, and the chosen band of the typed raster goes through the same display
// path as the SFDU images (8-bit unsigned data as it is, everything else normalised to 16 bits).
#include "platform/Dib.h"
#include "document/KeldanDoc.h"
#include "document/RasterLabel.h"
#include "platform/Strings.h"
#include "raster/Raster.h"
#include "raster/RasterFormat.h"

#include <algorithm>
#include <cstring>
#include <vector>

const CRasterLabel* CKeldanDoc::GetRasterLabel() const {
    return m_pRaster ? static_cast<const CRasterLabel*>(m_pLabel.get()) : nullptr;
}

int64_t CKeldanDoc::GetBand() const {
    const CRasterLabel* label = GetRasterLabel();
    return label ? label->GetBand() : 0;
}

const CRasterFormat* CKeldanDoc::FindModernFormat(const std::string& pathName, CFile* pFile) {
    // Exactly where the SFDU label reader finds its marker, the file stays its own.
    if (HasLabelMarker(pFile, IDS_MARKER_NJPL) || HasLabelMarker(pFile, IDS_MARKER_CCSD))
        return nullptr;
    if (std::unique_ptr<CFile> detached = OpenDetachedLabel(pathName))
        if (HasLabelMarker(detached.get(), IDS_MARKER_CCSD) ||
            HasLabelMarker(detached.get(), IDS_MARKER_NJPL))
            return nullptr;
    std::string head(CRasterFormat::kProbeBytes, '\0');
    const int64_t start = pFile->GetPosition();
    head.resize(pFile->Read(head.data(), static_cast<uint32_t>(head.size())));
    pFile->Seek(start, CFile::begin);
    return FindRasterFormat(AbsolutePath(pathName), head);
}

void CKeldanDoc::OpenRaster(const std::string& pathName, const CRasterFormat& format) {
    const std::string path = AbsolutePath(pathName);
    const RasterLayout layout = format.ReadLayout(path, ReadProbeBytes(path));
    if (layout.m_nLines > kMaxShownSize || layout.m_nSamples > kMaxShownSize)
        throw CRasterError("The image is " + std::to_string(layout.m_nSamples) + " x " +
                           std::to_string(layout.m_nLines) + " samples; at most " +
                           std::to_string(kMaxShownSize) + " x " + std::to_string(kMaxShownSize) +
                           " can be shown");
    m_pRaster = std::make_unique<CRaster>(ReadRaster(layout));
    const bool normalized = layout.m_eType != ESampleType::UInt8;
    m_pLabel = CRasterLabel::Make(layout, normalized);
    if (!m_pLabel)
        throw CRasterError("The image cannot be shown");
    m_sizeImage = CSize{static_cast<int>(layout.m_nSamples), static_cast<int>(layout.m_nLines)};
    m_lpbi = CreateDIB(m_pLabel.get());
    if (normalized) {
        m_hSamples16.Allocate(static_cast<size_t>(layout.m_nLines) * static_cast<size_t>(layout.m_nSamples) *
                              2);
        m_pSamples16 = m_hSamples16.Data();
    }
    ShowBand(0);
}

void CKeldanDoc::ShowBand(int64_t band) {
    auto* label = static_cast<CRasterLabel*>(m_pLabel.get());
    const std::optional<RasterRange> range = m_pRaster->ValidRange(band);
    label->SetShown(band, range);
    if (!m_hHistogram)
        m_hHistogram.Allocate(256 * sizeof(uint32_t));
    m_pHistogram = reinterpret_cast<uint32_t*>(m_hHistogram.Data());
    std::fill(m_pHistogram, m_pHistogram + 256, 0u);

    const int64_t w = m_pRaster->GetSamples(), h = m_pRaster->GetLines();
    const uint32_t stride = DIBStride(static_cast<int32_t>(w), 8);
    uint8_t* pixels = DIBPixels(m_lpbi);
    std::vector<uint16_t> line(label->IsNormalized() ? static_cast<size_t>(w) : 0);
    // Bottom-up rows; the 16-bit samples least significant byte first, bottom line first.
    for (int64_t k = 0; k < h; ++k) {
        uint8_t* row = pixels + static_cast<size_t>(h - 1 - k) * stride;
        if (!label->IsNormalized()) {
            DisplayLine8(*m_pRaster, band, k, row, m_pHistogram);
            continue;
        }
        NormalizeLine(*m_pRaster, band, k, range, line.data(), m_pHistogram);
        uint8_t* samples = m_pSamples16 + static_cast<size_t>(h - 1 - k) * static_cast<size_t>(w) * 2;
        for (int64_t x = 0; x < w; ++x) {
            samples[2 * x] = static_cast<uint8_t>(line[size_t(x)]);
            samples[2 * x + 1] = row[x] = static_cast<uint8_t>(line[size_t(x)] >> 8);
        }
    }
}

bool CKeldanDoc::SelectBand(int64_t band) {
    if (!m_pRaster || !m_lpbi || band < 0 || band >= m_pRaster->GetBands())
        return false;
    CWaitCursor wait;
    ShowBand(band);
    IMainFrame* frame = AfxGetMainFrame();
    IBCDialog* dialog = frame ? frame->GetBCDialog() : nullptr;
    // The new band starts as a freshly opened image does.
    m_settings = dialog ? dialog->GetDefaultSettings() : DisplaySettings{};
    if (dialog) {
        dialog->SetDocument(this, true);
        if (frame->GetAutoBright())
            dialog->AutoStretch();
        ApplyTransfer(dialog->GetTransferTable().data(), dialog->GetNegative());
    }
    UpdateAllViews(0);
    return true;
}

void CKeldanDoc::ReportMissingLines(const std::string& pathName) {
    if (!m_pRaster)
        return;
    int64_t present = m_pRaster->GetLines();
    for (int64_t b = 0; b < m_pRaster->GetBands(); ++b)
        present = std::min(present, m_pRaster->LinesPresent(b));
    if (present == m_pRaster->GetLines())
        return;
    AfxMessageBox(pathName + "\n" + std::to_string(m_pRaster->GetLines() - present) + " of " +
                      std::to_string(m_pRaster->GetLines()) +
                      " lines are missing from the data file; they are shown black",
                  MB_OK | MB_ICONEXCLAMATION);
}
