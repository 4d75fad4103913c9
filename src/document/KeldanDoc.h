// The image document: runs the open sequence and holds what opening a PDS file produces (label store,
// display buffer, histogram, 16-bit samples, display settings). Subclasses supply the reading steps.
#pragma once

#include "display/ImageFileTypes.h"
#include "document/ImageInfo.h"
#include "document/ToolWindows.h"
#include "label/PDSLabel.h"
#include "platform/Document.h"
#include "platform/File.h"
#include "platform/MemBlock.h"
#include "platform/Services.h"
#include "platform/Types.h"
#include "raster/Raster.h"
#include "raster/RasterSource.h"

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CRasterFormat;
class CRasterLabel;

class CKeldanDoc : public IDocument {
public:
    CKeldanDoc();
    ~CKeldanDoc() override;
    CKeldanDoc(const CKeldanDoc&) = delete;
    CKeldanDoc& operator=(const CKeldanDoc&) = delete;

    // Framework document operations.
    bool OnOpenDocument(const std::string& pathName) override;
    void DeleteContents() override;
    // Save As's writing step: the picture as displayed, as a Windows bitmap.
    virtual bool OnSaveDocument(const std::string& pathName);
    // The picture as displayed (one file pixel per image pixel, the current colour table) written to
    // pathName as the type says, atomically, never over a file that was read; failures are told. The
    // one writer of Save As and keldan-cli export.
    bool SaveImageFile(const std::string& pathName, EImageFileType type);
    // The TIFF writer Save As uses (it lives above the document, with the map description it
    // georeferences from): the picture into the stream, empty when written, else why not. Without one
    // Save As offers no TIFF.
    using TiffWriter = std::function<std::string(const CKeldanDoc&, std::FILE*)>;
    void SetTiffWriter(TiffWriter writer) { m_tiffWriter = std::move(writer); }
    // Every file this open read: the path itself, a detached label beside it, the data file its label
    // names. No output is ever written over one of them.
    std::vector<std::string> GetFilesRead() const;
    // The one of GetFilesRead() that path is or leads to (through symbolic or hard links); empty when
    // none.
    std::string FindFileRead(const std::string& path) const;
    // The message that refuses an output over a file that was read.
    static std::string OutputIsInputMessage(const std::string& output, const std::string& input);
    const std::string& GetPathName() const override { return m_strPathName; }
    // Records the path; the host updates the title and the recent-file list.
    virtual void SetPathName(const std::string& pathName);
    void SetModifiedFlag(bool bModified) override { m_bModified = bModified; }
    bool IsModified() const { return m_bModified; }
    void SetHost(IDocumentHost* pHost) override { m_pHost = pHost; }
    // Every view of the document redrawn; hint 0 = the mapping changed, non-zero = another image.
    void UpdateAllViews(long lHint);

    // Commands.
    void OnSaveAsBitmap(); // Save As (57604) and Save (57603)
    void OnLoadPalette();  // 32781
    void OnResetPalette(); // 32782
    bool CanResetPalette() const { return m_bPaletteLoaded; }

    // Own virtual operations.
    virtual CSize GetImageSize() const { return m_sizeImage; }
    virtual const CMemBlock* GetHDIB() const { return m_hDIB ? &m_hDIB : nullptr; }
    virtual BITMAPINFOHEADER* GetDIB() const { return m_lpbi; }
    virtual const CPalette* GetPalette() const { return m_pPalette; }
    virtual CPDSLabel* GetLabel() const { return m_pLabel.get(); }
    virtual const uint32_t* GetHistogram() const { return m_pHistogram; }
    virtual void ApplyTransfer(const uint8_t* lut, bool bNegative);
    virtual void ApplyDialog(IBCDialog* pDialog);
    // One Next (0) or Previous (1) step; the path now shown, or empty.
    virtual std::string OpenNeighbourFile(int nDirection);
    virtual void SetDisplaySettings(const DisplaySettings& settings) { m_settings = settings; }
    virtual DisplaySettings GetDisplaySettings() const { return m_settings; }
    virtual int ReadLabelLine(CFile* pFile, char* buffer, int nMax);
    // The label store, or none after the user has been told why.
    virtual std::unique_ptr<CPDSLabel> ReadLabel(const std::string& pathName, CFile* pFile);
    virtual BITMAPINFOHEADER* CreateDIB(const CPDSLabel* pLabel);
    // Save As with an empty path prompts for one.
    virtual bool DoSave(const std::string& pathName, bool bReplace);
    virtual bool HasLabelMarker(CFile* pFile, unsigned nIDMarker);
    virtual const CPalette* DefaultPaletteFor(const BITMAPINFOHEADER* lpbi);
    virtual uint32_t* ReadImageHistogram(CFile* pFile);
    virtual uint32_t* ComputeHistogram(const BITMAPINFOHEADER* lpbi);
    // The engineering and line-header tables are passed over: nothing shown or saved comes from them.
    virtual void SkipEngineeringTable(CFile* pFile);
    virtual void SkipLineHeaderTable(CFile* pFile);
    virtual uint32_t* ReadEncodingHistogram(CFile* pFile);
    virtual void ReadImage(CFile* pFile, CPDSLabel* pLabel, BITMAPINFOHEADER* lpbi,
                           uint32_t* pEncodingHistogram);
    virtual void ReadBytes(CFile* pFile, void* buffer, int count);
    virtual int ReadRecord(CFile* pFile, void* buffer, int count);
    virtual std::unique_ptr<CFile> OpenDetachedLabel(const std::string& pathName);

    // The 16-bit samples of a 16-bit image (least significant byte first, bottom line first), or none.
    const uint8_t* GetSamples16() const { return m_pSamples16; }
    // The table and negative flag of the last ApplyTransfer (the identity until then), and whether it
    // was a curve: with them a pixel's display level under the grey palette is known.
    const TransferTable& GetAppliedTable() const { return m_appliedTable; }
    bool GetAppliedNegative() const { return m_bAppliedNegative; }
    bool GetAppliedCurve() const { return m_bAppliedCurve; }
    bool IsPaletteLoaded() const { return m_bPaletteLoaded; }

    // Images opened on the modern path (PDS3 without the SFDU line, VICAR, PDS4): the values of every
    // band as read, and the label store that describes the shown band. None for SFDU files.
    const CRaster* GetRaster() const { return m_pRaster.get(); }
    // Where the values of a modern-path image come from (the raster above, as a source); none for SFDU
    // files. Readers by region (export of a region, probe, plots) ask it rather than the raster.
    const IRasterSource* GetSource() const { return m_pSource.get(); }
    std::shared_ptr<const IRasterSource> GetSharedSource() const { return m_pSource; }
    // What the open learnt about the image, for every kind (SFDU included).
    const ImageInfo& GetImageInfo() const { return m_info; }

    // The part of a modern-path image that the next opens put in the display buffer: a rectangle of
    // stored lines and samples (none: the whole image) read at a reduction step (1: every sample).
    // The picture, the 16-bit samples, the raster (GetRaster) and the label store then describe that
    // window; the range and histogram stay the whole band's, from GetSource().
    void SetOpenWindow(const std::optional<RasterRect>& rect, int64_t step);
    // Where the statistics of an image read by window come from: every line, a sample of lines, or a
    // sample only when the image is larger than the cache.
    enum class EOpenStatistics { Exact, Sampled, SampledWhenLazy };
    void SetOpenStatistics(EOpenStatistics e) { m_eOpenStatistics = e; }
    // Told while the statistics read the whole file; returning FALSE cancels the open.
    void SetProgress(RasterProgress progress) { m_progress = std::move(progress); }
    // TRUE when the display buffer holds a window (asked, or because the image is read on demand).
    bool IsWindowed() const { return m_bWindowed; }
    const RasterRect& GetWindow() const { return m_window; }
    int64_t GetWindowStep() const { return m_nWindowStep; }
    // The last open failed because the window asked lies outside the image.
    bool IsWindowRefused() const { return m_bWindowRefused; }
    // The last open was cancelled through the progress callback.
    bool IsCancelled() const { return m_bCancelled; }
    const CRasterLabel* GetRasterLabel() const;
    // The shown band, 0-based.
    int64_t GetBand() const;
    // Shows another band through the same display path (range, mapping, histogram, stretch); FALSE
    // when there is no such band.
    bool SelectBand(int64_t band);
    // The Band command (32790): asks for the band to show; enabled for images of several bands.
    void OnChooseBand();
    bool CanChooseBand() const;
    // Products that hold several images (the arrays of a PDS4 label): the shown one, 0-based, and the
    // list (empty for a file of one image).
    int GetArray() const;
    const std::vector<RasterArrayEntry>& GetArrays() const;
    // Which image the document holds and which of it is shown, as numbers that no other content of any
    // document has had in this run. The image serial is new whenever the contents are read or freed (an
    // open, a failed one, another array); the content serial is new then and at every band change too.
    // Windows and caches that follow a document ask these whether they still show the same thing, never
    // the addresses of the label or the buffers, which the next image may well reuse.
    uint64_t GetImageSerial() const { return m_nImageSerial; }
    uint64_t GetContentSerial() const { return m_nContentSerial; }

    // Opens the file again showing image nArray (0-based); a refusal is told and the document keeps
    // what it shows. FALSE when nothing changed.
    bool SelectArray(int nArray);
    // The Array command (32791): asks for the image to show; enabled for products of several.
    void OnChooseArray();
    bool CanChooseArray() const;

protected:
    std::unique_ptr<CPDSLabel> m_pLabel;
    CMemBlock m_hHistogram;
    uint32_t* m_pHistogram = nullptr;
    CMemBlock m_hEncodingHistogram;
    CMemBlock m_hSamples16;
    uint8_t* m_pSamples16 = nullptr;
    uint32_t* m_pEncodingHistogram = nullptr;
    CSize m_sizeImage{1, 1};
    CMemBlock m_hDIB;
    BITMAPINFOHEADER* m_lpbi = nullptr;
    const CPalette* m_pPalette = nullptr;
    DisplaySettings m_settings;
    bool m_bPaletteLoaded = false;
    TransferTable m_appliedTable = IdentityTable();
    bool m_bAppliedNegative = false;
    bool m_bAppliedCurve = false;

    std::string m_strOpenedFolder; // the folder of the file first shown, before any step
    TiffWriter m_tiffWriter;
    std::string m_strPathName;
    bool m_bModified = false;
    IDocumentHost* m_pHost = nullptr;

    std::shared_ptr<CRaster> m_pRaster;
    std::shared_ptr<const IRasterSource> m_pSource;
    ImageInfo m_info;
    std::optional<RasterRect> m_openWindow;
    int64_t m_nOpenStep = 1;
    EOpenStatistics m_eOpenStatistics = EOpenStatistics::Exact;
    RasterProgress m_progress;
    bool m_bWindowed = false;
    bool m_bStatsSampled = false;
    bool m_bWindowRefused = false;
    bool m_bCancelled = false;
    RasterRect m_window;
    int64_t m_nWindowStep = 1;
    std::vector<std::optional<RasterStatistics>> m_vecBandStats;
    // The whole band's statistics of a windowed image, read once per band.
    const RasterStatistics& BandStatistics(int64_t band);
    // Fills m_info from the SFDU label store after the SFDU open.
    void FillSfduInfo(bool bHistogramFromFile);
    // Fills m_info from the source's layout, band shown.
    void FillRasterInfo(int64_t band);
    // The image the next open of the modern path shows (SelectArray); -1: the format's first.
    int m_nOpenArray = -1;
    std::string m_strPresenceNotice; // how the data file fell short of the label, when it was cut to fit

    // Frees the four blocks and the label store, as DeleteContents and the destructor both do.
    void FreeContents();

private:
    uint64_t m_nImageSerial = 0;
    uint64_t m_nContentSerial = 0;
    // New serials: both (bImage), or only the content's.
    void NewContentSerial(bool bImage);

    // The modern reader that takes a file the SFDU label reader would refuse for its first line.
    const CRasterFormat* FindModernFormat(const std::string& pathName, CFile* pFile);
    // Reads the raster, its label store and the display buffer of band 0 (raises CRasterError).
    void OpenRaster(const std::string& pathName, const CRasterFormat& format);
    // The display samples, pixels and histogram of the band.
    void ShowBand(int64_t band);
    // A data file shorter than the image opens; the user hears how many lines it lacks.
    void ReportMissingLines(const std::string& pathName);
};

// Uncompressed images: .img and the colour-filter files.
class CPDSImgDoc : public CKeldanDoc {
public:
    int ReadLabelLine(CFile* pFile, char* buffer, int nMax) override;
    uint32_t* ReadImageHistogram(CFile* pFile) override;
    int ReadRecord(CFile* pFile, void* buffer, int count) override;
    void ReadImage(CFile* pFile, CPDSLabel* pLabel, BITMAPINFOHEADER* lpbi,
                   uint32_t* pEncodingHistogram) override;
};

// Browse images: read exactly like uncompressed images.
class CPDSBrowseDoc : public CPDSImgDoc {};

// Compressed images: variable-length records, first-difference Huffman coded lines.
class CPDSCmprsDoc : public CKeldanDoc {
public:
    int ReadLabelLine(CFile* pFile, char* buffer, int nMax) override;
    bool HasLabelMarker(CFile* pFile, unsigned nIDMarker) override;
    uint32_t* ReadImageHistogram(CFile* pFile) override;
    void SkipEngineeringTable(CFile* pFile) override;
    void SkipLineHeaderTable(CFile* pFile) override;
    uint32_t* ReadEncodingHistogram(CFile* pFile) override;
    void ReadImage(CFile* pFile, CPDSLabel* pLabel, BITMAPINFOHEADER* lpbi,
                   uint32_t* pEncodingHistogram) override;
    int ReadRecord(CFile* pFile, void* buffer, int count) override;
    virtual void SkipBytes(CFile* pFile, long count);
    virtual int SkipRecord(CFile* pFile);
};
