#include "formats/odl/Pds3Format.h"

#include "formats/jp2/Jp2Format.h"

#include "platform/File.h"
#include "raster/Raster.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <strings.h>

namespace {

// Labels are short; a file that holds no END within this many bytes is read up to here.
constexpr size_t kMaxLabelBytes = size_t(4) << 20;

// No file reaches this far; an offset beyond it is refused before any arithmetic on it.
constexpr uint64_t kMaxOffset = uint64_t(1) << 62;

std::string ReadHead(const std::string& path, size_t max) {
    std::string text;
    const CStdioFile fp = OpenRegularFile(path);
    if (!fp)
        return text;
    char buffer[65536];
    while (text.size() < max) {
        const size_t n = std::fread(buffer, 1, std::min(sizeof buffer, max - text.size()), fp.get());
        if (n == 0)
            break;
        text.append(buffer, n);
        // Stop at the first END line: the rest is image data.
        if (text.find("\nEND\r", text.size() > n + 8 ? text.size() - n - 8 : 0) != std::string::npos ||
            text.find("\nEND\n", text.size() > n + 8 ? text.size() - n - 8 : 0) != std::string::npos)
            break;
    }
    return text;
}

// NAME.LBL, then NAME.lbl, for a data file; empty when neither is a PDS3 label.
std::string DetachedLabelFor(const std::string& path) {
    namespace fs = std::filesystem;
    const fs::path p(path);
    const std::string ext = p.extension().string();
    if (strcasecmp(ext.c_str(), ".lbl") == 0)
        return {};
    for (const char* e : {".LBL", ".lbl"}) {
        fs::path candidate = p;
        candidate.replace_extension(e);
        std::error_code ec;
        if (fs::is_regular_file(candidate, ec) && StartsWithPds3Label(ReadProbeBytes(candidate.string())))
            return candidate.string();
    }
    return {};
}

struct SampleTypeRow {
    const char* name;
    bool real;
    bool isSigned;
    EByteOrder order;
};

// The PDS3 names with the standard's byte orders: unprefixed, MSB_, SUN_ and MAC_ most significant
// byte first; LSB_, PC_ and VAX_ least (VAX reals in VAX F/D form).
const SampleTypeRow kSampleTypes[] = {
    {"MSB_INTEGER", false, true, EByteOrder::Msb},
    {"INTEGER", false, true, EByteOrder::Msb},
    {"MAC_INTEGER", false, true, EByteOrder::Msb},
    {"SUN_INTEGER", false, true, EByteOrder::Msb},
    {"MSB_SIGNED_INTEGER", false, true, EByteOrder::Msb},
    {"MSB_UNSIGNED_INTEGER", false, false, EByteOrder::Msb},
    {"UNSIGNED_INTEGER", false, false, EByteOrder::Msb},
    {"MAC_UNSIGNED_INTEGER", false, false, EByteOrder::Msb},
    {"SUN_UNSIGNED_INTEGER", false, false, EByteOrder::Msb},
    {"LSB_INTEGER", false, true, EByteOrder::Lsb},
    {"PC_INTEGER", false, true, EByteOrder::Lsb},
    {"VAX_INTEGER", false, true, EByteOrder::Lsb},
    {"LSB_SIGNED_INTEGER", false, true, EByteOrder::Lsb},
    {"LSB_UNSIGNED_INTEGER", false, false, EByteOrder::Lsb},
    {"PC_UNSIGNED_INTEGER", false, false, EByteOrder::Lsb},
    {"VAX_UNSIGNED_INTEGER", false, false, EByteOrder::Lsb},
    {"IEEE_REAL", true, true, EByteOrder::Msb},
    {"FLOAT", true, true, EByteOrder::Msb},
    {"REAL", true, true, EByteOrder::Msb},
    {"MAC_REAL", true, true, EByteOrder::Msb},
    {"SUN_REAL", true, true, EByteOrder::Msb},
    {"PC_REAL", true, true, EByteOrder::Lsb},
    {"VAX_REAL", true, true, EByteOrder::Vax},
};

ESampleType IntegerType(int bits, bool isSigned) {
    switch (bits) {
    case 8:
        return isSigned ? ESampleType::Int8 : ESampleType::UInt8;
    case 16:
        return isSigned ? ESampleType::Int16 : ESampleType::UInt16;
    case 32:
        return isSigned ? ESampleType::Int32 : ESampleType::UInt32;
    default:
        return isSigned ? ESampleType::Int64 : ESampleType::UInt64;
    }
}

// The numbers of a sequence `(0.41, 0.52) <MICROMETER>`, one per band; a single number for one band.
// Empty when any item is not a number.
std::vector<double> Numbers(const COdlValue& v) {
    std::vector<double> out;
    if (v.m_eKind == COdlValue::Sequence || v.m_eKind == COdlValue::Set) {
        for (const COdlValue& item : v.m_vecItems) {
            const auto x = item.AsReal();
            if (!x)
                return {};
            out.push_back(*x);
        }
    } else if (const auto x = v.AsReal()) {
        out.push_back(*x);
    }
    return out;
}

// The unit of a band-bin sequence: written on its items or the sequence, else BAND_BIN_UNIT.
std::string BandBinUnit(const COdlValue& v, const COdlValue* unitKey) {
    if (!v.m_strUnit.empty())
        return v.m_strUnit;
    for (const COdlValue& item : v.m_vecItems)
        if (!item.m_strUnit.empty())
            return item.m_strUnit;
    if (unitKey) {
        std::string u = unitKey->AsText();
        if (unitKey->m_eKind == COdlValue::Sequence && !unitKey->m_vecItems.empty())
            u = unitKey->m_vecItems.front().AsText();
        return u;
    }
    return {};
}

// BAND_BIN_CENTER with BAND_BIN_WIDTH and BAND_BIN_UNIT, inside the image
// object or its BAND_BIN group, else anywhere in the label; used only when it gives one number per band.
void ReadBandBin(const COdlObject& image, const COdlObject& root, RasterLayout& l) {
    const COdlValue* centre = image.FindDeep("BAND_BIN_CENTER");
    const COdlObject* where = &image;
    if (!centre) {
        centre = root.FindDeep("BAND_BIN_CENTER");
        where = &root;
    }
    if (!centre)
        return;
    const std::vector<double> centres = Numbers(*centre);
    if (centres.empty() || int64_t(centres.size()) != l.m_nBands)
        return;
    std::vector<double> widths;
    if (const COdlValue* w = where->FindDeep("BAND_BIN_WIDTH"))
        widths = Numbers(*w);
    if (widths.size() != centres.size())
        widths.clear();
    const std::string unit = BandBinUnit(*centre, where->FindDeep("BAND_BIN_UNIT"));
    l.m_vecBandInfo.resize(centres.size());
    for (size_t b = 0; b < centres.size(); ++b) {
        l.m_vecBandInfo[b].m_fCenter = centres[b];
        if (!widths.empty())
            l.m_vecBandInfo[b].m_fWidth = widths[b];
        l.m_vecBandInfo[b].m_strUnit = unit;
    }
}

// A required whole number of the image object.
int64_t Required(const COdlObject& image, const char* key) {
    const COdlValue* v = image.Find(key);
    if (!v)
        throw CRasterError(std::string(key) + " is missing");
    const auto n = v->AsInteger();
    if (!n)
        throw CRasterError(std::string(key) + " is not a whole number (" + v->AsText() + ")");
    return *n;
}

int64_t Optional(const COdlObject& image, const char* key, int64_t fallback) {
    const COdlValue* v = image.Find(key);
    if (!v)
        return fallback;
    const auto n = v->AsInteger();
    if (!n)
        throw CRasterError(std::string(key) + " is not a whole number (" + v->AsText() + ")");
    return *n;
}

// A value that stands for a stored sample: a radix integer of a real type is its bit pattern.
std::optional<double> StoredValue(const COdlValue& v, ESampleType type) {
    if (const auto bits = v.RadixBits(); bits && !IsIntegerType(type)) {
        if (type == ESampleType::Float32) {
            if (*bits > 0xFFFFFFFFull)
                return std::nullopt;
            float f;
            const uint32_t b = uint32_t(*bits);
            std::memcpy(&f, &b, 4);
            return double(f);
        }
        double d;
        std::memcpy(&d, &*bits, 8);
        return d;
    }
    return v.AsReal();
}

std::string UpperCase(std::string s) {
    for (char& c : s)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Every statement of the label, objects and groups included, in label order.
void Flatten(const COdlObject& o, std::vector<std::pair<std::string, std::string>>& out) {
    for (const auto& s : o.m_vecStatements)
        out.emplace_back(s.m_strKey, s.m_value.AsText());
    for (const auto& c : o.m_vecChildren)
        Flatten(c, out);
}

} // namespace

bool StartsWithPds3Label(const std::string& head) {
    size_t i = 0;
    while (i < head.size() && (head[i] == ' ' || head[i] == '\t' || head[i] == '\r' || head[i] == '\n'))
        ++i;
    return head.compare(i, 14, "PDS_VERSION_ID") == 0 || head.compare(i, 14, "ODL_VERSION_ID") == 0;
}

bool CPds3Format::Accepts(const std::string& path, const std::string& head) const {
    return StartsWithPds3Label(head) || !DetachedLabelFor(path).empty();
}

RasterLayout CPds3Format::ReadLayout(const std::string& path, const std::string& head) const {
    const std::string labelPath = StartsWithPds3Label(head) ? path : DetachedLabelFor(path);
    if (labelPath.empty())
        throw CRasterError("No PDS3 label");
    const COdlObject label = ParseOdl(ReadHead(labelPath, kMaxLabelBytes));
    return Pds3LayoutFromLabel(label, labelPath, path);
}

std::shared_ptr<IRasterSource> CPds3Format::OpenSource(const RasterLayout& layout,
                                                       uint64_t wholeBelowBytes) const {
    if (layout.m_encoding)
        return OpenJp2Source(layout);
    return CRasterFormat::OpenSource(layout, wholeBelowBytes);
}

// LINE_DISPLAY_DIRECTION and SAMPLE_DISPLAY_DIRECTION: where line 0 and sample 0 are drawn. Lines
// run DOWN (default) or UP the screen, samples RIGHT (default) or LEFT; a label whose lines run
// RIGHT or LEFT and samples DOWN or UP is drawn turned. The values keep their stored order.
static void ReadDisplayDirection(const COdlObject& image, RasterLayout& l) {
    const auto word = [&](const char* key) {
        const COdlValue* v = image.Find(key);
        return v ? UpperCase(v->AsText()) : std::string();
    };
    const std::string line = word("LINE_DISPLAY_DIRECTION"), sample = word("SAMPLE_DISPLAY_DIRECTION");
    const auto vertical = [](const std::string& d) { return d == "UP" || d == "DOWN"; };
    const auto horizontal = [](const std::string& d) { return d == "LEFT" || d == "RIGHT"; };
    if ((line.empty() || vertical(line)) && (sample.empty() || horizontal(sample))) {
        l.m_bBottomToTop = line == "UP";
        l.m_bRightToLeft = sample == "LEFT";
    } else if (horizontal(line) && vertical(sample)) {
        l.m_bTransposed = true;
        l.m_bRightToLeft = line == "LEFT";
        l.m_bBottomToTop = sample == "UP";
    }
}

RasterLayout Pds3LayoutFromLabel(const COdlObject& root, const std::string& labelPath,
                                 const std::string& openedPath) {
    RasterLayout l;
    l.m_strFormat = "pds3";
    l.m_strLabelFile = AbsolutePath(labelPath);

    // A JPEG2000 product: the codestream holds the values that the IMAGE object (in UNCOMPRESSED_FILE,
    // or at the top) describes.
    //   OBJECT = COMPRESSED_FILE  FILE_NAME = "F.JP2"  ENCODING_TYPE = "JP2" ...  (HiRISE)
    //   ^COMPRESSED_FILE = "F.JP2"                                                (HRSC, MLA)
    const std::optional<std::string> codestream = FindPds3Codestream(root, labelPath, openedPath);

    // ^IMAGE at the top, or inside a FILE / UNCOMPRESSED_FILE object (the object's own keywords then
    // describe its file).
    const COdlObject* level = root.Find("^IMAGE") ? &root : nullptr;
    for (const auto& child : root.m_vecChildren)
        if (!level && !child.m_bGroup && child.Find("^IMAGE"))
            level = &child;
    if (codestream)
        level = Pds3CodestreamImageLevel(root);
    if (!level) {
        for (const auto& child : root.m_vecChildren)
            if (const COdlValue* enc = child.Find("ENCODING_TYPE"))
                throw CRasterError("The image is stored with ENCODING_TYPE = " + enc->AsText() +
                                   ", which this reader cannot decode");
        throw CRasterDeclined("The label has no ^IMAGE pointer");
    }
    const COdlObject* image = level->FindObject("IMAGE");
    if (!image)
        throw CRasterDeclined("The label has no IMAGE object");

    if (const COdlValue* enc = image->Find("ENCODING_TYPE"); enc && !codestream) {
        const std::string e = UpperCase(enc->AsText());
        if (e != "N/A" && e != "NONE" && e != "DCT_DECOMPRESSED")
            throw CRasterError("The image is stored with ENCODING_TYPE = " + enc->AsText() +
                               ", which this reader cannot decode");
    }

    // Sizes and type.
    l.m_nLines = Required(*image, "LINES");
    l.m_nSamples = Required(*image, "LINE_SAMPLES");
    const COdlValue* typeValue = image->Find("SAMPLE_TYPE");
    if (!typeValue)
        throw CRasterError("SAMPLE_TYPE is missing");
    const int64_t bits = Required(*image, "SAMPLE_BITS");
    const std::string typeName = UpperCase(typeValue->AsText());
    const SampleTypeRow* row = nullptr;
    for (const auto& r : kSampleTypes)
        if (typeName == r.name)
            row = &r;
    if (!row)
        throw CRasterError("SAMPLE_TYPE = " + typeValue->AsText() + " is not a type this reader knows");
    if (row->real ? (bits != 32 && bits != 64) : (bits != 8 && bits != 16 && bits != 32 && bits != 64))
        throw CRasterError("SAMPLE_BITS = " + std::to_string(bits) +
                           " does not fit SAMPLE_TYPE = " + typeName);
    l.m_eType = row->real ? (bits == 32 ? ESampleType::Float32 : ESampleType::Float64)
                          : IntegerType(int(bits), row->isSigned);
    l.m_eOrder = row->order == EByteOrder::Vax && !row->real ? EByteOrder::Lsb : row->order;

    l.m_nBands = Optional(*image, "BANDS", 1);
    if (const COdlValue* storage = image->Find("BAND_STORAGE_TYPE")) {
        const std::string s = UpperCase(storage->AsText());
        if (s == "BAND_SEQUENTIAL")
            l.m_eStorage = EBandStorage::Bsq;
        else if (s == "LINE_INTERLEAVED")
            l.m_eStorage = EBandStorage::Bil;
        else if (s == "SAMPLE_INTERLEAVED" || s == "PIXEL_INTERLEAVED")
            l.m_eStorage = EBandStorage::Bip;
        else if (l.m_nBands > 1)
            throw CRasterError("BAND_STORAGE_TYPE = " + storage->AsText() +
                               " is not a storage this reader knows");
    }
    l.m_nLinePrefix = Optional(*image, "LINE_PREFIX_BYTES", 0);
    l.m_nLineSuffix = Optional(*image, "LINE_SUFFIX_BYTES", 0);

    // Record bytes: the level's own, else the label's.
    int64_t recordBytes = 1; // no RECORD_BYTES: record pointers count bytes
    if (const COdlValue* rb =
            level->Find("RECORD_BYTES") ? level->Find("RECORD_BYTES") : root.Find("RECORD_BYTES"))
        if (const auto n = rb->AsInteger(); n && *n > 0)
            recordBytes = *n;
    // Line-interleaved bands each framed as their own record: prefix and suffix per band line.
    if (l.m_eStorage == EBandStorage::Bil && l.m_nBands > 1 && l.m_nLinePrefix + l.m_nLineSuffix > 0 &&
        recordBytes == l.m_nLinePrefix + l.m_nSamples * SampleBytes(l.m_eType) + l.m_nLineSuffix)
        l.m_bPrefixPerBandLine = true;

    // ^IMAGE = n | n <BYTES> | "FILE" | ("FILE", n) | ("FILE", n <BYTES>)
    static const COdlValue kNoPointer;
    const COdlValue& pointer = codestream ? kNoPointer : *level->Find("^IMAGE");
    std::string fileName;
    const COdlValue* number = nullptr;
    if (pointer.m_eKind == COdlValue::Sequence || pointer.m_eKind == COdlValue::Set) {
        if (!pointer.m_vecItems.empty())
            fileName = pointer.m_vecItems[0].m_strText;
        if (pointer.m_vecItems.size() > 1)
            number = &pointer.m_vecItems[1];
    } else if (pointer.m_eKind == COdlValue::Integer) {
        number = &pointer;
    } else {
        fileName = pointer.m_strText;
    }
    uint64_t offset = 0;
    if (number) {
        const auto n = number->AsInteger();
        if (!n || *n < 1 || *n > (int64_t(1) << 52))
            throw CRasterError("^IMAGE = " + pointer.AsText() + " is not a record or byte number");
        const bool bytes = strcasecmp(number->m_strUnit.c_str(), "BYTES") == 0;
        if (!bytes && recordBytes > (int64_t(1) << 30))
            throw CRasterError("RECORD_BYTES is too large");
        // Checked: record 2^34 + 1 of 2^30 bytes must not wrap round to byte 0 (the label's own text).
        offset = uint64_t(*n - 1);
        if (!bytes && (__builtin_mul_overflow(offset, uint64_t(recordBytes), &offset) || offset > kMaxOffset))
            throw CRasterError("^IMAGE = " + pointer.AsText() + " with RECORD_BYTES = " +
                               std::to_string(recordBytes) + " points past the end of any file");
    }
    l.m_nOffset = offset;
    if (codestream) {
        l.m_strDataFile = *codestream;
    } else if (fileName.empty()) {
        l.m_strDataFile = l.m_strLabelFile;
    } else {
        if (!NameStaysBeside(fileName))
            throw CRasterError("The data file " + fileName +
                               " named by ^IMAGE lies outside the label's folder");
        std::string outside;
        l.m_strDataFile = FindFileBeside(labelPath, fileName, &outside);
        if (!outside.empty())
            throw CRasterError(outside);
        if (l.m_strDataFile.empty()) {
            for (const auto& child : root.m_vecChildren)
                if (const COdlValue* enc = child.Find("ENCODING_TYPE"); enc && &child != level)
                    throw CRasterError("The image is stored with ENCODING_TYPE = " + enc->AsText() +
                                       " (the uncompressed data file " + fileName + " is missing)");
            throw CRasterError("The data file " + fileName + " named by ^IMAGE is missing");
        }
    }

    // Bit mask, scaling, unit.
    if (const COdlValue* mask = image->Find("SAMPLE_BIT_MASK")) {
        if (const auto b = mask->RadixBits())
            l.m_nBitMask = *b;
        else if (const auto n = mask->AsInteger(); n && *n >= 0)
            l.m_nBitMask = uint64_t(*n);
    }
    if (const COdlValue* v = image->Find("SCALING_FACTOR"))
        l.m_fScalingFactor = v->AsReal();
    if (const COdlValue* v = image->Find("OFFSET"))
        l.m_fOffsetValue = v->AsReal();
    if (const COdlValue* v = image->Find("UNIT")) {
        const std::string u = v->AsText();
        if (!u.empty() && UpperCase(u) != "N/A" && UpperCase(u) != "UNK")
            l.m_strUnit = u;
    }

    // Special values on stored values.
    for (const char* key :
         {"MISSING_CONSTANT", "MISSING", "INVALID_CONSTANT", "NULL", "CORE_NULL", "CORE_LOW_REPR_SATURATION",
          "CORE_LOW_INSTR_SATURATION", "CORE_HIGH_REPR_SATURATION", "CORE_HIGH_INSTR_SATURATION"}) {
        const COdlValue* v = image->Find(key);
        if (!v)
            continue;
        const auto value = StoredValue(*v, l.m_eType);
        if (!value || std::isnan(*value))
            continue;
        bool known = false;
        for (double s : l.m_vecSpecial)
            known = known || s == *value;
        if (!known) {
            l.m_vecSpecial.push_back(*value);
            l.m_vecSpecialNames.push_back(SpecialValueName(key));
        }
    }
    if (const COdlValue* v = image->Find("VALID_MINIMUM"))
        l.m_fValidMin = StoredValue(*v, l.m_eType);
    if (const COdlValue* v = image->Find("VALID_MAXIMUM"))
        l.m_fValidMax = StoredValue(*v, l.m_eType);

    ReadBandBin(*image, root, l);
    ReadDisplayDirection(*image, l);

    // What the Image Info window and the product code use.
    auto deep = [&](std::initializer_list<const char*> keys) {
        for (const char* k : keys)
            if (const COdlValue* v = root.FindDeep(k)) {
                const std::string t = v->AsText();
                if (!t.empty())
                    return t;
            }
        return std::string();
    };
    l.m_info.m_strDataSetId = deep({"DATA_SET_ID"});
    l.m_info.m_strSpacecraft =
        deep({"SPACECRAFT_NAME", "INSTRUMENT_HOST_NAME", "INSTRUMENT_HOST_ID", "MISSION_NAME"});
    l.m_info.m_strInstrument = deep({"INSTRUMENT_NAME", "INSTRUMENT_ID"});
    l.m_info.m_strTarget = deep({"TARGET_NAME"});
    l.m_info.m_strStartTime = deep({"START_TIME", "IMAGE_TIME", "SPACECRAFT_CLOCK_START_COUNT"});
    l.m_info.m_strProductId = deep({"PRODUCT_ID", "IMAGE_ID"});

    Flatten(root, l.m_vecLabelItems);

    if (const std::string problem = CheckRasterLayout(l); !problem.empty())
        throw CRasterError(problem);
    if (codestream)
        ApplyCodestream(l, *codestream);
    return l;
}
