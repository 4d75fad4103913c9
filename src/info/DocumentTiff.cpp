/*
 * Plans and writes the TIFF of a document in two stages. Planning fills a description and a reader
 * callback, either from the display buffer or from the stored values, and adds map coordinates if
 * nothing failed; writing hands both to the TIFF writer, which calls the reader for regions at a
 * step. The readers share one rule for reduced levels, the middle of each cell, so the kinds of
 * image reduce alike. Errors stop the work, while notes only tell what the file lacks. Some
 * readers hold bare pointers into the document's buffers, so the document must outlive the plan.
 */
#include "info/DocumentTiff.h"

#include "document/KeldanDoc.h"
#include "document/RasterLabel.h"
#include "info/MapGeoKeys.h"
#include "info/PixelProbe.h"
#include "platform/Dib.h"
#include "raster/Raster.h"
#include "raster/RasterSource.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <memory>

namespace {

std::string NodataText(double value) {
    if (std::isnan(value))
        return "nan";
    char text[40];
    // Finds the shortest text that reads back as the same double: 0.1 stops at one digit, -32768
    // at five. Seventeen significant digits are enough for any finite double, so the loop's last
    // round settles the rest.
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
    // The wanted names form the outer loop, so a MISSING constant wins even where NULL stands
    // before it in the list. Both sizes bound the index because the lists of values and names may
    // differ in length.
    for (const char* wanted : {"MISSING", "NULL"})
        for (size_t i = 0; i < l.m_vecSpecial.size() && i < l.m_vecSpecialNames.size(); ++i)
            if (l.m_vecSpecialNames[i] == wanted)
                return l.m_vecSpecial[i];
    if (!l.m_vecSpecial.empty())
        return l.m_vecSpecial.front();
    return std::nullopt;
}

// Sets the width and the kind of number together for a sample type. For a value outside the listed
// types it returns false with d untouched, which the caller turns into an error.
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
// The stored index a level's index stands for: the middle of its cell, or the image's last line or
// sample where the edge cuts the cell (as the raster sources reduce).
inline uint64_t CellIndex(uint64_t i, uint32_t step, uint64_t count) {
    // With step 4, index 2 gives 8 + 2 = 10; in an image of 10 samples that is past the end and
    // becomes 9. Step 1 gives the index itself, as 1 / 2 is 0. The count must be at least 1, or
    // count - 1 wraps round.
    return std::min<uint64_t>(i * step + step / 2, count - 1);
}

// The output is packed, row r starting at r * w * pixelBytes. At step 1 a row is copied in one
// piece without the clamp of CellIndex, so x + w must not exceed width. A null from rowAt ends the
// copy with false, leaving the rows before it written.
template <typename RowAt>
bool CopyRegion(const RowAt& rowAt, size_t pixelBytes, uint32_t width, uint32_t height, uint32_t x,
                uint32_t y, uint32_t w, uint32_t h, uint32_t step, uint8_t* out) {
    for (uint32_t r = 0; r < h; ++r) {
        const uint8_t* row = rowAt(CellIndex(y + r, step, height));
        if (!row)
            return false;
        uint8_t* dst = out + size_t(r) * w * pixelBytes;
        if (step == 1) {
            std::memcpy(dst, row + size_t(x) * pixelBytes, size_t(w) * pixelBytes);
            continue;
        }
        for (uint32_t c = 0; c < w; ++c)
            std::memcpy(dst + size_t(c) * pixelBytes,
                        row + CellIndex(uint64_t(x) + c, step, width) * pixelBytes, pixelBytes);
    }
    return true;
}

// Level pixels [x, x + w) x [y, y + h) at a step, every band from firstBand interleaved into pixels. A
// level's last column and row may stand for a cell cut by the image's edge: they are read as
// rectangles of their own, so that every read has the size the source gives for it.
void ReadLevelRegion(const IRasterSource& source, int64_t firstBand, int64_t bands, uint32_t x, uint32_t y,
                     uint32_t w, uint32_t h, uint32_t step, uint8_t* out) {
    const int64_t lines = source.GetLines(), samples = source.GetSamples();
    const size_t sampleBytes = size_t(SampleBytes(source.GetType()));
    const size_t pixelBytes = sampleBytes * size_t(bands);
    const int64_t s = step;
    // Only the last column or row can be cut. With 10 samples, step 4 and columns 0 to 2, the
    // three cells would need 12 samples, so two are full and the third is read apart.
    const uint32_t fullColumns = (int64_t(x) + w) * s <= samples ? w : w - 1;
    const uint32_t fullRows = (int64_t(y) + h) * s <= lines ? h : h - 1;
    std::vector<uint8_t> part;
    auto read = [&](uint32_t c0, uint32_t nc, uint32_t r0, uint32_t nr) {
        if (!nc || !nr)
            return;
        // Level cells become stored lines and samples here, clipped at the image's edge: for 10
        // samples and step 4, column 2 starts at sample 8 and is 2 wide rather than 4.
        const RasterRect rect{int64_t(r0) * s, int64_t(c0) * s,
                              std::min<int64_t>(int64_t(nr) * s, lines - int64_t(r0) * s),
                              std::min<int64_t>(int64_t(nc) * s, samples - int64_t(c0) * s)};
        part.resize(size_t(nc) * nr * sampleBytes);
        // The source gives one band at a time, packed in part, and the loop spreads it into the
        // interleaved output. With three bands of 2-byte samples a pixel takes 6 bytes, so band 1
        // lands at offsets 2, 8, 14 and so on. A single band needs no spreading and is copied by
        // rows.
        for (int64_t b = 0; b < bands; ++b) {
            source.ReadRegion(firstBand + b, rect, s, part.data());
            for (uint32_t r = 0; r < nr; ++r) {
                uint8_t* dst =
                    out + (size_t(r0 - y + r) * w + (c0 - x)) * pixelBytes + size_t(b) * sampleBytes;
                const uint8_t* src = part.data() + size_t(r) * nc * sampleBytes;
                if (bands == 1) {
                    std::memcpy(dst, src, size_t(nc) * sampleBytes);
                    continue;
                }
                for (uint32_t c = 0; c < nc; ++c)
                    std::memcpy(dst + c * pixelBytes, src + c * sampleBytes, sampleBytes);
            }
        }
    };
    // The full cells, then the cut column, the cut row and the corner where they meet. A part with
    // no columns or no rows is skipped inside read, so an uncut region costs one read for each
    // band.
    read(x, fullColumns, y, fullRows);
    read(x + fullColumns, w - fullColumns, y, fullRows);
    read(x, fullColumns, y + fullRows, h - fullRows);
    read(x + fullColumns, w - fullColumns, y + fullRows, h - fullRows);
}

// Whether the picture as shown is the stored image unturned, so that map coordinates of stored lines
// and samples are those of its rows and columns.
bool ShownAsStored(const CKeldanDoc& doc) {
    // Three corners are enough to tell a flip or a quarter turn from the stored order. A picture
    // 800 wide and 600 high must give line and sample (1, 1), (1, 800) and (600, 1); a left-right
    // mirror already fails at the first. A corner with no stored position counts as turned.
    const CPixelProbe probe(doc);
    const CSize size = doc.GetImageSize();
    const auto first = probe.StoredAt(0, 0);
    const auto right = probe.StoredAt(0, size.cx - 1);
    const auto bottom = probe.StoredAt(size.cy - 1, 0);
    return first && right && bottom && *first == std::pair<int64_t, int64_t>{1, 1} &&
           *right == std::pair<int64_t, int64_t>{1, size.cx} &&
           *bottom == std::pair<int64_t, int64_t>{size.cy, 1};
}

// A map that cannot be written is a note and not an error: the TIFF is still made, without
// coordinates. An unnamed projection, or none, adds no note.
void Georeference(const CKeldanDoc& doc, bool bValues, CDocumentTiffPlan& plan) {
    const std::optional<CMapProjection> projection = DocumentProjection(doc);
    if (!projection) {
        const std::string name = DocumentProjectionName(doc);
        if (!name.empty())
            plan.result.notes.push_back("the map projection " + name +
                                        " cannot be written as GeoTIFF: the TIFF has no map coordinates");
        return;
    }
    // The values are written in stored order however the picture is turned, so only the picture
    // has to pass this test.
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
    // Without a display buffer bits is 0, so the test ends before lpbi is used. The colour count
    // may not exceed what the bits can index, which keeps the table loops below within 256
    // entries. A height that is not positive is refused, since the reader counts rows from the
    // bottom.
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
    // The 256 levels start at zero, so a pixel index beyond the colour table reads as 0 and stays
    // within the vector.
    if (bGrey) {
        d.photometric = ETiffPhotometric::MinIsBlack;
        for (uint32_t i = 0; i < colours; ++i)
            (*levels)[i] = table[i].rgbRed;
    } else {
        d.photometric = ETiffPhotometric::Palette;
        // The map holds all reds, then all greens, then all blues, 256 of each. The factor 257
        // stretches 8 bits over the full 16: 255 becomes 65535 and 0 stays 0.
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
    const uint32_t width = d.width, height = d.height;
    // The levels are shared with the reader and live as long as it does; the pixels are a bare
    // pointer into the document's buffer.
    plan.read = [pixels, stride, width, height, bits, levels](uint32_t x, uint32_t y, uint32_t w, uint32_t h,
                                                              uint32_t step, uint8_t* out) {
        for (uint32_t r = 0; r < h; ++r) {
            // The buffer's rows run bottom-up.
            const uint8_t* row = pixels + size_t(height - 1 - CellIndex(y + r, step, height)) * stride;
            for (uint32_t c = 0; c < w; ++c) {
                const uint64_t s = CellIndex(uint64_t(x) + c, step, width);
                // The leftmost pixel sits in the highest bits. At 1 bit, sample 10 is in byte 1,
                // shifted down by 5; at 4 bits an even sample is the upper half of its byte and an
                // odd one the lower.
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
    if (const IRasterSource* source = doc.GetSource()) {
        const RasterLayout& l = source->GetLayout();
        // The TIFF's width and height are 32-bit here while the source counts in 64 bits, so
        // larger images are refused before the casts below.
        if (!Format(source->GetType(), d) || source->GetLines() <= 0 || source->GetSamples() <= 0 ||
            source->GetLines() > UINT32_MAX || source->GetSamples() > UINT32_MAX) {
            plan.result.error = "the values cannot be written as TIFF";
            return;
        }
        // Bands count from 0 in the options and from 1 in messages: asking for band 3 of a
        // three-band image reports "no band 4".
        if (o.band && (*o.band < 0 || *o.band >= source->GetBands())) {
            plan.result.error = "the image has no band " + std::to_string(*o.band + 1);
            return;
        }
        const int64_t firstBand = o.band ? *o.band : 0;
        const int64_t bands = o.band ? 1 : source->GetBands();
        // The limit also keeps the count within the 16 bits of samplesPerPixel.
        if (bands > 4096) {
            plan.result.error = "a TIFF pixel holds at most 4096 bands";
            return;
        }
        d.width = uint32_t(source->GetSamples());
        d.height = uint32_t(source->GetLines());
        d.samplesPerPixel = uint16_t(bands);
        if (const auto nodata = NodataOf(l))
            d.nodata = NodataText(*nodata);
        // Scale and offset are only recorded in the description; the samples themselves are copied
        // as stored.
        d.scale = l.m_fScalingFactor;
        d.offset = l.m_fOffsetValue;
        if (l.m_strUnit)
            d.unit = *l.m_strUnit;
        // The source is kept alive by the reader; its failure is told through the plan's error.
        std::shared_ptr<const IRasterSource> shared = doc.GetSharedSource();
        // One string is shared by the plan and the reader, because the reader runs only later,
        // inside the writer. An exception leaves its text there and becomes a plain false, so it
        // does not pass through the writer.
        auto failure = std::make_shared<std::string>();
        plan.failure = failure;
        plan.read = [shared, firstBand, bands, failure](uint32_t x, uint32_t y, uint32_t w, uint32_t h,
                                                        uint32_t step, uint8_t* out) {
            try {
                ReadLevelRegion(*shared, firstBand, bands, x, y, w, h, step, out);
                return true;
            } catch (const std::exception& e) {
                *failure = e.what();
                return false;
            }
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
    // These images have a single band, so only band 0 or no choice at all is accepted.
    if (o.band && *o.band != 0) {
        plan.result.error = "the image has no band " + std::to_string(*o.band + 1);
        return;
    }
    d.width = uint32_t(lpbi->biWidth);
    d.height = uint32_t(lpbi->biHeight);
    const uint32_t width = d.width, height = d.height;
    if (label->GetSampleBits() == 16 && doc.GetSamples16()) {
        d.bitsPerSample = 16;
        const uint8_t* samples16 = doc.GetSamples16();
        // Sample rows follow each other without padding, unlike the display buffer's, whose row
        // length comes from DIBStride.
        const size_t line = size_t(d.width) * 2;
        plan.read = [samples16, line, width, height](uint32_t x, uint32_t y, uint32_t w, uint32_t h,
                                                     uint32_t step, uint8_t* out) {
            // Rows of the samples run bottom-up, as the display buffer's.
            auto rowAt = [&](uint64_t row) { return samples16 + (height - 1 - row) * line; };
            return CopyRegion(rowAt, 2, width, height, x, y, w, h, step, out);
        };
        return;
    }
    // The picture's plan is reused for its checks and its size; its photometric, colour map and
    // reader are then replaced. An error it sets must end the planning here, before the buffer is
    // read on.
    PlanPicture(doc, plan);
    if (!plan.result.error.empty())
        return;
    // The indices themselves, not the grey levels they are shown with.
    plan.description.photometric = ETiffPhotometric::MinIsBlack;
    plan.description.colourMap.clear();
    const int bits = lpbi->biBitCount;
    const uint8_t* pixels = DIBPixels(lpbi);
    const uint32_t stride = DIBStride(lpbi->biWidth, bits);
    // Works like the picture's reader, without the table lookup: a 4-bit pixel of index 9 is
    // written as 9, whatever grey or colour it is shown in.
    plan.read = [pixels, stride, width, height, bits](uint32_t x, uint32_t y, uint32_t w, uint32_t h,
                                                      uint32_t step, uint8_t* out) {
        for (uint32_t r = 0; r < h; ++r) {
            const uint8_t* row = pixels + size_t(height - 1 - CellIndex(y + r, step, height)) * stride;
            for (uint32_t c = 0; c < w; ++c) {
                const uint64_t s = CellIndex(uint64_t(x) + c, step, width);
                out[size_t(r) * w + c] = bits == 1   ? (row[s / 8] >> (7 - s % 8)) & 1
                                         : bits == 4 ? (s % 2 ? row[s / 2] & 0x0F : row[s / 2] >> 4)
                                                     : row[s];
            }
        }
        return true;
    };
}

} // namespace

// The chosen band matters only for values, as the picture's plan is not given the options.
// Coordinates are sought only once the pixels are known to be writable, so a failed plan carries
// no map notes.
CDocumentTiffPlan PlanDocumentTiff(const CKeldanDoc& doc, const CDocumentTiffOptions& o) {
    CDocumentTiffPlan plan;
    plan.description.compression = o.compression;
    plan.description.threads = o.threads;
    plan.description.compressionLevel = o.level;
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
    // A failed plan leaves out untouched, and its reader, which may be unset, is not called.
    if (plan.result.error.empty())
        plan.result.error = WriteCloudOptimisedTiff(out, plan.description, plan.read);
    // Adds the source's own message to the writer's error, joined by a colon. The string exists
    // only for images read through a raster source and stays empty unless a read threw.
    if (plan.failure && !plan.failure->empty())
        plan.result.error += ": " + *plan.failure;
    return plan.result;
}
