// keldan-cli info FILE [--json] [--checksums] [--pixels OUT.pgm] [--samples OUT.pgm]: opens FILE through the
// document open sequence, with the document class its extension selects and auto-bright off, and
// tells what the open produced: label, layout, display buffer, histogram, the Image Info text and what
// the automatic stretch would make of it.
#include "app/cli/CliArrays.h"
#include "app/cli/CliData.h"
#include "app/cli/CliOutput.h"
#include "app/cli/CliServices.h"
#include "app/cli/CliWindow.h"
#include "app/cli/Commands.h"
#include "app/cli/Digest.h"
#include "brightness/HeadlessBCDialog.h"
#include "document/DocTemplates.h"
#include "document/KeldanDoc.h"
#include "info/LabelSummary.h"
#include "platform/Dib.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

using Json = nlohmann::ordered_json;

// The switch has no default, so a compiler with that warning on points out a new enumerator; until
// it is added, it gets the last return.
const char* DocClassName(DocClass c) {
    switch (c) {
    case DocClass::Cmprs:
        return "CPDSCmprsDoc";
    case DocClass::Browse:
        return "CPDSBrowseDoc";
    case DocClass::Img:
        break;
    }
    return "CPDSImgDoc";
}

// Gives the enumerator's own spelling, which ends up in product_name; the layout member carries
// the same product as a number.
const char* ProductName(PDSProduct p) {
    switch (p) {
    case PRODUCT_VOYAGER:
        return "PRODUCT_VOYAGER";
    case PRODUCT_VO_EDR:
        return "PRODUCT_VO_EDR";
    case PRODUCT_VO_DIM:
        return "PRODUCT_VO_DIM";
    case PRODUCT_VO_DTM:
        return "PRODUCT_VO_DTM";
    case PRODUCT_GO_SSI_REDR:
        return "PRODUCT_GO_SSI_REDR";
    case PRODUCT_MGN_MIDR:
        return "PRODUCT_MGN_MIDR";
    case PRODUCT_MGN_GDR_EMISSIVITY:
        return "PRODUCT_MGN_GDR_EMISSIVITY";
    case PRODUCT_MGN_GDR_REFLECTIVITY:
        return "PRODUCT_MGN_GDR_REFLECTIVITY";
    case PRODUCT_MGN_GDR_TOPOGRAPHIC:
        return "PRODUCT_MGN_GDR_TOPOGRAPHIC";
    case PRODUCT_MGN_GDR_SLOPE:
        return "PRODUCT_MGN_GDR_SLOPE";
    case PRODUCT_IHW_COMET:
        return "PRODUCT_IHW_COMET";
    case PRODUCT_NONE:
        break;
    }
    return "PRODUCT_NONE";
}

int Usage() {
    std::fputs(
        "usage: keldan-cli info FILE [--json] [--checksums] [--pixels OUT.pgm] [--samples OUT.pgm] "
        "[--values OUT.npy]\n"
        "                       [--band N] [--array N] [--region LINE SAMPLE HEIGHT WIDTH] [--reduce F]\n"
        "                       [--sampled]\n",
        stderr);
    return 2;
}

// The display buffer's pixel rows as stored: bottom row first, each padded to the stride.
struct CPixelRows {
    // Points into the document's own buffer and owns nothing, so the view is good only while the
    // document keeps that buffer.
    const uint8_t* data = nullptr;
    uint32_t width = 0, height = 0, stride = 0;
    int bits = 0;
    // Widened before the multiplication: a stride of 65536 with 65536 rows is 2^32, which would
    // wrap to 0 in 32 bits.
    size_t Size() const { return static_cast<size_t>(stride) * height; }
};

// Checks the buffer once, so that the writer and the hash can walk all rows without bounds tests
// of their own. None when there is no bitmap or the rows do not fit in its block.
std::optional<CPixelRows> PixelRows(const CKeldanDoc& doc) {
    const BITMAPINFOHEADER* lpbi = doc.GetDIB();
    const CMemBlock* block = doc.GetHDIB();
    // A DIB with a negative height stores its top row first. It is refused, since the readers here
    // count rows from the bottom.
    if (!lpbi || !block || lpbi->biWidth <= 0 || lpbi->biHeight <= 0)
        return std::nullopt;
    CPixelRows rows;
    rows.data = DIBPixels(lpbi);
    rows.width = static_cast<uint32_t>(lpbi->biWidth);
    rows.height = static_cast<uint32_t>(lpbi->biHeight);
    rows.bits = lpbi->biBitCount;
    rows.stride = DIBStride(lpbi->biWidth, rows.bits);
    // The bytes of header and colour table in front of the pixels. A pixel pointer before the
    // block would wrap to a huge value and fail the next test.
    const size_t offset = static_cast<size_t>(rows.data - block->Data());
    // The offset is tested first, so the subtraction cannot wrap. In a block of 2000 bytes with an
    // offset of 1064, 936 remain, and rows of 1000 bytes are refused.
    if (offset > block->Size() || rows.Size() > block->Size() - offset)
        return std::nullopt;
    return rows;
}

// The 16-bit samples: lines x line bytes, bottom line first, least significant byte first.
struct CSampleRows {
    // A view into the document's samples, without padding between the lines.
    const uint8_t* data = nullptr;
    uint32_t width = 0, height = 0;
    size_t Size() const { return static_cast<size_t>(width) * 2 * height; }
};

// None when the document has no 16-bit samples, which is no error unless --samples asked for them;
// the JSON then has null for their hash.
std::optional<CSampleRows> SampleRows(const CKeldanDoc& doc) {
    // The modern path's normalised samples: the label store keeps sizes in 16 bits, the document not.
    if (doc.GetRaster())
        return doc.GetSamples16()
                   ? std::optional<CSampleRows>(CSampleRows{doc.GetSamples16(),
                                                            static_cast<uint32_t>(doc.GetImageSize().cx),
                                                            static_cast<uint32_t>(doc.GetImageSize().cy)})
                   : std::nullopt;
    // On the SFDU path the sizes come from the label. The width is the line's bytes divided by
    // two, so that the size computed from it covers the buffer the reader filled.
    const CPDSLabel* label = doc.GetLabel();
    if (!doc.GetSamples16() || !label || label->GetSampleBits() != 16 || label->GetLines() <= 0 ||
        label->GetLineBytes() <= 0)
        return std::nullopt;
    // The reader allocated exactly this much.
    return CSampleRows{doc.GetSamples16(), static_cast<uint32_t>(label->GetLineBytes()) / 2,
                       static_cast<uint32_t>(label->GetLines())};
}

// Gives the stored value of pixel x, an index into the colour table and not a colour. The row must
// hold at least x + 1 pixels.
uint8_t PixelValue(const CPixelRows& rows, const uint8_t* row, uint32_t x) {
    switch (rows.bits) {
    case 1:
        // The leftmost pixel is the highest bit: x = 10 is in byte 1, at bit 7 - 2 = 5.
        return (row[x / 8] >> (7 - x % 8)) & 1;
    case 4:
        // Two pixels to a byte, the left one in the high half: 0x3A gives 3 for x = 0 and 10 for x
        // = 1.
        return x % 2 ? row[x / 2] & 0x0F : row[x / 2] >> 4;
    default:
        return row[x];
    }
}

// The pixels must follow the single newline after maxval directly. A maxval above 255 tells
// readers that each sample takes two bytes.
std::string PgmHeader(uint32_t width, uint32_t height, unsigned maxval) {
    return "P5\n" + std::to_string(width) + " " + std::to_string(height) + "\n" + std::to_string(maxval) +
           "\n";
}

// One byte per pixel, top line first; 4- and 1-bit pixels as their values, maxval their largest.
// Written row by row as it goes: 8-bit rows straight from the buffer, others unpacked into one row.
bool WritePixelsPgm(const CPixelRows& rows, const std::string& path) {
    return WriteOutputFile(path, [&](std::FILE* fp) {
        // The largest value the depth can hold: 255 for 8 bits, 15 for 4 and 1 for 1.
        const std::string header =
            PgmHeader(rows.width, rows.height, rows.bits == 8 ? 255u : (1u << rows.bits) - 1u);
        // A false from the lambda makes WriteOutputFile drop the temporary file, so a short write
        // never replaces an existing file.
        if (std::fwrite(header.data(), 1, header.size(), fp) != header.size())
            return false;
        std::vector<uint8_t> unpacked(rows.bits == 8 ? 0 : rows.width);
        for (uint32_t y = 0; y < rows.height; ++y) {
            // Turns the image over: with 100 rows, y = 0 reads stored row 99 and y = 99 reads row
            // 0.
            const uint8_t* row = rows.data + static_cast<size_t>(rows.height - 1 - y) * rows.stride;
            if (rows.bits != 8) {
                for (uint32_t x = 0; x < rows.width; ++x)
                    unpacked[x] = PixelValue(rows, row, x);
                row = unpacked.data();
            }
            // Writes width bytes and not stride, which leaves out the padding that PGM does not
            // have.
            if (std::fwrite(row, 1, rows.width, fp) != rows.width)
                return false;
        }
        return true;
    });
}

// Two bytes per sample, most significant first as the format has it, top line first.
bool WriteSamplesPgm(const CSampleRows& rows, const std::string& path) {
    return WriteOutputFile(path, [&](std::FILE* fp) {
        const std::string header = PgmHeader(rows.width, rows.height, 65535);
        if (std::fwrite(header.data(), 1, header.size(), fp) != header.size())
            return false;
        const size_t lineBytes = static_cast<size_t>(rows.width) * 2;
        std::vector<uint8_t> swapped(lineBytes);
        for (uint32_t y = 0; y < rows.height; ++y) {
            const uint8_t* line = rows.data + static_cast<size_t>(rows.height - 1 - y) * lineBytes;
            for (size_t i = 0; i < lineBytes; i += 2) {
                // Swaps the two bytes of each sample: 0x1234 is stored as 34 12 and goes out as 12
                // 34. The swap needs its own line buffer because the document's samples must stay
                // as they are.
                swapped[i] = line[i + 1];
                swapped[i + 1] = line[i];
            }
            if (std::fwrite(swapped.data(), 1, lineBytes, fp) != lineBytes)
                return false;
        }
        return true;
    });
}

Json LayoutJson(const CPDSLabel& label) {
    return Json{{"record_bytes", label.GetRecordBytes()},
                {"image_histogram_record", label.GetImageHistogramRecord()},
                {"encoding_histogram_record", label.GetEncodingHistogramRecord()},
                {"engineering_table_record", label.GetEngineeringTableRecord()},
                {"line_header_table_record", label.GetLineHeaderTableRecord()},
                {"image_record", label.GetImageRecord()},
                {"pointer_form", label.IsPointerForm()},
                {"lines", label.GetLines()},
                {"line_samples", label.GetLineSamples()},
                {"sample_bits", label.GetSampleBits()},
                {"line_prefix_bytes", label.GetLinePrefixBytes()},
                {"line_suffix_bytes", label.GetLineSuffixBytes()},
                {"line_bytes", label.GetLineBytes()},
                {"colors", label.GetColors()},
                {"product", static_cast<int>(label.GetProduct())}};
}

// What the automatic stretch makes of the opened document, worked out on a dialog of its own so the
// open itself stays as it was with auto-bright off.
struct CStretchResult {
    std::optional<std::pair<int, int>> ends; // none when the stretch changes nothing
    TransferTable table{};
};

// The order matters: the table is copied after the document is set and before the stretch, so the
// comparison shows the stretch's effect alone. On return the dialog still holds the document, and
// the caller must detach it.
CStretchResult RunAutoStretch(CHeadlessBCDialog& dialog, CKeldanDoc& doc) {
    dialog.SetDocument(&doc, true);
    const TransferTable before = dialog.GetTransferTable();
    dialog.AutoStretch();
    CStretchResult result;
    result.table = dialog.GetTransferTable();
    // The ends are the x values of the line's two points. With an unchanged table they would
    // describe no stretch, so they are left out and the output says null or none.
    if (result.table != before)
        result.ends = std::pair<int, int>{dialog.GetLine().GetP0().x, dialog.GetLine().GetP1().x};
    return result;
}

// The caller vouches for n readable elements, as nothing here can check it.
template <typename T> Json ArrayJson(const T* values, size_t n) {
    Json a = Json::array();
    for (size_t i = 0; i < n; ++i)
        a.push_back(values[i]);
    return a;
}

void PrintNumbers(const char* title, const Json& values) {
    std::printf("%s:\n", title);
    for (size_t i = 0; i < values.size(); ++i) {
        if (i % 16 == 0)
            std::printf("  %3zu:", i);
        std::printf(" %s", values[i].dump().c_str());
        if (i % 16 == 15 || i + 1 == values.size())
            std::printf("\n");
    }
}

// Strings come out as their raw bytes, without JSON quotes or escapes; numbers and null come out
// as JSON writes them.
std::string Text(const Json& j) {
    return j.is_string() ? j.get<std::string>() : j.dump();
}

// The same members as the JSON, as lines for people.
void PrintText(const Json& j) {
    std::printf("file:              %s\n", Text(j["file"]).c_str());
    std::printf("document class:    %s\n", Text(j["document_class"]).c_str());
    std::printf("status text:       %s\n", Text(j["status_text"]).c_str());
    std::printf("label:\n");
    for (const Json& e : j["label"]) {
        std::string line = "  " + Text(e["keyword"]);
        if (!e["keyword"].get<std::string>().empty() || !e["value"].get<std::string>().empty())
            line += " = " + Text(e["value"]);
        if (!e["comment"].get<std::string>().empty())
            line += " /*" + Text(e["comment"]);
        std::printf("%s\n", line.c_str());
    }
    std::printf("layout:\n");
    for (const auto& [key, value] : j["layout"].items())
        std::printf("  %-26s %s\n", (key + ":").c_str(), value.dump().c_str());
    std::printf("product name:      %s\n", Text(j["product_name"]).c_str());
    std::printf("data:              %s\n", j["data"].dump().c_str());
    const Json& image = j["image"];
    std::printf("image:             %s x %s, %s bits, stride %s, %s colours\n", Text(image["width"]).c_str(),
                Text(image["height"]).c_str(), Text(image["bit_count"]).c_str(),
                Text(image["stride"]).c_str(), Text(image["colors_used"]).c_str());
    if (image.contains("pixels_sha256")) {
        std::printf("pixels sha256:     %s\n", Text(image["pixels_sha256"]).c_str());
        std::printf("samples16 sha256:  %s\n", Text(image["samples16_sha256"]).c_str());
    }
    std::printf("histogram source:  %s\n", Text(j["histogram"]["source"]).c_str());
    PrintNumbers("histogram counts", j["histogram"]["counts"]);
    const Json& stretch = j["auto_stretch"];
    if (stretch.is_null())
        std::printf("auto stretch:      none\n");
    else
        std::printf("auto stretch:      low %s, high %s\n", Text(stretch["low"]).c_str(),
                    Text(stretch["high"]).c_str());
    PrintNumbers("transfer table", j["transfer_table"]);
    std::printf("summary:\n");
    std::string summary = Text(j["summary"]);
    size_t start = 0;
    while (start < summary.size()) {
        size_t end = summary.find("\r\n", start);
        if (end == std::string::npos)
            end = summary.size();
        std::printf("  %s\n", summary.substr(start, end - start).c_str());
        start = end + 2;
    }
}

} // namespace

int CmdInfo(int argc, char** argv) {
    const char* path = nullptr;
    const char* pixelsOut = nullptr;
    const char* samplesOut = nullptr;
    const char* valuesOut = nullptr;
    std::optional<long long> band;
    std::optional<long long> array;
    bool json = false;
    CWindowOptions window;
    bool checksums = false;
    for (int i = 0; i < argc; ++i) {
        if (const int taken = ParseWindowOption(argc, argv, i, window)) {
            if (taken < 0)
                return Usage();
        } else if (!std::strcmp(argv[i], "--json")) {
            json = true;
        } else if (!std::strcmp(argv[i], "--checksums")) {
            checksums = true;
        } else if (!std::strcmp(argv[i], "--pixels") || !std::strcmp(argv[i], "--samples")) {
            if (i + 1 >= argc)
                return Usage();
            const char*& out = argv[i][2] == 'p' ? pixelsOut : samplesOut;
            out = argv[++i];
        } else if (!std::strcmp(argv[i], "--values")) {
            if (i + 1 >= argc)
                return Usage();
            valuesOut = argv[++i];
        } else if (!std::strcmp(argv[i], "--band")) {
            if (i + 1 >= argc || !(band = ParseBandOption(argv[i + 1])))
                return Usage();
            ++i;
        } else if (!std::strcmp(argv[i], "--array")) {
            if (i + 1 >= argc || !(array = ParseBandOption(argv[i + 1])))
                return Usage();
            ++i;
        } else if (argv[i][0] == '-' && argv[i][1] != '\0') {
            return Usage();
        } else if (path) {
            return Usage();
        } else {
            path = argv[i];
        }
    }
    if (!path)
        return Usage();

    // Auto-bright off and no brightness/contrast dialog: the open leaves the buffers as read.
    CCliServices services;
    CHeadlessBCDialog dialog;
    const CDocTemplateInfo& tmpl = FindTemplateForPath(path);
    std::unique_ptr<CKeldanDoc> doc = CreateDocument(tmpl.docClass);
    CancelOnInterrupt();
    ApplyWindowOptions(*doc, window);
    bool ok = doc->OnOpenDocument(path) && doc->GetDIB();
    if (doc->IsWindowRefused())
        return 2;
    if (doc->IsCancelled()) {
        std::fprintf(stderr, "keldan-cli: cancelled: %s\n", path);
        return 130;
    }
    if (ok && !doc->GetRaster() && (window.region || window.reduce > 1)) {
        std::fprintf(stderr,
                     "keldan-cli: --region and --reduce need an image of the modern path; %s is an "
                     "SFDU product, shown whole\n",
                     path);
        return 1;
    }
    if (ok && array) {
        const EArrayOption shown = ApplyArrayOption(*doc, *array);
        if (shown == EArrayOption::UsageError)
            return Usage();
        ok = shown == EArrayOption::Shown;
    }
    if (ok && band && !ApplyBandOption(*doc, *band))
        return Usage();

    Json j;
    j["file"] = path;
    j["document_class"] = DocClassName(tmpl.docClass);
    j["ok"] = ok;
    Json messages = Json::array();
    for (const CSilentMessage& m : services.m_ui.m_messages)
        messages.push_back({{"text", m.text}, {"icon", IconName(m.type)}});
    j["messages"] = messages;
    const std::vector<std::string>& statuses = services.m_frame.m_statusTexts;
    j["status_text"] = statuses.empty() ? Json(nullptr) : Json(statuses.back());

    if (!ok) {
        if (services.m_ui.m_messages.empty())
            std::fprintf(stderr, "keldan-cli: cannot open %s\n", path);
        for (const char* key : {"label", "layout", "product_name", "image", "histogram", "summary",
                                "auto_stretch", "transfer_table", "data"})
            j[key] = nullptr;
        if (json)
            std::printf("%s\n", j.dump(2, ' ', false, Json::error_handler_t::replace).c_str());
        return 1;
    }

    const CPDSLabel& label = *doc->GetLabel();
    const BITMAPINFOHEADER* lpbi = doc->GetDIB();
    const std::optional<CPixelRows> pixels = PixelRows(*doc);
    const std::optional<CSampleRows> samples = SampleRows(*doc);
    if (!pixels) {
        std::fprintf(stderr, "keldan-cli: the display buffer of %s is not usable\n", path);
        return 1;
    }
    if (samplesOut && !samples) {
        std::fprintf(stderr, "keldan-cli: %s has no 16-bit samples\n", path);
        return 1;
    }
    for (const char* out : {pixelsOut, samplesOut, valuesOut})
        if (const std::string input = out ? doc->FindFileRead(out) : std::string(); !input.empty()) {
            CliTell(CKeldanDoc::OutputIsInputMessage(out, input));
            return 1;
        }
    if ((pixelsOut && !WritePixelsPgm(*pixels, pixelsOut)) ||
        (samplesOut && !WriteSamplesPgm(*samples, samplesOut)) ||
        (valuesOut && !WriteValuesNpy(*doc, valuesOut)))
        return 1;

    Json entries = Json::array();
    for (const auto& e : label.GetEntries())
        entries.push_back(
            {{"keyword", e->GetKeyword()}, {"value", e->GetValue()}, {"comment", e->GetComment()}});
    // The SFDU label store and layout; a modern label has neither.
    j["label"] = doc->GetRaster() ? LabelItemsJson(*doc).value_or(Json(nullptr)) : entries;
    j["layout"] = doc->GetRaster() ? Json(nullptr) : LayoutJson(label);
    j["product_name"] = ProductName(label.GetProduct());
    j["image"] = {{"width", lpbi->biWidth},
                  {"height", lpbi->biHeight},
                  {"bit_count", lpbi->biBitCount},
                  {"stride", pixels->stride},
                  {"colors_used", lpbi->biClrUsed}};
    // Hashing every pixel costs as much as the rest of a large open: only when asked for, or in JSON.
    if (json || checksums) {
        j["image"]["pixels_sha256"] = Sha256Hex(pixels->data, pixels->Size());
        j["image"]["samples16_sha256"] =
            samples ? Json(Sha256Hex(samples->data, samples->Size())) : Json(nullptr);
    }
    // "file", "computed" (every value) or "sampled" (a sample of lines).
    const std::string histogramSource = doc->GetRaster()
                                            ? doc->GetImageInfo().m_strHistogramSource
                                            : (label.GetImageHistogramRecord() != 0 ? "file" : "computed");
    j["histogram"] = {{"source", histogramSource}, {"counts", ArrayJson(doc->GetHistogram(), 256)}};
    j["summary"] = BuildLabelSummary(&label);
    const CStretchResult stretch = RunAutoStretch(dialog, *doc);
    j["auto_stretch"] =
        stretch.ends ? Json{{"low", stretch.ends->first}, {"high", stretch.ends->second}} : Json(nullptr);
    j["transfer_table"] = ArrayJson(stretch.table.data(), stretch.table.size());
    j["data"] = DataJson(*doc, doc->GetPathName().empty() ? std::string(path) : doc->GetPathName());
    if (j["data"].is_object())
        j["data"]["histogram_source"] = histogramSource;
    // The dialog goes before the document it now holds.
    dialog.SetDocument(nullptr, false);

    if (json) {
        // Label texts are bytes from the file and need not be UTF-8.
        std::printf("%s\n", j.dump(2, ' ', false, Json::error_handler_t::replace).c_str());
    } else {
        PrintText(j);
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
