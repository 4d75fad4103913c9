/*
 * Presents a JPEG2000 file as a raster, either opened by itself or as the data file of a PDS3
 * label. ReadLayout fills the layout from the codestream header, while for a label
 * FindPds3Codestream finds the file and ApplyCodestream holds the label's layout against the
 * header; both ways end in ApplyHeader. CJp2RasterSource then keeps one decoder for the layout's
 * data file, and its ReadRegion decodes a fitting resolution level and picks the output samples
 * from it. m_mutex guards the warning text shared with GetNotice, and m_decodeMutex makes decodes
 * of single-tile codestreams take turns.
 */
#include "formats/jp2/Jp2Format.h"

#include "raster/Raster.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace {

// A missing value (null) counts as not JPEG2000. The three spellings are compared without regard
// to case.
bool IsJp2Encoding(const COdlValue* v) {
    if (!v)
        return false;
    const std::string e = v->AsText();
    return strcasecmp(e.c_str(), "JP2") == 0 || strcasecmp(e.c_str(), "JPEG2000") == 0 ||
           strcasecmp(e.c_str(), "JPEG 2000") == 0;
}

// The file name of `^COMPRESSED_FILE = "F.JP2"` or `("F.JP2", 1)`.
std::string PointerName(const COdlValue& pointer) {
    // Only the first item of a list can be the name. A plain integer is a position and names no
    // file, so the result is empty.
    if (pointer.m_eKind == COdlValue::Sequence || pointer.m_eKind == COdlValue::Set)
        return pointer.m_vecItems.empty() ? std::string() : pointer.m_vecItems[0].m_strText;
    return pointer.m_eKind == COdlValue::Integer ? std::string() : pointer.m_strText;
}

// The sample type that holds a codestream's samples.
ESampleType TypeFor(int precision, bool sgnd) {
    // A 12-bit unsigned codestream gets UInt16. Precisions above 16 do not get here, since
    // CJp2Decoder refuses them.
    if (precision <= 8)
        return sgnd ? ESampleType::Int8 : ESampleType::UInt8;
    return sgnd ? ESampleType::Int16 : ESampleType::UInt16;
}

RasterEncoding EncodingOf(const Jp2Header& h) {
    RasterEncoding e;
    e.m_strCodec = h.m_bJp2Boxes ? "jp2" : "j2k";
    e.m_nTileWidth = h.m_nTileWidth;
    e.m_nTileHeight = h.m_nTileHeight;
    e.m_nTilesAcross = h.m_nTilesX;
    e.m_nTilesDown = h.m_nTilesY;
    e.m_nResolutions = h.m_nResolutions;
    e.m_nPrecision = h.m_nPrecision;
    e.m_bSigned = h.m_bSigned;
    e.m_nComponents = h.m_nComponents;
    return e;
}

// i counts samples, not bytes. memcpy is used because out need not be aligned for T.
template <typename T> void Store(uint8_t* out, size_t i, int32_t v) {
    const T t = static_cast<T>(v);
    std::memcpy(out + i * sizeof(T), &t, sizeof(T));
}

} // namespace

// The content alone decides; the path and its extension are ignored.
bool CJp2Format::Accepts(const std::string&, const std::string& head) const {
    return CJp2Decoder::LooksLikeJp2(head);
}

RasterLayout CJp2Format::ReadLayout(const std::string& path, const std::string&) const {
    RasterLayout l;
    l.m_strLabelFile = AbsolutePath(path);
    l.m_strDataFile = l.m_strLabelFile;
    const CJp2Decoder decoder(CJp2Bytes::FromFile(l.m_strDataFile));
    const Jp2Header& h = decoder.Header();
    // Size and type are set before ApplyHeader, which compares them with the same header; here
    // they agree, and the call serves to fill in the storage fields.
    l.m_nLines = h.m_nHeight;
    l.m_nSamples = h.m_nWidth;
    l.m_nBands = h.m_nComponents;
    l.m_eType = TypeFor(h.m_nPrecision, h.m_bSigned);
    ApplyHeader(l, l.m_strDataFile, h);
    return l;
}

std::shared_ptr<IRasterSource> CJp2Format::OpenSource(const RasterLayout& layout, uint64_t) const {
    return OpenJp2Source(layout);
}

// Three declarations are tried in order: the ^COMPRESSED_FILE pointer, a COMPRESSED_FILE object,
// then an IMAGE object with a JPEG2000 encoding. nullopt means that the label declares no separate
// codestream; an exception means that it does but the file cannot be used.
std::optional<std::string> FindPds3Codestream(const COdlObject& root, const std::string& labelPath,
                                              const std::string& openedPath) {
    std::string name;
    // Kept apart from name: a declaration without a usable name must end in the error below, not
    // in nullopt.
    bool found = false;
    if (const COdlValue* pointer = root.Find("^COMPRESSED_FILE")) {
        name = PointerName(*pointer);
        found = true;
    }
    for (const auto& child : root.m_vecChildren) {
        if (found)
            break;
        // Groups are passed over; only an object whose ENCODING_TYPE is JPEG2000 counts.
        if (!child.m_bGroup && strcasecmp(child.m_strClass.c_str(), "COMPRESSED_FILE") == 0 &&
            IsJp2Encoding(child.Find("ENCODING_TYPE"))) {
            if (const COdlValue* file = child.Find("FILE_NAME"))
                name = file->AsText();
            found = true;
        }
    }
    if (!found) {
        // An IMAGE object that says it is coded as JPEG2000 and a ^IMAGE naming the codestream.
        const COdlObject* image = root.FindObject("IMAGE");
        if (!image || !IsJp2Encoding(image->Find("ENCODING_TYPE")))
            return std::nullopt;
        // A codestream inside the label's own file (a record pointer) is not one this reader takes.
        if (const COdlValue* pointer = root.Find("^IMAGE"))
            name = PointerName(*pointer);
        if (name.empty())
            return std::nullopt;
    }
    // The codestream opened itself, its label beside it, is the one the label describes.
    if (!openedPath.empty() && CJp2Decoder::LooksLikeJp2(ReadProbeBytes(openedPath)))
        return AbsolutePath(openedPath);
    if (name.empty())
        throw CRasterError("The label names no JPEG2000 file (FILE_NAME of COMPRESSED_FILE)");
    // Tested before the search, so that a name leading out of the folder is never looked up.
    if (!NameStaysBeside(name))
        throw CRasterError("The JPEG2000 file " + name +
                           " named by the label lies outside the label's folder");
    std::string outside;
    const std::string path = FindFileBeside(labelPath, name, &outside);
    if (!outside.empty())
        throw CRasterError(outside);
    if (path.empty())
        throw CRasterError("The JPEG2000 file " + name + " named by the label is missing");
    return path;
}

// Gives the level whose IMAGE describes the decoded samples: the first UNCOMPRESSED_FILE object
// holding one, otherwise the root. The pointer leads into root and is valid only as long as root
// is.
const COdlObject* Pds3CodestreamImageLevel(const COdlObject& root) {
    for (const auto& child : root.m_vecChildren)
        if (!child.m_bGroup && strcasecmp(child.m_strClass.c_str(), "UNCOMPRESSED_FILE") == 0 &&
            child.FindObject("IMAGE"))
            return &child;
    return &root;
}

// l must already hold the label's lines, samples, bands and sample type, because ApplyHeader
// compares them with the codestream.
void ApplyCodestream(RasterLayout& l, const std::string& dataFile) {
    const CJp2Decoder decoder(CJp2Bytes::FromFile(dataFile));
    ApplyHeader(l, dataFile, decoder.Header());
}

void ApplyHeader(RasterLayout& l, const std::string& dataFile, const Jp2Header& h) {
    // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, which keeps the whole
    // name.
    const std::string name = dataFile.substr(dataFile.find_last_of('/') + 1);
    if (l.m_nLines != int64_t(h.m_nHeight) || l.m_nSamples != int64_t(h.m_nWidth) ||
        l.m_nBands != int64_t(h.m_nComponents))
        throw CRasterError("The label describes " + std::to_string(l.m_nBands) + " band(s) of " +
                           std::to_string(l.m_nLines) + " lines and " + std::to_string(l.m_nSamples) +
                           " samples, but the JPEG2000 file " + name + " holds " +
                           std::to_string(h.m_nComponents) + " component(s) of " +
                           std::to_string(h.m_nHeight) + " lines and " + std::to_string(h.m_nWidth) +
                           " samples");
    const int bits = SampleBytes(l.m_eType) * 8;
    const bool sgnd = IsSignedType(l.m_eType);
    // The type may be wider than the precision but not narrower: 10-bit samples fit UInt16 and are
    // refused for UInt8. The sign must match exactly.
    if (!IsIntegerType(l.m_eType) || h.m_nPrecision > bits || sgnd != h.m_bSigned)
        throw CRasterError("The label describes " + std::string(SampleTypeName(l.m_eType)) + " samples (" +
                           std::to_string(bits) + " bits), but the JPEG2000 file " + name + " holds " +
                           std::to_string(h.m_nPrecision) + "-bit " + (h.m_bSigned ? "signed" : "unsigned") +
                           " samples");
    // All checks are passed before the first change, so a throw leaves l as it was.
    l.m_strFormat = "jp2";
    l.m_strDataFile = dataFile;
    // The source delivers decoded samples, so the byte-level fields describe a plain
    // band-sequential raster without offset, prefixes or suffixes.
    l.m_nOffset = 0;
    l.m_eOrder = EByteOrder::Lsb;
    l.m_eStorage = EBandStorage::Bsq;
    l.m_nLinePrefix = l.m_nLineSuffix = 0;
    l.m_bPrefixPerBandLine = false;
    l.m_nPixelRecord = l.m_nPixelPrefix = 0;
    l.m_encoding = EncodingOf(h);
}

std::shared_ptr<IRasterSource> OpenJp2Source(const RasterLayout& layout) {
    return std::make_shared<CJp2RasterSource>(layout);
}

CJp2RasterSource::CJp2RasterSource(const RasterLayout& layout)
    : m_layout(layout), m_decoder(CJp2Bytes::FromFile(layout.m_strDataFile)) {}

// Blocks as high as a tile avoid decoding the same row of tiles for several blocks. With a single
// row of tiles there is no such height, and 1024 is used.
int64_t CJp2RasterSource::PreferredBlockLines() const {
    const Jp2Header& h = m_decoder.Header();
    return h.m_nTilesY > 1 ? int64_t(h.m_nTileHeight) : 1024;
}

// Finds the first level with at most 2048 lines, or the deepest there is: 20000 lines and 6 levels
// pass 10000, 5000 and 2500 and stop at 1250, k = 4, step 16. The result is 0 when level 0 is
// already small enough or is the only one.
int64_t CJp2RasterSource::SampledReadStep() const {
    const Jp2Header& h = m_decoder.Header();
    int k = 0;
    while (k + 1 < h.m_nResolutions && (int64_t(h.m_nHeight) >> k) > 2048)
        ++k;
    return k > 0 ? int64_t(1) << k : 0;
}

std::string CJp2RasterSource::GetNotice() const {
    // The lock is needed because a ReadRegion in another thread may be setting the text.
    std::lock_guard lock(m_mutex);
    return m_strWarning;
}

// Writes rows × cols samples of the layout's type to out, packed row after row; the caller
// provides that much room. The band is checked by Decode().
void CJp2RasterSource::ReadRegion(int64_t band, const RasterRect& rect, int64_t step, uint8_t* out) const {
    const Jp2Header& h = m_decoder.Header();
    if (step < 1 || rect.m_nLines < 1 || rect.m_nSamples < 1 || rect.m_nLine < 0 || rect.m_nSample < 0 ||
        rect.m_nLine + rect.m_nLines > m_layout.m_nLines ||
        rect.m_nSample + rect.m_nSamples > m_layout.m_nSamples)
        throw CRasterError("The region lies outside the image");
    const int64_t rows = ReducedCount(rect.m_nLines, step), cols = ReducedCount(rect.m_nSamples, step);
    // A wide request of a tiled codestream is decoded a column of tiles at a time: OpenJPEG's buffers for
    // one decode cover the whole area asked, and a row of 40 tiles would be as many tiles' worth at once.
    const int bytes = SampleBytes(m_layout.m_eType);
    // A decoded sample takes 4 bytes, so the limit of 64 MiB is reached at 16777216 output
    // samples.
    if (h.m_nTilesX > 1 && uint64_t(rows) * uint64_t(cols) * 4 > (uint64_t(64) << 20)) {
        // The column of tiles that holds the stored sample behind output column j: with image
        // start 0 and tiles 1024 wide, sample 3000 lies in column 2.
        const auto tileColumn = [&](int64_t j) {
            return (int64_t(h.m_nX0) + ReducedIndex(rect.m_nSample, rect.m_nSamples, j, step)) /
                   int64_t(h.m_nTileWidth);
        };
        // A part that lies within one column of tiles does not enter this branch and goes on to
        // the decode below, which ends the recursion.
        if (tileColumn(0) != tileColumn(cols - 1)) {
            std::vector<uint8_t> part;
            for (int64_t j0 = 0; j0 < cols;) {
                int64_t j1 = j0 + 1;
                while (j1 < cols && tileColumn(j1) == tileColumn(j0))
                    ++j1;
                // The last part takes what is left, since the width need not be a multiple of the
                // step: 1000 samples, step 16 and j0 = 40 leave 360.
                const RasterRect sub{rect.m_nLine, rect.m_nSample + j0 * step, rect.m_nLines,
                                     j1 == cols ? rect.m_nSamples - j0 * step : (j1 - j0) * step};
                part.resize(size_t(rows) * size_t(j1 - j0) * size_t(bytes));
                ReadRegion(band, sub, step, part.data());
                // The part is packed at its own width and has to be spread over the wider rows of
                // out.
                for (int64_t i = 0; i < rows; ++i)
                    std::memcpy(out + (size_t(i) * size_t(cols) + size_t(j0)) * size_t(bytes),
                                part.data() + size_t(i) * size_t(j1 - j0) * size_t(bytes),
                                size_t(j1 - j0) * size_t(bytes));
                j0 = j1;
            }
            return;
        }
    }
    // The deepest resolution level whose factor divides the step.
    int k = 0;
    // Step 12 stops at k = 2, as 4 divides it and 8 does not; neighbouring outputs then lie 3
    // cells apart. An odd step stays at full resolution.
    while (k + 1 < h.m_nResolutions && k < 30 && step % (int64_t(1) << (k + 1)) == 0)
        ++k;
    // The stored samples the output stands for, and the cells of level k that hold them (cells count on
    // the reference grid, where the image may start past 0).
    auto cellOf = [&](int64_t origin, int64_t index) { return (origin + index) >> k; };
    // The area is taken from the first and last samples really used, not from rect, so that edges
    // no output needs are not decoded.
    const int64_t firstLine = ReducedIndex(rect.m_nLine, rect.m_nLines, 0, step);
    const int64_t lastLine = ReducedIndex(rect.m_nLine, rect.m_nLines, rows - 1, step);
    const int64_t firstSample = ReducedIndex(rect.m_nSample, rect.m_nSamples, 0, step);
    const int64_t lastSample = ReducedIndex(rect.m_nSample, rect.m_nSamples, cols - 1, step);
    const int64_t x0 = h.m_nX0, y0 = h.m_nY0;
    const int64_t cx0 = cellOf(x0, firstSample), cx1 = cellOf(x0, lastSample);
    const int64_t cy0 = cellOf(y0, firstLine), cy1 = cellOf(y0, lastLine);
    Jp2Rect area;
    // Cells go back to full-resolution bounds, are clipped to the image, and lose its start, as
    // Decode() counts from 0. With start 0 and k = 2, cells 3 to 5 become 12 to 24; with start 10,
    // cell 2 would begin at 8 and is clipped to 10.
    area.x0 = uint32_t(std::max<int64_t>(x0, cx0 << k) - x0);
    area.x1 = uint32_t(std::min<int64_t>(x0 + h.m_nWidth, (cx1 + 1) << k) - x0);
    area.y0 = uint32_t(std::max<int64_t>(y0, cy0 << k) - y0);
    area.y1 = uint32_t(std::min<int64_t>(y0 + h.m_nHeight, (cy1 + 1) << k) - y0);
    // OpenJPEG holds the whole compressed tile in memory while it decodes part of it: the decodes of a
    // single-tile codestream (HiRISE writes one) take turns, so that only one such copy is alive.
    std::unique_lock<std::mutex> turn(m_decodeMutex, std::defer_lock);
    if (h.m_nTilesX * uint64_t(h.m_nTilesY) <= 1)
        turn.lock();
    const Jp2Region region = m_decoder.Decode(int(band), area, k);
    // Released before the copying, so that the next decode need not wait for it. If Decode()
    // throws, the unique_lock releases the mutex.
    if (turn.owns_lock())
        turn.unlock();
    if (!region.m_strWarning.empty()) {
        // A mutex of its own, so that GetNotice does not wait for a running decode. The first
        // warning is kept.
        std::lock_guard lock(m_mutex);
        if (m_strWarning.empty())
            m_strWarning = region.m_strWarning;
    }
    // The decoded cells start at ceil(area start / 2^k) on the reference grid.
    const int64_t bx = ((x0 + area.x0) + (int64_t(1) << k) - 1) >> k;
    const int64_t by = ((y0 + area.y0) + (int64_t(1) << k) - 1) >> k;
    const int64_t w = region.m_nWidth, hgt = region.m_nHeight;
    if (w < 1 || hgt < 1)
        throw CRasterError("The JPEG2000 codestream gave no samples for the region");
    // The column positions are the same in every row, so they are worked out once.
    std::vector<int64_t> columns(static_cast<size_t>(cols));
    for (int64_t j = 0; j < cols; ++j)
        columns[size_t(j)] = std::clamp<int64_t>(
            cellOf(x0, ReducedIndex(rect.m_nSample, rect.m_nSamples, j, step)) - bx, 0, w - 1);
    size_t n = 0;
    for (int64_t i = 0; i < rows; ++i) {
        const int64_t r = std::clamp<int64_t>(
            cellOf(y0, ReducedIndex(rect.m_nLine, rect.m_nLines, i, step)) - by, 0, hgt - 1);
        const int32_t* src = region.m_vecSamples.data() + size_t(r) * size_t(w);
        for (int64_t j = 0; j < cols; ++j, ++n) {
            const int32_t v = src[columns[size_t(j)]];
            // The types wider than 16 bits occur when a label declares them for a codestream of
            // lower precision, which ApplyHeader allows.
            switch (m_layout.m_eType) {
            case ESampleType::UInt8:
                Store<uint8_t>(out, n, v);
                break;
            case ESampleType::Int8:
                Store<int8_t>(out, n, v);
                break;
            case ESampleType::UInt16:
                Store<uint16_t>(out, n, v);
                break;
            case ESampleType::Int16:
                Store<int16_t>(out, n, v);
                break;
            case ESampleType::UInt32:
                Store<uint32_t>(out, n, v);
                break;
            case ESampleType::Int32:
                Store<int32_t>(out, n, v);
                break;
            case ESampleType::UInt64:
                Store<uint64_t>(out, n, v);
                break;
            case ESampleType::Int64:
                Store<int64_t>(out, n, v);
                break;
            // ApplyHeader refuses other types, so only a layout that did not pass through it gets
            // here.
            default:
                throw CRasterError("A JPEG2000 image holds integers only");
            }
        }
    }
}
