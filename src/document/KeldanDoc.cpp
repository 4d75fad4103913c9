// The document's open sequence, its buffers, and the label reading shared by every image kind.
#include "document/KeldanDoc.h"
#include "document/DocTemplates.h"

#include "document/DocRead.h"
#include "files/Path.h"
#include "platform/Dib.h"
#include "platform/Strings.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <optional>
#include <vector>

CKeldanDoc::CKeldanDoc() {
    NewContentSerial(true);
}

CKeldanDoc::~CKeldanDoc() {
    // The dialog lets go of the buffers (and forgets what it kept for this image) before they go.
    if (IBCDialog* dialog = AfxGetBCDialog())
        dialog->OnDocumentFreed(this, true);
    FreeContents();
    if (IMainFrame* frame = AfxGetMainFrame())
        frame->StopScan();
}

void CKeldanDoc::NewContentSerial(bool bImage) {
    // One count for every document of the run (thumbnail workers open documents of their own).
    static std::atomic<uint64_t> s_nLast{0};
    m_nContentSerial = s_nLast.fetch_add(1, std::memory_order_relaxed) + 1;
    if (bImage)
        m_nImageSerial = m_nContentSerial;
}

void CKeldanDoc::FreeContents() {
    m_hDIB.Free();
    m_lpbi = nullptr;
    m_hHistogram.Free();
    m_pHistogram = nullptr;
    m_hEncodingHistogram.Free();
    m_pEncodingHistogram = nullptr;
    m_hSamples16.Free();
    m_pSamples16 = nullptr;
    m_pLabel.reset();
    m_pRaster.reset();
    m_pSource.reset();
    m_info = ImageInfo{};
    m_bWindowed = false;
    m_bStatsSampled = false;
    m_window = RasterRect{};
    m_nWindowStep = 1;
    m_vecBandStats.clear();
    m_sizeImage = CSize{1, 1};
    NewContentSerial(true);
}

void CKeldanDoc::DeleteContents() {
    IMainFrame* frame = AfxGetMainFrame();
    IBCDialog* dialog = AfxGetBCDialog();
    // The histogram the graph shows was this document's: dropped before the buffers go and before a
    // dialog box repaints.
    if (dialog)
        dialog->OnDocumentFreed(this, false);
    FreeContents();
    // The last image window is gone: the brightness/contrast dialog shows no histogram any more.
    if (dialog && frame && !frame->HasActiveDocument())
        dialog->SetDocument(nullptr, false);
}

void CKeldanDoc::SetPathName(const std::string& pathName) {
    m_strPathName = pathName;
    if (m_pHost)
        m_pHost->OnPathNameChanged(this);
}

void CKeldanDoc::UpdateAllViews(long lHint) {
    if (m_pHost)
        m_pHost->UpdateAllViews(this, lHint);
}

bool CKeldanDoc::OnOpenDocument(const std::string& pathName) {
    // A detached SFDU label opened itself opens its image, as the modern labels do.
    if (const std::string image = FindSfduImageOfLabel(pathName); !image.empty())
        return OnOpenDocument(image);
    m_bWindowRefused = false;
    m_bCancelled = false;
    CFile file;
    CFileException fe;
    if (!file.Open(pathName, CFile::modeRead | CFile::shareDenyNone, &fe)) {
        AfxReportSaveLoadException(pathName, &fe, false, AFX_IDP_FAILED_TO_OPEN_DOC);
        return false;
    }

    std::optional<CWaitCursor> wait;
    std::string strStatus;
    // Both failure paths: nothing stays behind, the cursor ends before the message, the status says
    // "Ready" again.
    auto cleanUp = [&] {
        DeleteContents();
        file.Abort();
        wait.reset();
    };
    try {
        DeleteContents();
        wait.emplace();
        IMainFrame* frame = AfxGetMainFrame();
        if (frame)
            frame->SetStatusText("Reading " + ShortenPath(pathName, 30));
        strStatus = AfxLoadString(AFX_IDS_IDLEMESSAGE);

        bool bModern = false;
        if (const CRasterFormat* modern = FindModernFormat(pathName, &file)) {
            // The second way in: a modern label, read into a typed raster.
            try {
                OpenRaster(pathName, *modern);
                bModern = true;
            } catch (const CRasterDeclined&) {
                FreeContents();
            }
        }
        if (!bModern) {
            m_pLabel = ReadLabel(pathName, &file);
            if (!m_pLabel) {
                file.Abort();
                wait.reset();
                AfxSetStatusText(strStatus);
                return false;
            }
            m_sizeImage = CSize{m_pLabel->GetLineSamples(), m_pLabel->GetLines()};

            // The compressed reader takes the objects in this order, straight after the label.
            if (m_pLabel->GetImageHistogramRecord() != 0)
                m_pHistogram = ReadImageHistogram(&file);
            FillSfduInfo(m_pHistogram != nullptr);
            if (m_pLabel->GetEncodingHistogramRecord() != 0)
                m_pEncodingHistogram = ReadEncodingHistogram(&file);
            if (m_pLabel->GetEngineeringTableRecord() != 0)
                SkipEngineeringTable(&file);
            if (m_pLabel->GetLineHeaderTableRecord() != 0)
                SkipLineHeaderTable(&file);

            m_lpbi = CreateDIB(m_pLabel.get());
            ReadImage(&file, m_pLabel.get(), m_lpbi, m_pEncodingHistogram);
        }
        if (!m_pPalette)
            m_pPalette = DefaultPaletteFor(m_lpbi);
        if (!m_pHistogram)
            m_pHistogram = ComputeHistogram(m_lpbi);

        IBCDialog* dialog = AfxGetBCDialog();
        m_settings = dialog ? dialog->GetDefaultSettings() : DisplaySettings{};
        if (dialog) {
            dialog->SetDocument(this, true);
            if (frame->GetAutoBright()) {
                dialog->AutoStretch();
                ApplyTransfer(dialog->GetTransferTable().data(), dialog->GetNegative());
            }
        }
    } catch (const CRasterCancelled&) {
        // The user stopped the reading: nothing to tell.
        cleanUp();
        m_bCancelled = true;
        AfxSetStatusText(strStatus);
        return false;
    } catch (const CRasterError& e) {
        // The modern path took the file and tells why it cannot be shown.
        cleanUp();
        AfxMessageBox(AfxFormatString2(IDS_CANT_OPEN_ERROR, pathName, std::string("\n") + e.what()),
                      MB_OK | MB_ICONEXCLAMATION);
        AfxSetStatusText(strStatus);
        return false;
    } catch (const CMemoryException&) {
        cleanUp();
        AfxMessageBox(AfxFormatString1(IDS_NOT_ENOUGH_MEMORY, pathName), MB_OK | MB_ICONEXCLAMATION);
        AfxSetStatusText(strStatus);
        return false;
    } catch (const std::bad_alloc&) {
        cleanUp();
        AfxMessageBox(AfxFormatString1(IDS_NOT_ENOUGH_MEMORY, pathName), MB_OK | MB_ICONEXCLAMATION);
        AfxSetStatusText(strStatus);
        return false;
    } catch (const std::exception& e) {
        cleanUp();
        AfxReportSaveLoadException(pathName, &e, false, AFX_IDP_FAILED_TO_OPEN_DOC);
        AfxSetStatusText(strStatus);
        return false;
    }

    file.Abort();
    wait.reset();
    AfxSetStatusText(strStatus);
    SetPathName(pathName);
    ReportMissingLines(pathName);
    return true;
}

// ---- Label reading -------------------------------------------------------------------------------

int CKeldanDoc::ReadLabelLine(CFile*, char* buffer, int nMax) {
    if (nMax > 0)
        buffer[0] = '\0';
    return 0;
}

bool CKeldanDoc::HasLabelMarker(CFile* pFile, unsigned nIDMarker) {
    const std::string marker = AfxLoadString(nIDMarker);
    std::vector<char> buffer(marker.size() + 1, '\0');
    const int64_t start = pFile->GetPosition();
    pFile->Read(buffer.data(), static_cast<uint32_t>(marker.size()));
    pFile->Seek(start, CFile::begin);
    return !marker.empty() && std::strcmp(buffer.data(), marker.c_str()) == 0;
}

std::unique_ptr<CFile> CKeldanDoc::OpenDetachedLabel(const std::string& pathName) {
    // NAME.IMG -> NAME.LBL; archives copied from CD-ROM often carry lower-case names, so NAME.lbl next.
    const size_t nameStart = pathName.size() - PathFileName(pathName).size();
    const size_t dot = pathName.rfind('.');
    const std::string stem =
        (dot != std::string::npos && dot >= nameStart) ? pathName.substr(0, dot + 1) : pathName + ".";
    for (const char* ext : {"LBL", "lbl"}) {
        auto file = std::make_unique<CFile>();
        if (file->Open(stem + ext, CFile::modeRead | CFile::shareDenyNone))
            return file;
    }
    return nullptr;
}

std::unique_ptr<CPDSLabel> CKeldanDoc::ReadLabel(const std::string& pathName, CFile* pFile) {
    CFile* pLabelFile = nullptr;
    std::unique_ptr<CFile> detached; // closed on every way out
    if (HasLabelMarker(pFile, IDS_MARKER_NJPL) || HasLabelMarker(pFile, IDS_MARKER_CCSD)) {
        pLabelFile = pFile;
    } else {
        detached = OpenDetachedLabel(pathName);
        if (detached && (HasLabelMarker(detached.get(), IDS_MARKER_CCSD) ||
                         HasLabelMarker(detached.get(), IDS_MARKER_NJPL)))
            pLabelFile = detached.get();
        else
            detached.reset();
    }
    if (!pLabelFile) {
        AfxMessageBox(AfxFormatString1(IDS_UNSUPPORTED_FORMAT, pathName), MB_OK | MB_ICONEXCLAMATION);
        return nullptr;
    }

    auto label = std::make_unique<CPDSLabel>();
    char buffer[512];
    // The modern readers' cap on a PDS3 label: a file whose label runs on past it (no END line) is
    // refused there instead of growing a label store of its whole length.
    constexpr int64_t kMaxSfduLabelBytes = int64_t(4) << 20;
    const int64_t labelStart = pLabelFile->GetPosition();
    for (;;) {
        const int64_t before = pLabelFile->GetPosition();
        if (before - labelStart > kMaxSfduLabelBytes) {
            AfxMessageBox(pLabelFile->GetFilePath() + "\nThe label has no END line within its first " +
                              std::to_string(kMaxSfduLabelBytes >> 20) + " MB",
                          MB_OK | MB_ICONEXCLAMATION);
            AfxThrowFileException(CFileException::generic, pLabelFile->GetFilePath());
        }
        ReadLabelLine(pLabelFile, buffer, static_cast<int>(sizeof buffer));
        // A reader that consumed nothing would repeat the same line for ever.
        if (pLabelFile->GetPosition() == before)
            ThrowUnexpectedEndOfFile(pLabelFile);
        buffer[sizeof buffer - 1] = '\0';
        label->AddLine(buffer);
        if (std::strcmp(buffer, "END") == 0 || std::strncmp(buffer, "END ", 4) == 0)
            break;
    }
    detached.reset();

    if (!label->ComputeLayout()) {
        AfxMessageBox(AfxFormatString1(IDS_UNSUPPORTED_FORMAT, pathName), MB_OK | MB_ICONEXCLAMATION);
        return nullptr;
    }
    return label;
}

// ---- Display buffer and histogram ----------------------------------------------------------------

BITMAPINFOHEADER* CKeldanDoc::CreateDIB(const CPDSLabel* pLabel) {
    const int bitCount = pLabel->GetSampleBits() == 16 ? 8 : pLabel->GetSampleBits();
    const int32_t width = pLabel->GetLineSamples();
    const int32_t height = pLabel->GetLines();
    const int colors = pLabel->GetColors();
    if (width <= 0 || height <= 0 || colors <= 0 || colors > 256 ||
        (bitCount != 1 && bitCount != 4 && bitCount != 8))
        AfxThrowFileException(CFileException::invalidFile, m_strPathName);
    const uint32_t stride = DIBStride(width, bitCount);
    // At most 32767 rows of 32768 bytes: the size fits in 32 bits.
    const uint32_t imageSize = stride * static_cast<uint32_t>(height);
    const uint32_t blockSize = static_cast<uint32_t>(sizeof(BITMAPINFOHEADER)) + 4u * colors + imageSize;

    m_hDIB.Allocate(blockSize);
    auto* lpbi = reinterpret_cast<BITMAPINFOHEADER*>(m_hDIB.Data());
    lpbi->biSize = sizeof(BITMAPINFOHEADER);
    lpbi->biWidth = width;
    lpbi->biHeight = height;
    lpbi->biPlanes = 1;
    lpbi->biBitCount = static_cast<uint16_t>(bitCount);
    lpbi->biCompression = BI_RGB;
    lpbi->biSizeImage = imageSize;
    lpbi->biXPelsPerMeter = 0;
    lpbi->biYPelsPerMeter = 0;
    lpbi->biClrUsed = static_cast<uint32_t>(colors);
    lpbi->biClrImportant = static_cast<uint32_t>(colors);

    RGBQUAD* table = DIBColors(lpbi);
    // A palette kept from an image of another colour count covers only part of the table (or more
    // than all of it); the rest takes the grey ramp.
    const int fromPalette = m_pPalette ? std::min(colors, m_pPalette->GetEntryCount()) : 0;
    for (int i = 0; i < colors; ++i) {
        RGBQUAD& q = table[i];
        if (i < fromPalette) {
            const PaletteEntry& pe = m_pPalette->GetEntry(i);
            q = RGBQUAD{pe.peBlue, pe.peGreen, pe.peRed, 0};
        } else {
            auto v = static_cast<uint8_t>((i * (256 / colors)) % 256);
            q = RGBQUAD{v, v, v, 0};
        }
    }
    m_lpbi = lpbi;
    return lpbi;
}

const CPalette* CKeldanDoc::DefaultPaletteFor(const BITMAPINFOHEADER* lpbi) {
    IApplication* app = AfxGetApp();
    if (!app || !lpbi)
        return nullptr;
    return app->GetGreyPalette(static_cast<int>(DIBNumColors(lpbi)));
}

namespace {

// Byte values counted two at a time: each pair of neighbouring bytes is one count in a table of
// all 65536 pairs, and at the end each pair adds its count to both of its values. That halves the
// increments, and neighbouring pixels, which are often equal, no longer wait on each other's
// increment of the same count. Below a few hundred kilobytes the table costs more than it saves.
// 32-bit counts suffice: an image has fewer than 2^32 pixels.
class CByteCounts {
public:
    explicit CByteCounts(size_t total) {
        if (total >= kPairsFrom)
            m_pairs.assign(65536, 0);
    }
    void Add(const uint8_t* p, size_t n) {
        size_t i = 0;
        if (!m_pairs.empty()) {
            uint32_t* pairs = m_pairs.data();
            for (; i + 8 <= n; i += 8) {
                uint64_t x;
                std::memcpy(&x, p + i, sizeof x);
                ++pairs[x & 0xFFFF];
                ++pairs[(x >> 16) & 0xFFFF];
                ++pairs[(x >> 32) & 0xFFFF];
                ++pairs[x >> 48];
            }
        }
        for (; i + 4 <= n; i += 4) {
            ++m_counts[0][p[i]];
            ++m_counts[1][p[i + 1]];
            ++m_counts[2][p[i + 2]];
            ++m_counts[3][p[i + 3]];
        }
        for (; i < n; ++i)
            ++m_counts[0][p[i]];
    }
    void SumInto(uint32_t* counts) const {
        for (size_t v = 0; v < m_pairs.size(); ++v) {
            counts[v & 0xFF] += m_pairs[v];
            counts[v >> 8] += m_pairs[v];
        }
        for (int v = 0; v < 256; ++v)
            counts[v] += m_counts[0][v] + m_counts[1][v] + m_counts[2][v] + m_counts[3][v];
    }

private:
    static constexpr size_t kPairsFrom = 512 * 1024;
    std::vector<uint32_t> m_pairs;
    uint32_t m_counts[4][256] = {};
};

} // namespace

uint32_t* CKeldanDoc::ComputeHistogram(const BITMAPINFOHEADER* lpbi) {
    m_hHistogram.Allocate(256 * sizeof(uint32_t));
    try {
        auto* counts = reinterpret_cast<uint32_t*>(m_hHistogram.Data());
        const int bitCount = lpbi->biBitCount;
        const uint32_t width = static_cast<uint32_t>(std::max<int32_t>(lpbi->biWidth, 0));
        const uint32_t height = static_cast<uint32_t>(std::max<int32_t>(lpbi->biHeight, 0));
        const uint32_t stride = DIBStride(static_cast<int32_t>(width), bitCount);
        const uint8_t* row = DIBPixels(lpbi);
        if (bitCount == 8) {
            // Only the pixels: the row's padding is not part of the image. Rows without padding
            // are counted as one run.
            CByteCounts tables(static_cast<size_t>(width) * height);
            if (stride == width)
                tables.Add(row, static_cast<size_t>(stride) * height);
            else
                for (uint32_t y = 0; y < height; ++y, row += stride)
                    tables.Add(row, width);
            tables.SumInto(counts);
            return counts;
        }
        for (uint32_t y = 0; y < height; ++y, row += stride) {
            if (bitCount == 4) {
                // Every byte of the row, padding included, which adds to count[0].
                for (uint32_t x = 0; x < stride; ++x) {
                    ++counts[16u * (row[x] & 0x0Fu)];
                    ++counts[16u * (row[x] >> 4)];
                }
            } else if (bitCount == 1) {
                for (uint32_t x = 0; x < stride; ++x) {
                    const unsigned ones = static_cast<unsigned>(__builtin_popcount(row[x]));
                    counts[128] += ones;
                    counts[0] += 8u - ones;
                }
            }
        }
        return counts;
    } catch (...) {
        m_hHistogram.Free();
        throw;
    }
}

// ---- Reading steps the subclasses supply -----------------------------------------------------------

uint32_t* CKeldanDoc::ReadImageHistogram(CFile*) {
    return nullptr;
}
void CKeldanDoc::SkipEngineeringTable(CFile*) {}
void CKeldanDoc::SkipLineHeaderTable(CFile*) {}
uint32_t* CKeldanDoc::ReadEncodingHistogram(CFile*) {
    return nullptr;
}
void CKeldanDoc::ReadImage(CFile*, CPDSLabel*, BITMAPINFOHEADER*, uint32_t*) {}
int CKeldanDoc::ReadRecord(CFile*, void*, int) {
    return 0;
}

void CKeldanDoc::ReadBytes(CFile* pFile, void* buffer, int count) {
    auto* p = static_cast<uint8_t*>(buffer);
    int done = 0;
    while (done < count) {
        const int64_t before = pFile->GetPosition();
        const int n = ReadRecord(pFile, p + done, count - done);
        // A record reader that neither delivers nor moves on would loop for ever.
        if (n < 0 || n > count - done || (n == 0 && pFile->GetPosition() == before))
            AfxThrowFileException(CFileException::invalidFile, pFile->GetFilePath());
        done += n;
    }
}

void CKeldanDoc::FillSfduInfo(bool bHistogramFromFile) {
    m_info = ImageInfo{};
    m_info.m_strFormat = "pds3-sfdu";
    m_info.m_nLines = m_pLabel->GetLines();
    m_info.m_nSamples = m_pLabel->GetLineSamples();
    m_info.m_nLinesPresent = m_info.m_nLines;
    m_info.m_nShownBits = m_pLabel->GetSampleBits() == 16 ? 16 : 8;
    m_info.m_eType = m_info.m_nShownBits == 16 ? ESampleType::UInt16 : ESampleType::UInt8;
    m_info.m_strHistogramSource = bHistogramFromFile ? "file" : "computed";
    m_info.m_product.m_strDataSetId = m_pLabel->Lookup("DATA_SET_ID");
    m_info.m_product.m_strSpacecraft = m_pLabel->Lookup("SPACECRAFT_NAME");
    m_info.m_product.m_strInstrument = m_pLabel->Lookup("INSTRUMENT_NAME");
    m_info.m_product.m_strTarget = m_pLabel->Lookup("TARGET_NAME");
    m_info.m_product.m_strStartTime = m_pLabel->Lookup("START_TIME");
    m_info.m_product.m_strProductId = m_pLabel->Lookup("PRODUCT_ID");
    for (const auto& e : m_pLabel->GetEntries())
        m_info.m_vecLabelItems.emplace_back(e->GetKeyword(), e->GetValue());
}
