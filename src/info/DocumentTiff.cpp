#include "info/DocumentTiff.h"

#include "document/KeldanDoc.h"
#include "document/RasterLabel.h"
#include "info/MapGeoKeys.h"
#include "info/PixelProbe.h"
#include "platform/Dib.h"
#include "raster/Raster.h"

#include <cmath>
#include <cstring>
#include <memory>

namespace {

std::string NodataText(double value) {
    if (std::isnan(value))
        return "nan";
    char text[40];
    for (int precision = 1; precision <= 17; ++precision) {
        std::snprintf(text, sizeof text, "%.*g", precision, value);
        if (std::strtod(text, nullptr) == value)
            break;
    }
    return text;
}

// The special value a GIS should treat as no data: the label's missing or null constant, else its
// first special value.
std::optional<double> NodataOf(const RasterLayout& l) {
    for (const char* wanted : {"MISSING", "NULL"})
        for (size_t i = 0; i < l.m_vecSpecial.size() && i < l.m_vecSpecialNames.size(); ++i)
            if (l.m_vecSpecialNames[i] == wanted)
                return l.m_vecSpecial[i];
    if (!l.m_vecSpecial.empty())
        return l.m_vecSpecial.front();
    return std::nullopt;
}

bool Format(ESampleType type, CTiffDescription& d) {
    switch (type) {
    case ESampleType::UInt8:
        d.bitsPerSample = 8;
        d.sampleFormat = ETiffSampleFormat::Unsigned;
        return true;
    case ESampleType::Int8:
        d.bitsPerSample = 8;
        d.sampleFormat = ETiffSampleFormat::Signed;
        return true;
    case ESampleType::UInt16:
        d.bitsPerSample = 16;
        d.sampleFormat = ETiffSampleFormat::Unsigned;
        return true;
    case ESampleType::Int16:
        d.bitsPerSample = 16;
        d.sampleFormat = ETiffSampleFormat::Signed;
        return true;
    case ESampleType::UInt32:
        d.bitsPerSample = 32;
        d.sampleFormat = ETiffSampleFormat::Unsigned;
        return true;
    case ESampleType::Int32:
        d.bitsPerSample = 32;
        d.sampleFormat = ETiffSampleFormat::Signed;
        return true;
    case ESampleType::UInt64:
        d.bitsPerSample = 64;
        d.sampleFormat = ETiffSampleFormat::Unsigned;
        return true;
    case ESampleType::Int64:
        d.bitsPerSample = 64;
        d.sampleFormat = ETiffSampleFormat::Signed;
        return true;
    case ESampleType::Float32:
        d.bitsPerSample = 32;
        d.sampleFormat = ETiffSampleFormat::Float;
        return true;
    case ESampleType::Float64:
        d.bitsPerSample = 64;
        d.sampleFormat = ETiffSampleFormat::Float;
        return true;
    }
    return false;
}

// The pixels of a region at a step from rows that rowAt gives (0-based, top first), each pixel of
// pixelBytes bytes.
template <typename RowAt>
bool CopyRegion(const RowAt& rowAt, size_t pixelBytes, uint32_t x, uint32_t y, uint32_t w, uint32_t h,
                uint32_t step, uint8_t* out) {
    for (uint32_t r = 0; r < h; ++r) {
        const uint8_t* row = rowAt(uint64_t(y + r) * step);
        if (!row)
            return false;
        uint8_t* dst = out + size_t(r) * w * pixelBytes;
        if (step == 1) {
            std::memcpy(dst, row + size_t(x) * pixelBytes, size_t(w) * pixelBytes);
            continue;
        }
        for (uint32_t c = 0; c < w; ++c)
            std::memcpy(dst + size_t(c) * pixelBytes, row + (uint64_t(x) + c) * step * pixelBytes,
                        pixelBytes);
    }
    return true;
}

// Whether the picture as shown is the stored image unturned, so that map coordinates of stored lines
// and samples are those of its rows and columns.
bool ShownAsStored(const CKeldanDoc& doc) {
    const CPixelProbe probe(doc);
    const CSize size = doc.GetImageSize();
    const auto first = probe.StoredAt(0, 0);
    const auto right = probe.StoredAt(0, size.cx - 1);
    const auto bottom = probe.StoredAt(size.cy - 1, 0);
    return first && right && bottom && *first == std::pair<int64_t, int64_t>{1, 1} &&
           *right == std::pair<int64_t, int64_t>{1, size.cx} &&
           *bottom == std::pair<int64_t, int64_t>{size.cy, 1};
}

void Georeference(const CKeldanDoc& doc, bool bValues, CDocumentTiffPlan& plan) {
    const std::optional<CMapProjection> projection = DocumentProjection(doc);
    if (!projection) {
        const std::string name = DocumentProjectionName(doc);
        if (!name.empty())
            plan.result.notes.push_back("the map projection " + name +
                                        " cannot be written as GeoTIFF: the TIFF has no map coordinates");
        return;
    }
    if (!bValues && !ShownAsStored(doc)) {
        plan.result.notes.push_back("the picture is shown turned from its stored order: the TIFF of the "
                                    "picture has no map coordinates (those of --values have)");
        return;
    }
    std::string reason;
    plan.description.georeference = MapGeoreference(*projection, &reason);
    if (!plan.description.georeference)
        plan.result.notes.push_back("the map cannot be written as GeoTIFF (" + reason +
                                    "): the TIFF has no map coordinates");
}

void PlanPicture(const CKeldanDoc& doc, CDocumentTiffPlan& plan) {
    const BITMAPINFOHEADER* lpbi = doc.GetDIB();
    const int bits = lpbi ? lpbi->biBitCount : 0;
    const uint32_t colours = lpbi ? DIBNumColors(lpbi) : 0;
    if ((bits != 1 && bits != 4 && bits != 8) || colours == 0 || colours > (1u << bits) ||
        lpbi->biWidth <= 0 || lpbi->biHeight <= 0) {
        plan.result.error = "the display buffer cannot be written as TIFF";
        return;
    }
    CTiffDescription& d = plan.description;
    d.width = uint32_t(lpbi->biWidth);
    d.height = uint32_t(lpbi->biHeight);
    const RGBQUAD* table = DIBColors(lpbi);
    bool bGrey = true;
    for (uint32_t i = 0; i < colours; ++i)
        bGrey = bGrey && table[i].rgbRed == table[i].rgbGreen && table[i].rgbGreen == table[i].rgbBlue;
    // Grey tables become grey levels (the table applied); any other the TIFF's colour map.
    auto levels = std::make_shared<std::vector<uint8_t>>(256, 0);
    if (bGrey) {
        d.photometric = ETiffPhotometric::MinIsBlack;
        for (uint32_t i = 0; i < colours; ++i)
            (*levels)[i] = table[i].rgbRed;
    } else {
        d.photometric = ETiffPhotometric::Palette;
        d.colourMap.assign(3 * 256, 0);
        for (uint32_t i = 0; i < colours; ++i) {
            d.colourMap[i] = uint16_t(table[i].rgbRed * 257);
            d.colourMap[256 + i] = uint16_t(table[i].rgbGreen * 257);
            d.colourMap[512 + i] = uint16_t(table[i].rgbBlue * 257);
        }
        for (uint32_t i = 0; i < 256; ++i)
            (*levels)[i] = uint8_t(i);
    }
    const uint8_t* pixels = DIBPixels(lpbi);
    const uint32_t stride = DIBStride(lpbi->biWidth, bits);
    const uint32_t height = d.height;
    plan.read = [pixels, stride, height, bits, levels](uint32_t x, uint32_t y, uint32_t w, uint32_t h,
                                                       uint32_t step, uint8_t* out) {
        for (uint32_t r = 0; r < h; ++r) {
            // The buffer's rows run bottom-up.
            const uint8_t* row = pixels + size_t(height - 1 - uint64_t(y + r) * step) * stride;
            for (uint32_t c = 0; c < w; ++c) {
                const uint64_t s = (uint64_t(x) + c) * step;
                const uint8_t index = bits == 1   ? (row[s / 8] >> (7 - s % 8)) & 1
                                      : bits == 4 ? (s % 2 ? row[s / 2] & 0x0F : row[s / 2] >> 4)
                                                  : row[s];
                out[size_t(r) * w + c] = (*levels)[index];
            }
        }
        return true;
    };
}

void PlanValues(const CKeldanDoc& doc, const CDocumentTiffOptions& o, CDocumentTiffPlan& plan) {
    CTiffDescription& d = plan.description;
    if (const CRaster* raster = doc.GetRaster()) {
        const RasterLayout& l = raster->GetLayout();
        if (!Format(raster->GetType(), d) || raster->GetLines() <= 0 || raster->GetSamples() <= 0 ||
            raster->GetLines() > UINT32_MAX || raster->GetSamples() > UINT32_MAX) {
            plan.result.error = "the values cannot be written as TIFF";
            return;
        }
        if (o.band && (*o.band < 0 || *o.band >= raster->GetBands())) {
            plan.result.error = "the image has no band " + std::to_string(*o.band + 1);
            return;
        }
        const int64_t firstBand = o.band ? *o.band : 0;
        const int64_t bands = o.band ? 1 : raster->GetBands();
        if (bands > 4096) {
            plan.result.error = "a TIFF pixel holds at most 4096 bands";
            return;
        }
        d.width = uint32_t(raster->GetSamples());
        d.height = uint32_t(raster->GetLines());
        d.samplesPerPixel = uint16_t(bands);
        if (const auto nodata = NodataOf(l))
            d.nodata = NodataText(*nodata);
        d.scale = l.m_fScalingFactor;
        d.offset = l.m_fOffsetValue;
        if (l.m_strUnit)
            d.unit = *l.m_strUnit;
        const size_t sampleBytes = size_t(SampleBytes(raster->GetType()));
        const uint64_t samples = uint64_t(raster->GetSamples());
        if (bands == 1) {
            const uint8_t* data = raster->BandData(firstBand);
            plan.read = [data, samples, sampleBytes](uint32_t x, uint32_t y, uint32_t w, uint32_t h,
                                                     uint32_t step, uint8_t* out) {
                auto rowAt = [&](uint64_t line) { return data + line * samples * sampleBytes; };
                return CopyRegion(rowAt, sampleBytes, x, y, w, h, step, out);
            };
            return;
        }
        // Several bands: interleaved into pixels as TIFF stores them.
        plan.read = [raster, samples, sampleBytes, firstBand,
                     bands](uint32_t x, uint32_t y, uint32_t w, uint32_t h, uint32_t step, uint8_t* out) {
            const size_t pixelBytes = sampleBytes * size_t(bands);
            for (int64_t b = 0; b < bands; ++b) {
                const uint8_t* data = raster->BandData(firstBand + b);
                for (uint32_t r = 0; r < h; ++r) {
                    const uint8_t* row = data + uint64_t(y + r) * step * samples * sampleBytes;
                    uint8_t* dst = out + size_t(r) * w * pixelBytes + size_t(b) * sampleBytes;
                    for (uint32_t c = 0; c < w; ++c)
                        std::memcpy(dst + c * pixelBytes, row + (uint64_t(x) + c) * step * sampleBytes,
                                    sampleBytes);
                }
            }
            return true;
        };
        return;
    }
    // SFDU images: 8-bit values are the display buffer's indices, 16-bit ones the document's samples.
    const BITMAPINFOHEADER* lpbi = doc.GetDIB();
    const CPDSLabel* label = doc.GetLabel();
    if (!lpbi || !label || lpbi->biWidth <= 0 || lpbi->biHeight <= 0) {
        plan.result.error = doc.GetPathName() + " has no values";
        return;
    }
    if (o.band && *o.band != 0) {
        plan.result.error = "the image has no band " + std::to_string(*o.band + 1);
        return;
    }
    d.width = uint32_t(lpbi->biWidth);
    d.height = uint32_t(lpbi->biHeight);
    const uint32_t height = d.height;
    if (label->GetSampleBits() == 16 && doc.GetSamples16()) {
        d.bitsPerSample = 16;
        const uint8_t* samples16 = doc.GetSamples16();
        const size_t line = size_t(d.width) * 2;
        plan.read = [samples16, line, height](uint32_t x, uint32_t y, uint32_t w, uint32_t h, uint32_t step,
                                              uint8_t* out) {
            // Rows of the samples run bottom-up, as the display buffer's.
            auto rowAt = [&](uint64_t row) { return samples16 + (height - 1 - row) * line; };
            return CopyRegion(rowAt, 2, x, y, w, h, step, out);
        };
        return;
    }
    PlanPicture(doc, plan);
    if (!plan.result.error.empty())
        return;
    // The indices themselves, not the grey levels they are shown with.
    plan.description.photometric = ETiffPhotometric::MinIsBlack;
    plan.description.colourMap.clear();
    const int bits = lpbi->biBitCount;
    const uint8_t* pixels = DIBPixels(lpbi);
    const uint32_t stride = DIBStride(lpbi->biWidth, bits);
    plan.read = [pixels, stride, height, bits](uint32_t x, uint32_t y, uint32_t w, uint32_t h, uint32_t step,
                                               uint8_t* out) {
        for (uint32_t r = 0; r < h; ++r) {
            const uint8_t* row = pixels + size_t(height - 1 - uint64_t(y + r) * step) * stride;
            for (uint32_t c = 0; c < w; ++c) {
                const uint64_t s = (uint64_t(x) + c) * step;
                out[size_t(r) * w + c] = bits == 1   ? (row[s / 8] >> (7 - s % 8)) & 1
                                         : bits == 4 ? (s % 2 ? row[s / 2] & 0x0F : row[s / 2] >> 4)
                                                     : row[s];
            }
        }
        return true;
    };
}

} // namespace

CDocumentTiffPlan PlanDocumentTiff(const CKeldanDoc& doc, const CDocumentTiffOptions& o) {
    CDocumentTiffPlan plan;
    plan.description.compression = o.compression;
    plan.description.threads = o.threads;
    if (o.bValues)
        PlanValues(doc, o, plan);
    else
        PlanPicture(doc, plan);
    if (plan.result.error.empty())
        Georeference(doc, o.bValues, plan);
    return plan;
}

CDocumentTiffResult WriteDocumentTiff(const CKeldanDoc& doc, std::FILE* out, const CDocumentTiffOptions& o) {
    CDocumentTiffPlan plan = PlanDocumentTiff(doc, o);
    if (plan.result.error.empty())
        plan.result.error = WriteCloudOptimisedTiff(out, plan.description, plan.read);
    return plan.result;
}
