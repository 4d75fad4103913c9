// The document's second way in: files whose first label line is not the SFDU marker are offered to
// the modern format readers, and the chosen band of the typed raster goes through the same display
// path as the SFDU images (8-bit unsigned data as it is, everything else normalised to 16 bits).
#include "document/KeldanDoc.h"
#include "document/RasterLabel.h"
#include "formats/Formats.h"
#include "formats/odl/Pds3Format.h"
#include "platform/Dib.h"
#include "platform/Strings.h"
#include "raster/Raster.h"
#include "raster/RasterFormat.h"
#include "raster/RasterSource.h"
#include "raster/TileCache.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>
#include <sys/stat.h>
#include <utility>
#include <vector>

const CRasterLabel* CKeldanDoc::GetRasterLabel() const {
    return m_pRaster ? static_cast<const CRasterLabel*>(m_pLabel.get()) : nullptr;
}

int64_t CKeldanDoc::GetBand() const {
    const CRasterLabel* label = GetRasterLabel();
    return label ? label->GetBand() : 0;
}

const CRasterFormat* CKeldanDoc::FindModernFormat(const std::string& pathName, CFile* pFile) {
    std::string head(CRasterFormat::kProbeBytes, '\0');
    const int64_t start = pFile->GetPosition();
    head.resize(pFile->Read(head.data(), static_cast<uint32_t>(head.size())));
    pFile->Seek(start, CFile::begin);
    // Exactly where the SFDU label reader finds its marker, the file stays its own; but for a cube
    // (ISIS2 marks its ^QUBE labels so), which that reader cannot show.
    if (HasLabelMarker(pFile, IDS_MARKER_NJPL) || HasLabelMarker(pFile, IDS_MARKER_CCSD))
        return IsSfduQube(head) ? FindRasterFormat(AbsolutePath(pathName), head) : nullptr;
    if (std::unique_ptr<CFile> detached = OpenDetachedLabel(pathName))
        if (HasLabelMarker(detached.get(), IDS_MARKER_CCSD) ||
            HasLabelMarker(detached.get(), IDS_MARKER_NJPL))
            return nullptr;
    return FindRasterFormat(AbsolutePath(pathName), head);
}

namespace {
// Every band of a coded file (a JPEG2000 codestream), decoded through the format's source.
CRaster ReadThroughSource(const CRasterFormat& format, const RasterLayout& layout, std::string& notice) {
    const std::shared_ptr<IRasterSource> source = format.OpenSource(layout, 0);
    CRaster raster(layout);
    for (int64_t b = 0; b < layout.m_nBands; ++b)
        source->ReadRegion(b, source->Whole(), 1, raster.BandData(b));
    notice = source->GetNotice();
    return raster;
}
} // namespace

void CKeldanDoc::OpenRaster(const std::string& pathName, const CRasterFormat& format) {
    const std::string path = AbsolutePath(pathName);
    // The modern readers find the label's folder and data files from the whole path: one the system
    // cannot take (a deep working folder) would read as no label at all.
    if (path.size() >= PATH_MAX)
        throw CRasterError(std::strerror(ENAMETOOLONG));
    // A chosen image holds for this one open; the next file starts with its first again.
    const int nArray = std::exchange(m_nOpenArray, -1);
    const std::string head = ReadProbeBytes(path);
    const RasterLayout layout =
        nArray < 0 ? format.ReadLayout(path, head) : format.ReadArrayLayout(path, head, nArray);
    // Sized by what the data file holds, not by what the label claims.
    RasterLayout fitted = layout;
    m_strPresenceNotice.clear();
    if (const std::string problem = CheckRasterLayout(fitted, kMaxSourceBytes); !problem.empty())
        throw CRasterError(problem);
    if (struct stat st{}; stat(fitted.m_strDataFile.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        if (const std::string problem = CheckRasterPresence(fitted, uint64_t(st.st_size)); !problem.empty())
            throw CRasterError(problem);
        m_strPresenceNotice = FitLayoutToFile(fitted, uint64_t(st.st_size));
    }
    // Values that fit the cache are read whole, as always; larger ones are read on demand, and so is
    // any image of which only a region or a reduction is asked.
    const uint64_t valueBytes = uint64_t(fitted.m_nLines) * uint64_t(fitted.m_nSamples) *
                                uint64_t(fitted.m_nBands) * uint64_t(SampleBytes(fitted.m_eType));
    // A region or a reduction of an image of more than 64 MB reads only what it shows.
    const bool bPart = m_openWindow || m_nOpenStep > 1;
    const bool bLazy = valueBytes > ConfiguredCacheBytes() || valueBytes > kMaxRasterBytes ||
                       (bPart && valueBytes > (uint64_t(64) << 20));
    m_bWindowed = bLazy || m_openWindow || m_nOpenStep > 1 || m_eOpenStatistics == EOpenStatistics::Sampled;
    m_bStatsSampled = m_eOpenStatistics == EOpenStatistics::Sampled ||
                      (m_eOpenStatistics == EOpenStatistics::SampledWhenLazy && bLazy);
    m_window = m_openWindow.value_or(RasterRect{0, 0, fitted.m_nLines, fitted.m_nSamples});
    m_nWindowStep = std::max<int64_t>(1, m_nOpenStep);
    if (m_window.m_nLine < 0 || m_window.m_nSample < 0 || m_window.m_nLines < 1 || m_window.m_nSamples < 1 ||
        m_window.m_nLine > fitted.m_nLines - m_window.m_nLines ||
        m_window.m_nSample > fitted.m_nSamples - m_window.m_nSamples) {
        m_bWindowRefused = true;
        throw CRasterError(
            "The region of " + std::to_string(m_window.m_nLines) + " lines and " +
            std::to_string(m_window.m_nSamples) + " samples at line " + std::to_string(m_window.m_nLine + 1) +
            ", sample " + std::to_string(m_window.m_nSample + 1) + " is not inside the image (" +
            std::to_string(fitted.m_nLines) + " lines of " + std::to_string(fitted.m_nSamples) + " samples)");
    }
    RasterLayout shown = fitted;
    shown.m_nLines = ReducedCount(m_window.m_nLines, m_nWindowStep);
    shown.m_nSamples = ReducedCount(m_window.m_nSamples, m_nWindowStep);
    // The display path keeps the shown picture's sizes in 16 bits.
    if (shown.m_nLines > kMaxShownSize || shown.m_nSamples > kMaxShownSize)
        throw CRasterError(
            "The image is " + std::to_string(shown.m_nSamples) + " x " + std::to_string(shown.m_nLines) +
            " samples; at most " + std::to_string(kMaxShownSize) + " x " + std::to_string(kMaxShownSize) +
            " can be shown at once" + (m_bWindowed ? " (a region or a reduction of it can)" : ""));
    std::string readNotice;
    if (!m_bWindowed) {
        m_pRaster = std::make_shared<CRaster>(
            fitted.m_encoding ? ReadThroughSource(format, fitted, readNotice) : ReadRaster(fitted));
        m_pSource = std::make_shared<CMemoryRasterSource>(m_pRaster);
    } else {
        // The picture holds the window's values only; the whole image stays with the source.
        std::shared_ptr<IRasterSource> source = format.OpenSource(fitted, bLazy ? 0 : valueBytes);
        m_pRaster = std::make_shared<CRaster>(shown);
        for (int64_t b = 0; b < shown.m_nBands; ++b) {
            source->ReadRegion(b, m_window, m_nWindowStep, m_pRaster->BandData(b));
            // Lines of the window past those the file holds read as 0, as the whole read leaves them.
            int64_t present = 0;
            while (present < shown.m_nLines && ReducedIndex(m_window.m_nLine, m_window.m_nLines, present,
                                                            m_nWindowStep) < source->LinesPresent(b))
                ++present;
            m_pRaster->SetLinesPresent(b, present);
        }
        readNotice = source->GetNotice();
        m_pSource = std::move(source);
        m_vecBandStats.assign(size_t(shown.m_nBands), std::nullopt);
    }
    if (m_strPresenceNotice.empty())
        m_strPresenceNotice = readNotice;
    const bool normalized = shown.m_eType != ESampleType::UInt8;
    m_pLabel = CRasterLabel::Make(shown, normalized);
    if (!m_pLabel)
        throw CRasterError("The image cannot be shown");
    m_sizeImage = CSize{m_pLabel->GetLineSamples(), m_pLabel->GetLines()};
    m_lpbi = CreateDIB(m_pLabel.get());
    if (normalized) {
        m_hSamples16.Allocate(static_cast<size_t>(shown.m_nLines) * static_cast<size_t>(shown.m_nSamples) *
                              2);
        m_pSamples16 = m_hSamples16.Data();
    }
    ShowBand(0);
}

const RasterStatistics& CKeldanDoc::BandStatistics(int64_t band) {
    std::optional<RasterStatistics>& stats = m_vecBandStats[size_t(band)];
    if (!stats)
        stats = ComputeStatistics(*m_pSource, band, m_bStatsSampled, m_progress);
    return *stats;
}

void CKeldanDoc::SetOpenWindow(const std::optional<RasterRect>& rect, int64_t step) {
    m_openWindow = rect;
    m_nOpenStep = std::max<int64_t>(1, step);
}

void CKeldanDoc::ShowBand(int64_t band) {
    NewContentSerial(false);
    auto* label = static_cast<CRasterLabel*>(m_pLabel.get());
    const int64_t w = m_pRaster->GetSamples(), h = m_pRaster->GetLines();
    if (!m_hHistogram)
        m_hHistogram.Allocate(256 * sizeof(uint32_t));
    m_pHistogram = reinterpret_cast<uint32_t*>(m_hHistogram.Data());
    std::fill(m_pHistogram, m_pHistogram + 256, 0u);

    // The label's display direction decides where each value is drawn (and exported); the values keep
    // their stored order. A line is a shown row (bottom-up in the display buffer), or a shown column
    // when the lines run across the screen.
    const RasterLayout& layout = m_pRaster->GetLayout();
    const int64_t shownW = layout.m_bTransposed ? h : w, shownH = layout.m_bTransposed ? w : h;
    const uint32_t stride = DIBStride(static_cast<int32_t>(shownW), 8);
    uint8_t* pixels = DIBPixels(m_lpbi);
    const auto rowOf = [&](int64_t k) { return static_cast<size_t>(layout.m_bBottomToTop ? k : h - 1 - k); };
    // Transposed: line k is column colOf(k), its sample x the bottom-up row rowFromBottom(x).
    const auto colOf = [&](int64_t k) { return static_cast<size_t>(layout.m_bRightToLeft ? h - 1 - k : k); };
    const auto rowFromBottom = [&](int64_t x) {
        return static_cast<size_t>(layout.m_bBottomToTop ? x : shownH - 1 - x);
    };

    FillRasterInfo(band);
    if (m_bWindowed) {
        // The range and histogram are the whole band's, from the source; the picture maps the window.
        const RasterStatistics& stats = BandStatistics(band);
        m_info.m_strHistogramSource = stats.m_bSampled ? "sampled" : "computed";
        m_info.m_range = stats.m_range;
        label->SetShown(band, stats.m_range);
        std::vector<uint32_t> counts;
        if (!label->IsNormalized()) {
            counts.assign(256, 0);
            std::vector<uint64_t> wide(256, 0);
            for (uint32_t u = 0; u < 256 && u < stats.m_vecPatterns.size(); ++u) {
                const uint8_t value = uint8_t(u);
                const double v = CValueMapper::DisplayValueOf(layout, &value);
                if (!CValueMapper::IsSpecialValue(layout, v))
                    wide[size_t(v)] += stats.m_vecPatterns[u];
            }
            counts = FitCounts(wide);
        } else {
            counts = ::ComputeHistogram(*m_pSource, band, stats, stats.m_range, m_progress);
        }
        std::copy(counts.begin(), counts.end(), m_pHistogram);
    }
    if (!label->IsNormalized()) {
        // 8-bit unsigned data as it is.
        if (!m_bWindowed)
            label->SetShown(band, m_pRaster->ValidRange(band));
        m_info.m_range = label->GetRange();
        uint32_t* pCounts = m_bWindowed ? nullptr : m_pHistogram;
        std::vector<uint8_t> line(layout.m_bTransposed ? static_cast<size_t>(w) : 0);
        for (int64_t k = 0; k < h; ++k) {
            if (!layout.m_bTransposed) {
                uint8_t* row = pixels + rowOf(k) * stride;
                DisplayLine8(*m_pRaster, band, k, row, pCounts);
                if (layout.m_bRightToLeft)
                    std::reverse(row, row + w);
                continue;
            }
            DisplayLine8(*m_pRaster, band, k, line.data(), pCounts);
            for (int64_t x = 0; x < w; ++x)
                pixels[rowFromBottom(x) * stride + colOf(k)] = line[size_t(x)];
        }
        return;
    }
    const CDisplayMapper mapper =
        m_bWindowed ? CDisplayMapper(*m_pRaster, band, label->GetRange()) : CDisplayMapper(*m_pRaster, band);
    label->SetShown(band, mapper.GetRange());
    m_info.m_range = mapper.GetRange();
    // 8- and 16-bit values are counted by their bit patterns, others while they are mapped; a window's
    // histogram is the whole band's, counted above.
    const bool bCounted = m_bWindowed || mapper.HasPatternCounts();
    if (bCounted && !m_bWindowed)
        mapper.CountHistogram(m_pHistogram);
    std::vector<uint16_t> line(static_cast<size_t>(w));
    // The 16-bit samples least significant byte first and bottom line first; the rows show the high bytes.
    for (int64_t k = 0; k < h; ++k) {
        mapper.Line(k, line.data(), bCounted ? nullptr : m_pHistogram);
        if (layout.m_bTransposed) {
            for (int64_t x = 0; x < w; ++x) {
                const size_t r = rowFromBottom(x), c = colOf(k);
                const size_t i = r * static_cast<size_t>(shownW) + c;
                m_pSamples16[2 * i] = static_cast<uint8_t>(line[size_t(x)]);
                m_pSamples16[2 * i + 1] = pixels[r * stride + c] = static_cast<uint8_t>(line[size_t(x)] >> 8);
            }
            continue;
        }
        uint8_t* row = pixels + rowOf(k) * stride;
        uint8_t* samples = m_pSamples16 + rowOf(k) * static_cast<size_t>(w) * 2;
        if (layout.m_bRightToLeft)
            std::reverse(line.begin(), line.end());
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(samples, line.data(), static_cast<size_t>(w) * 2);
        } else {
            for (int64_t x = 0; x < w; ++x) {
                samples[2 * x] = static_cast<uint8_t>(line[size_t(x)]);
                samples[2 * x + 1] = static_cast<uint8_t>(line[size_t(x)] >> 8);
            }
        }
        for (int64_t x = 0; x < w; ++x)
            row[x] = static_cast<uint8_t>(line[size_t(x)] >> 8);
    }
}

void CKeldanDoc::FillRasterInfo(int64_t band) {
    const RasterLayout& layout = m_pSource->GetLayout();
    m_info = ImageInfo{};
    m_info.m_strFormat = layout.m_strFormat;
    m_info.m_nLines = layout.m_nLines;
    m_info.m_nSamples = layout.m_nSamples;
    m_info.m_nBands = layout.m_nBands;
    m_info.m_nBand = band;
    m_info.m_eType = layout.m_eType;
    m_info.m_nShownBits = layout.m_eType == ESampleType::UInt8 ? 8 : 16;
    m_info.m_strHistogramSource = "computed";
    m_info.m_nLinesPresent = layout.m_nLines;
    for (int64_t b = 0; b < layout.m_nBands; ++b)
        m_info.m_nLinesPresent = std::min(m_info.m_nLinesPresent, m_pSource->LinesPresent(b));
    m_info.m_product = layout.m_info;
    m_info.m_vecLabelItems = layout.m_vecLabelItems;
}

bool CKeldanDoc::SelectBand(int64_t band) {
    if (!m_pRaster || !m_lpbi || band < 0 || band >= m_pRaster->GetBands())
        return false;
    CWaitCursor wait;
    ShowBand(band);
    IMainFrame* frame = AfxGetMainFrame();
    IBCDialog* dialog = AfxGetBCDialog();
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

int CKeldanDoc::GetArray() const {
    return m_pRaster ? m_pRaster->GetLayout().m_nArray : 0;
}

const std::vector<RasterArrayEntry>& CKeldanDoc::GetArrays() const {
    static const std::vector<RasterArrayEntry> none;
    return m_pRaster ? m_pRaster->GetLayout().m_vecArrays : none;
}

bool CKeldanDoc::SelectArray(int nArray) {
    if (!m_pRaster || nArray == GetArray())
        return false;
    const std::string path = GetPathName();
    // Asked first, so that an image that cannot be shown leaves the one shown now in place.
    try {
        const std::string abs = AbsolutePath(path);
        const CRasterFormat* format = FindRasterFormat(abs, ReadProbeBytes(abs));
        if (!format)
            return false;
        (void)format->ReadArrayLayout(abs, ReadProbeBytes(abs), nArray);
    } catch (const CRasterError& e) {
        AfxMessageBox(AfxFormatString2(IDS_CANT_OPEN_ERROR, path, std::string("\n") + e.what()),
                      MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    // The chosen image starts as a freshly opened file does.
    m_nOpenArray = nArray;
    const bool ok = OnOpenDocument(path);
    m_nOpenArray = -1;
    if (IInfoWindow* info = AfxGetInfoWindow())
        info->UpdateInfo(GetLabel());
    UpdateAllViews(1);
    return ok;
}

void CKeldanDoc::ReportMissingLines(const std::string& pathName) {
    if (!m_pRaster)
        return;
    if (!m_strPresenceNotice.empty()) {
        std::string notice = m_strPresenceNotice;
        notice[0] = char(std::toupper(static_cast<unsigned char>(notice[0])));
        AfxMessageBox(pathName + "\n" + notice, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    int64_t present = m_pSource->GetLines();
    for (int64_t b = 0; b < m_pSource->GetBands(); ++b)
        present = std::min(present, m_pSource->LinesPresent(b));
    if (present == m_pSource->GetLines())
        return;
    AfxMessageBox(pathName + "\n" + std::to_string(m_pSource->GetLines() - present) + " of " +
                      std::to_string(m_pSource->GetLines()) +
                      " lines are missing from the data file; they are shown black",
                  MB_OK | MB_ICONEXCLAMATION);
}

bool CKeldanDoc::CanChooseBand() const {
    return m_pRaster && m_lpbi && m_pRaster->GetBands() > 1;
}

void CKeldanDoc::OnChooseBand() {
    IUserInterface* ui = AfxServices().pUI;
    if (!CanChooseBand() || !ui)
        return;
    const int bands = static_cast<int>(std::min<int64_t>(m_pRaster->GetBands(), INT32_MAX));
    const int chosen = ui->RunBandDialog(bands, static_cast<int>(GetBand()) + 1);
    if (chosen < 1 || !SelectBand(chosen - 1))
        return;
    if (IInfoWindow* info = AfxGetInfoWindow())
        info->UpdateInfo(GetLabel());
}

bool CKeldanDoc::CanChooseArray() const {
    return m_pRaster && m_lpbi && GetArrays().size() > 1;
}

void CKeldanDoc::OnChooseArray() {
    IUserInterface* ui = AfxServices().pUI;
    if (!CanChooseArray() || !ui)
        return;
    // "2: image (Array_2D_Image, 1024 x 1024)": number, name, element and shape in storage order.
    std::vector<std::string> texts;
    for (const RasterArrayEntry& a : GetArrays()) {
        std::string text = std::to_string(texts.size() + 1) + ": " +
                           (a.m_strName.empty() ? "" : a.m_strName + " ") + "(" + a.m_strElement + ", ";
        for (size_t i = 0; i < a.m_vecShape.size(); ++i)
            text += (i ? " x " : "") + std::to_string(a.m_vecShape[i]);
        texts.push_back(text + ")");
    }
    const int chosen = ui->RunArrayDialog(texts, GetArray() + 1);
    if (chosen >= 1)
        SelectArray(chosen - 1);
}
