// JPEG2000 products: a codestream under a PDS3 label (HiRISE: COMPRESSED_FILE with ENCODING_TYPE =
// "JP2" and an UNCOMPRESSED_FILE object whose IMAGE gives the keywords; HRSC and MLA: ^COMPRESSED_FILE
// pointing at the codestream), the .JP2 opened itself with its NAME.LBL beside it, or a bare .jp2/.j2k
// with no label (its own sizes and types). The values are decoded by region and resolution level
// (formats/jp2/Jp2Decoder.h) when something asks for them.
#pragma once

#include "formats/jp2/Jp2Decoder.h"
#include "formats/odl/OdlLabel.h"
#include "raster/RasterFormat.h"
#include "raster/RasterSource.h"

#include <mutex>
#include <optional>

// A bare codestream, with no PDS3 label beside it (a labelled one is taken by the PDS3 reader).
class CJp2Format : public CRasterFormat {
public:
    const char* GetName() const override { return "jp2"; }
    bool Accepts(const std::string& path, const std::string& head) const override;
    RasterLayout ReadLayout(const std::string& path, const std::string& head) const override;
    std::shared_ptr<IRasterSource> OpenSource(const RasterLayout& layout,
                                              uint64_t wholeBelowBytes) const override;
};

// The codestream a PDS3 label stores its image in, or none when the label describes no JPEG2000
// product. openedPath is the file the user opened: when it is itself a codestream, it is the one.
// Throws CRasterError when the label names a codestream that is missing or lies outside its folder.
std::optional<std::string> FindPds3Codestream(const COdlObject& root, const std::string& labelPath,
                                              const std::string& openedPath);
// The object whose IMAGE describes the codestream's values: UNCOMPRESSED_FILE, else the label itself.
const COdlObject* Pds3CodestreamImageLevel(const COdlObject& root);

// Turns a layout read from a label (sizes, type, specials, scaling) into the layout of the codestream
// in dataFile: checks that the label's sizes and bits agree with the codestream's (a message naming
// both when they do not) and records the encoding.
void ApplyCodestream(RasterLayout& layout, const std::string& dataFile);
// The same with the codestream's header already read.
void ApplyHeader(RasterLayout& layout, const std::string& dataFile, const Jp2Header& header);

// The source of a layout whose encoding is JPEG2000.
std::shared_ptr<IRasterSource> OpenJp2Source(const RasterLayout& layout);

// Values of a codestream decoded on demand: a request at step 2^k (k below the codestream's levels)
// is decoded at resolution level k, so a reduced view shows the codestream's own reduced image; other
// steps take the nearest sample of the deepest level that divides the step.
class CJp2RasterSource : public IRasterSource {
public:
    explicit CJp2RasterSource(const RasterLayout& layout);
    const RasterLayout& GetLayout() const override { return m_layout; }
    int64_t LinesPresent(int64_t) const override { return m_layout.m_nLines; }
    void ReadRegion(int64_t band, const RasterRect& rect, int64_t step, uint8_t* out) const override;
    // A row of tiles at a time (a single-tile codestream: 1024 lines, each pass reading it whole).
    int64_t PreferredBlockLines() const override;
    // The resolution level of about 2048 lines (or the deepest there is): its values are the
    // codestream's own reduced image, so sampled statistics of a codestream are those of that image.
    int64_t SampledReadStep() const override;
    const CJp2Decoder& GetDecoder() const { return m_decoder; }
    // What a damaged codestream left undecoded, once seen; empty while every read was whole.
    std::string GetNotice() const override;

private:
    RasterLayout m_layout;
    CJp2Decoder m_decoder;
    mutable std::mutex m_mutex;
    mutable std::string m_strWarning;
    mutable std::mutex m_decodeMutex;
};
