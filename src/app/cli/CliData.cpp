/*
 * Describes an open image's data as JSON, writes its values as a NumPy file and applies the band
 * option. Each job has two paths: a document with a raster is answered from the raster and its
 * layout, and an SFDU document from its label, its bitmap and, for 16 bits, the samples kept
 * beside the bitmap. On the SFDU path SfduValues unpacks the picture into top-down samples for the
 * NumPy file, while SfduValidRange mostly reads the document's memory in place. Both decide in the
 * same way whether the data are 16-bit, as DataJson does, and these tests must stay alike.
 */
#include "app/cli/CliData.h"
#include "label/SfduPhysical.h"

#include "app/cli/CliArrays.h"
#include "app/cli/CliOutput.h"

#include "document/KeldanDoc.h"
#include "document/RasterLabel.h"
#include "platform/Dib.h"
#include "platform/File.h"
#include "raster/Npy.h"
#include "raster/RasterFormat.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <utility>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

using Json = nlohmann::ordered_json;

// JSON has no NaN or infinity, so a value that is not finite becomes null, just like a missing
// one.
Json OptionalNumber(const std::optional<double>& v) {
    return v && std::isfinite(*v) ? Json(*v) : Json(nullptr);
}

Json Range(const std::optional<RasterRange>& r) {
    return r ? Json::array({r->m_fLo, r->m_fHi}) : Json(nullptr);
}

// The values an SFDU document holds, as the uncompressed and compressed readers decoded them: 8, 4
// and 1 bits as 8-bit values, 16 bits as unsigned 16-bit samples. Top line first.
struct CSfduValues {
    bool b16 = false;
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> bytes; // host order (little-endian) samples
};

// None when the bitmap or the label is missing or a side is not positive. That check comes before
// the casts to unsigned, which would turn a negative height into a huge one. The result is a full
// copy of the image, so callers that need only a summary should avoid it.
std::optional<CSfduValues> SfduValues(const CKeldanDoc& doc) {
    const BITMAPINFOHEADER* lpbi = doc.GetDIB();
    const CPDSLabel* label = doc.GetLabel();
    if (!lpbi || !label || lpbi->biWidth <= 0 || lpbi->biHeight <= 0)
        return std::nullopt;
    CSfduValues v;
    v.width = uint32_t(lpbi->biWidth);
    v.height = uint32_t(lpbi->biHeight);
    // A 16-bit label alone is not enough: without kept samples the bitmap is all there is, and the
    // values are then 8-bit.
    v.b16 = label->GetSampleBits() == 16 && doc.GetSamples16();
    if (v.b16) {
        const size_t line = size_t(v.width) * 2;
        v.bytes.resize(line * v.height);
        for (uint32_t y = 0; y < v.height; ++y)
            std::memcpy(v.bytes.data() + y * line, doc.GetSamples16() + size_t(v.height - 1 - y) * line,
                        line);
        return v;
    }
    const int bits = lpbi->biBitCount;
    // Bitmap rows are padded, so the step between them is the stride and not the width; the copy
    // has no padding.
    const uint32_t stride = DIBStride(lpbi->biWidth, bits);
    const uint8_t* pixels = DIBPixels(lpbi);
    v.bytes.resize(size_t(v.width) * v.height);
    for (uint32_t y = 0; y < v.height; ++y) {
        const uint8_t* row = pixels + size_t(v.height - 1 - y) * stride;
        // The leftmost pixel sits in the highest bits of its byte. At 1 bit, x = 10 is bit 5 of
        // row[1] (7 - 10 % 8 = 5); at 4 bits, x = 4 is the high half of row[2] and x = 5 its low
        // half.
        for (uint32_t x = 0; x < v.width; ++x)
            v.bytes[size_t(y) * v.width + x] = bits == 1   ? (row[x / 8] >> (7 - x % 8)) & 1
                                               : bits == 4 ? (x % 2 ? row[x / 2] & 0x0F : row[x / 2] >> 4)
                                                           : row[x];
    }
    return v;
}

// The smallest and largest stored value that is data, read in place (a copy of a large image costs
// as much as its decoding): 8-bit values from the histogram counted at the open or from the rows,
// 16-bit samples from the kept samples, 4- and 1-bit values from the unpacked copy. lo > hi when there is
// none.
std::pair<uint32_t, uint32_t> SfduValidRange(const CKeldanDoc& doc, const SfduPhysical& physical) {
    // The document must have a bitmap and a label: both are used below without a check, and
    // DataJson has tested them before it calls. The start values are the wrong way round on
    // purpose, so that an image with nothing but special values, or none at all, returns lo > hi.
    uint32_t lo = UINT32_MAX, hi = 0;
    // The special value lookup is costly beside a comparison, so each branch first finds which
    // values occur and then calls this once per distinct value, not once per pixel.
    const auto take = [&](uint32_t v) {
        if (!physical.m_vecSpecial.empty() && !SfduSpecialName(physical, double(v)).empty())
            return;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    };
    const BITMAPINFOHEADER* lpbi = doc.GetDIB();
    const CPDSLabel* label = doc.GetLabel();
    const bool b16 = label->GetSampleBits() == 16 && doc.GetSamples16();
    // The stored histogram of a compressed file is the label's: counted only where the open counted.
    if (!b16 && lpbi->biBitCount == 8 && label->GetImageHistogramRecord() == 0 && doc.GetHistogram()) {
        const uint32_t* counts = doc.GetHistogram();
        for (uint32_t v = 0; v < 256; ++v)
            if (counts[v])
                take(v);
        return {lo, hi};
    }
    if (b16) {
        // Which of the 65536 values occur, then the range of those that are data.
        std::vector<uint8_t> seen(65536, 0);
        const size_t n = size_t(lpbi->biWidth) * size_t(lpbi->biHeight);
        const uint8_t* p = doc.GetSamples16();
        // The samples are put together from two bytes, low byte first, so this needs no alignment:
        // 0x34 followed by 0x12 marks 0x1234.
        for (size_t i = 0; i < n; ++i)
            seen[size_t(p[2 * i] | p[2 * i + 1] << 8)] = 1;
        for (uint32_t v = 0; v < 65536; ++v)
            if (seen[v])
                take(v);
        return {lo, hi};
    }
    if (lpbi->biBitCount == 8) {
        // The rows in place: bottom-up, each padded to its stride. Without special values the
        // smallest and largest byte suffice, sixteen at a time.
        bool seen[256] = {};
        const uint32_t width = uint32_t(lpbi->biWidth), stride = DIBStride(lpbi->biWidth, 8);
        const uint8_t* row = DIBPixels(lpbi);
        // With special values the extremes may have to be dropped, and the next smallest or
        // largest value is then needed. So every value that occurs must be marked, and the fast
        // path is off.
        const bool bSpecial = !physical.m_vecSpecial.empty();
#if defined(__SSE2__)
        // Each of the 16 lanes keeps its own minimum and maximum, over all rows. They start at 255
        // and 0, so that the first byte seen replaces both or equals them.
        __m128i vmin = _mm_set1_epi8(char(0xFF)), vmax = _mm_setzero_si128();
#endif
        for (int32_t y = 0; y < lpbi->biHeight; ++y, row += stride) {
            uint32_t x = 0;
#if defined(__SSE2__)
            if (!bSpecial)
                for (; x + 16 <= width; x += 16) {
                    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
                    vmin = _mm_min_epu8(vmin, v);
                    vmax = _mm_max_epu8(vmax, v);
                }
#endif
            // Takes the pixels left over after the last full sixteen, or the whole row when there
            // are special values. With a width of 35 the vectors cover 0 to 31 and this loop
            // covers 32 to 34; the padding behind them is not read.
            for (; x < width; ++x)
                seen[row[x]] = true;
        }
#if defined(__SSE2__)
        alignas(16) uint8_t lanes[32];
        _mm_store_si128(reinterpret_cast<__m128i*>(lanes), vmin);
        _mm_store_si128(reinterpret_cast<__m128i*>(lanes + 16), vmax);
        // Folds the lanes into the same table as the leftover pixels. Marking only each lane's two
        // extremes leaves gaps in the table, but the overall smallest and largest are among them:
        // lanes with 12..90 and 7..40 mark 7, 12, 40 and 90, which gives 7..90.
        for (int i = 0; i < 16; ++i) {
            if (lanes[i] <= lanes[16 + i]) // a lane that saw no value keeps 255 over 0
                seen[lanes[i]] = seen[lanes[16 + i]] = true;
        }
#endif
        for (uint32_t v = 0; v < 256; ++v)
            if (seen[v])
                take(v);
        return {lo, hi};
    }
    // Only bitmaps of fewer than 8 bits should get here, where a row cannot be compared byte by
    // byte because one byte holds several pixels. The unpacked copy has one value in each byte, so
    // 256 entries are enough.
    const std::optional<CSfduValues> values = SfduValues(doc);
    if (values) {
        std::vector<uint8_t> seen(256, 0);
        for (uint8_t v : values->bytes)
            seen[v] = 1;
        for (uint32_t v = 0; v < 256; ++v)
            if (seen[v])
                take(v);
    }
    return {lo, hi};
}

// The detached label the SFDU reader used, or the file itself.
std::string SfduLabelFile(const std::string& path) {
    // Six bytes cover the four-letter marker at either place, at 0 or behind the record length at
    // 2. A shorter file simply fails the size test.
    const std::string head = ReadFileHead(path, 6);
    // Compressed files put a 2-byte record length before the marker.
    for (const size_t at : {size_t(0), size_t(2)})
        if (head.size() >= at + 4 && (head.compare(at, 4, "NJPL") == 0 || head.compare(at, 4, "CCSD") == 0))
            return AbsolutePath(path);
    // The extension is cut from the file name alone, so a dot in a directory name does no harm.
    // For "/d.1/a.b.img" the stem is "/d.1/a.b." and "/d.1/a.b.LBL" is tried first, then
    // "/d.1/a.b.lbl". A name without a dot is kept whole.
    const std::string name = std::filesystem::path(path).filename().string();
    const size_t dot = name.rfind('.');
    const std::string stem = path.substr(0, path.size() - name.size()) +
                             (dot == std::string::npos ? name : name.substr(0, dot)) + ".";
    for (const char* ext : {"LBL", "lbl"}) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(stem + ext, ec))
            return AbsolutePath(stem + ext);
    }
    // No detached label was found, so the file stands for its own label.
    return AbsolutePath(path);
}

// What the label tells of each band (wavelength centre and width, unit, name); empty when it tells nothing.
Json BandInfoJson(const RasterLayout& l) {
    Json list = Json::array();
    for (size_t b = 0; b < l.m_vecBandInfo.size(); ++b) {
        const RasterBandInfo& info = l.m_vecBandInfo[b];
        Json j;
        // Bands are counted from 1 in the JSON, as in --band.
        j["band"] = b + 1;
        j["center"] = OptionalNumber(info.m_fCenter);
        j["width"] = OptionalNumber(info.m_fWidth);
        j["unit"] = info.m_strUnit.empty() ? Json(nullptr) : Json(info.m_strUnit);
        j["name"] = info.m_strName.empty() ? Json(nullptr) : Json(info.m_strName);
        list.push_back(j);
    }
    return list;
}

} // namespace

// Json null when there is neither a raster label nor a usable SFDU image. The members come out in
// the order they are set here, because ordered_json keeps insertion order, so moving a line
// changes the output.
Json DataJson(const CKeldanDoc& doc, const std::string& path) {
    Json d;
    if (const CRasterLabel* label = doc.GetRasterLabel()) {
        const RasterLayout& l = label->GetLayout();
        d["format"] = l.m_strFormat;
        d["label_file"] = l.m_strLabelFile;
        d["data_file"] = l.m_strDataFile;
        d["offset"] = l.m_nOffset;
        d["sample_type"] = SampleTypeName(l.m_eType);
        // A one-byte sample has no byte order, hence null.
        d["byte_order"] = SampleBytes(l.m_eType) == 1 ? Json(nullptr) : Json(ByteOrderName(l.m_eOrder));
        d["bands"] = l.m_nBands;
        d["band_info"] = BandInfoJson(l);
        d["band_storage"] = BandStorageName(l.m_eStorage);
        d["band"] = label->GetBand() + 1;
        d["lines"] = l.m_nLines;
        d["line_samples"] = l.m_nSamples;
        d["line_prefix_bytes"] = l.m_nLinePrefix;
        d["line_suffix_bytes"] = l.m_nLineSuffix;
        d["bit_mask"] = l.m_nBitMask ? Json(*l.m_nBitMask) : Json(nullptr);
        d["scaling_factor"] = OptionalNumber(l.m_fScalingFactor);
        d["offset_value"] = OptionalNumber(l.m_fOffsetValue);
        d["unit"] = l.m_strUnit ? Json(*l.m_strUnit) : Json(nullptr);
        Json specials = Json::array();
        for (double s : l.m_vecSpecial)
            specials.push_back(s);
        d["special_values"] = specials;
        d["valid_range"] = Range(label->GetRange());
        d["normalized"] = label->IsNormalized();
        if (l.m_strFormat == "pds4" || l.m_strFormat == "fits")
            d["arrays"] = ArraysJson(doc);
        if (const auto& e = l.m_encoding)
            d["encoding"] = {{"codec", e->m_strCodec},          {"tile_width", e->m_nTileWidth},
                             {"tile_height", e->m_nTileHeight}, {"tiles_across", e->m_nTilesAcross},
                             {"tiles_down", e->m_nTilesDown},   {"resolution_levels", e->m_nResolutions},
                             {"precision", e->m_nPrecision},    {"signed", e->m_bSigned},
                             {"components", e->m_nComponents}};
        // A window (--region, --reduce, or an image read on demand): the sizes above are the window's;
        // the image's own and the window's place in it follow.
        if (doc.IsWindowed()) {
            const ImageInfo& info = doc.GetImageInfo();
            const RasterRect& w = doc.GetWindow();
            d["image_lines"] = info.m_nLines;
            d["image_line_samples"] = info.m_nSamples;
            // The window's corner is counted from 0 in the document and from 1 in the JSON, the
            // way --region takes it.
            d["window"] = {{"line", w.m_nLine + 1},
                           {"sample", w.m_nSample + 1},
                           {"lines", w.m_nLines},
                           {"line_samples", w.m_nSamples},
                           {"reduce", doc.GetWindowStep()}};
        }
        return d;
    }
    const CPDSLabel* label = doc.GetLabel();
    const BITMAPINFOHEADER* lpbi = doc.GetDIB();
    if (!label || !lpbi || lpbi->biWidth <= 0 || lpbi->biHeight <= 0)
        return nullptr;
    const bool b16 = label->GetSampleBits() == 16 && doc.GetSamples16();
    d["format"] = "pds3-sfdu";
    d["label_file"] = SfduLabelFile(path);
    d["data_file"] = AbsolutePath(path);
    // Records of the variable-length (compressed) files have no fixed offset.
    const bool fixed = label->GetRecordBytes() > 0 && label->GetImageRecord() > 0 &&
                       label->Lookup("RECORD_TYPE") != "VARIABLE_LENGTH";
    // Records are counted from 1: image record 3 with 800-byte records starts at 2 * 800 = 1600.
    // The widening to 64 bits comes before the product, so large files do not overflow it.
    d["offset"] =
        fixed ? Json(int64_t(label->GetImageRecord() - 1) * label->GetRecordBytes()) : Json(nullptr);
    d["sample_type"] = b16 ? "uint16" : "uint8";
    d["byte_order"] =
        b16 ? Json(label->Lookup("SAMPLE_TYPE") == "MSB_INTEGER" ? "msb" : "lsb") : Json(nullptr);
    d["bands"] = 1;
    d["band_storage"] = "bsq";
    d["band"] = 1;
    d["lines"] = label->GetLines();
    d["line_samples"] = label->GetLineSamples();
    d["line_prefix_bytes"] = label->GetLinePrefixBytes();
    d["line_suffix_bytes"] = label->GetLineSuffixBytes();
    d["bit_mask"] = nullptr;
    // What the label says of the values' meaning; the SFDU display does not use it.
    const SfduPhysical physical = ReadSfduPhysical(*label);
    d["scaling_factor"] = OptionalNumber(physical.m_fScalingFactor);
    d["offset_value"] = OptionalNumber(physical.m_fOffsetValue);
    d["unit"] = physical.m_strUnit ? Json(*physical.m_strUnit) : Json(nullptr);
    Json specials = Json::array();
    for (double s : physical.m_vecSpecial)
        specials.push_back(s);
    d["special_values"] = specials;
    const auto [lo, hi] = SfduValidRange(doc, physical);
    // lo > hi means that no value counted as data, which is given as null and not as a reversed
    // range.
    d["valid_range"] = lo <= hi ? Json::array({lo, hi}) : Json(nullptr);
    d["normalized"] = false;
    return d;
}

// The output is compared with the files the document has read before anything is created, since
// the finished file would otherwise replace its own input.
bool WriteValuesNpy(const CKeldanDoc& doc, const std::string& out) {
    if (const std::string input = doc.FindFileRead(out); !input.empty()) {
        CliTell(CKeldanDoc::OutputIsInputMessage(out, input));
        return false;
    }
    if (const CRaster* raster = doc.GetRaster()) {
        const std::string header = NpyHeaderFor(*raster);
        // A short write makes the lambda return false, and WriteOutputFile then drops the partial
        // file and tells the reason.
        return WriteOutputFile(out, [&](std::FILE* fp) {
            return std::fwrite(header.data(), 1, header.size(), fp) == header.size() &&
                   std::fwrite(raster->Data(), 1, size_t(raster->DataBytes()), fp) ==
                       size_t(raster->DataBytes());
        });
    }
    const std::optional<CSfduValues> values = SfduValues(doc);
    if (!values) {
        CliTell(doc.GetPathName() + " has no values");
        return false;
    }
    // An SFDU image gets a leading band dimension of 1, so a reader finds three dimensions on both
    // paths.
    const std::string header = NpyHeader(values->b16 ? "<u2" : "|u1", {1, values->height, values->width});
    return WriteOutputFile(out, [&](std::FILE* fp) {
        return std::fwrite(header.data(), 1, header.size(), fp) == header.size() &&
               std::fwrite(values->bytes.data(), 1, values->bytes.size(), fp) == values->bytes.size();
    });
}

std::optional<long long> ParseBandOption(const char* text) {
    long long n = 0;
    const char* end = text + std::strlen(text);
    // from_chars takes no leading space or plus sign and reports overflow as an error. The end
    // test refuses trailing text: "3x" stops at the x, and an empty text is an error as well.
    const auto r = std::from_chars(text, end, n);
    if (r.ec != std::errc() || r.ptr != end || n < 1)
        return std::nullopt;
    return n;
}

bool ApplyBandOption(CKeldanDoc& doc, long long band) {
    const long long bands = doc.GetRaster() ? doc.GetRaster()->GetBands() : 1;
    if (band < 1 || band > bands) {
        CliTell("--band " + std::to_string(band) + ": the image has " + std::to_string(bands) + " band" +
                (bands == 1 ? "" : "s"));
        return false;
    }
    // SelectBand counts from 0. Without a raster only band 1 has passed the check above, and it is
    // already shown.
    return doc.GetRaster() ? doc.SelectBand(band - 1) : true;
}
