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
    // A label file is not paired with another label, which would otherwise be itself.
    if (strcasecmp(ext.c_str(), ".lbl") == 0)
        return {};
    for (const char* e : {".LBL", ".lbl"}) {
        fs::path candidate = p;
        candidate.replace_extension(e);
        std::error_code ec;
        // The content decides, not the name: a .LBL file that does not begin like a PDS3 label is
        // passed over.
        if (fs::is_regular_file(candidate, ec) && StartsWithPds3Label(ReadProbeBytes(candidate.string())))
            return candidate.string();
    }
    return {};
}

// What a SAMPLE_TYPE name says about the samples. The width is not part of it and comes from
// SAMPLE_BITS; isSigned matters for whole numbers only.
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

// The default stands for 64 bits; the caller has by then refused widths other than 8, 16, 32 and
// 64.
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

// The fallback stands for a missing key only. A key that is there but holds no whole number
// throws, so a damaged label is not read with a guessed value.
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
    // For a Float32 image, 16#FF7FFFFB# is the pattern of about -3.4028E38; for an integer type
    // the same text falls through to AsReal and is 4286578683.
    if (const auto bits = v.RadixBits(); bits && !IsIntegerType(type)) {
        if (type == ESampleType::Float32) {
            // A pattern wider than the sample cannot be a stored value, so it gives none.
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
    // A level's own statements come first, then those of its children in turn. The class names of
    // objects and groups are not put in the list.
    for (const auto& s : o.m_vecStatements)
        out.emplace_back(s.m_strKey, s.m_value.AsText());
    for (const auto& c : o.m_vecChildren)
        Flatten(c, out);
}

// The type of a sample from its PDS3 name and bits; throws with the user's message.
void SetSampleType(RasterLayout& l, const COdlValue& typeValue, int64_t bits, const char* typeKey,
                   const char* bitsKey) {
    const std::string typeName = UpperCase(typeValue.AsText());
    const SampleTypeRow* row = nullptr;
    for (const auto& r : kSampleTypes)
        if (typeName == r.name)
            row = &r;
    if (!row)
        throw CRasterError(std::string(typeKey) + " = " + typeValue.AsText() +
                           " is not a type this reader knows");
    if (row->real ? (bits != 32 && bits != 64) : (bits != 8 && bits != 16 && bits != 32 && bits != 64))
        throw CRasterError(std::string(bitsKey) + " = " + std::to_string(bits) + " does not fit " + typeKey +
                           " = " + typeName);
    l.m_eType = row->real ? (bits == 32 ? ESampleType::Float32 : ESampleType::Float64)
                          : IntegerType(int(bits), row->isSigned);
    l.m_eOrder = row->order == EByteOrder::Vax && !row->real ? EByteOrder::Lsb : row->order;
}

// The byte offset and data file of a pointer: n | n <BYTES> | "FILE" | ("FILE", n) | ("FILE", n <BYTES>).
void ResolvePointer(const COdlObject& root, const COdlObject& level, const char* key,
                    const std::string& labelPath, RasterLayout& l) {
    const COdlValue& pointer = *level.Find(key);
    int64_t recordBytes = 1; // no RECORD_BYTES: record pointers count bytes
    if (const COdlValue* rb =
            level.Find("RECORD_BYTES") ? level.Find("RECORD_BYTES") : root.Find("RECORD_BYTES"))
        if (const auto n = rb->AsInteger(); n && *n > 0)
            recordBytes = *n;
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
            throw CRasterError(std::string(key) + " = " + pointer.AsText() +
                               " is not a record or byte number");
        const bool bytes = strcasecmp(number->m_strUnit.c_str(), "BYTES") == 0;
        if (!bytes && recordBytes > (int64_t(1) << 30))
            throw CRasterError("RECORD_BYTES is too large");
        offset = uint64_t(*n - 1);
        if (!bytes && (__builtin_mul_overflow(offset, uint64_t(recordBytes), &offset) || offset > kMaxOffset))
            throw CRasterError(std::string(key) + " = " + pointer.AsText() + " with RECORD_BYTES = " +
                               std::to_string(recordBytes) + " points past the end of any file");
    }
    l.m_nOffset = offset;
    if (fileName.empty()) {
        l.m_strDataFile = l.m_strLabelFile;
        return;
    }
    if (!NameStaysBeside(fileName))
        throw CRasterError("The data file " + fileName + " named by " + key +
                           " lies outside the label's folder");
    std::string outside;
    l.m_strDataFile = FindFileBeside(labelPath, fileName, &outside);
    if (!outside.empty())
        throw CRasterError(outside);
    if (l.m_strDataFile.empty())
        throw CRasterError("The data file " + fileName + " named by " + key + " is missing");
}

// An ISIS2 cube's map: the IMAGE_MAP_PROJECTION group inside its QUBE object, whose offsets place the
// image's first pixel (1-based) relative to the projection origin, x east and y north:
//   x of the outer corner = (SAMPLE_PROJECTION_OFFSET - 0.5) * MAP_SCALE,
//   y = -(LINE_PROJECTION_OFFSET - 0.5) * MAP_SCALE.
std::optional<RasterMap> Isis2Map(const COdlObject& qube) {
    const COdlObject* group = nullptr;
    for (const auto& c : qube.m_vecChildren)
        if (c.m_bGroup && strcasecmp(c.m_strClass.c_str(), "IMAGE_MAP_PROJECTION") == 0)
            group = &c;
    if (!group)
        return std::nullopt;
    auto number = [&](const char* key) -> std::optional<double> {
        const COdlValue* v = group->Find(key);
        if (!v)
            return std::nullopt;
        const auto d = v->AsReal();
        return d && std::isfinite(*d) ? d : std::nullopt;
    };
    const COdlValue* type = group->Find("MAP_PROJECTION_TYPE");
    const auto radius = number("A_AXIS_RADIUS");
    const auto scale = number("MAP_SCALE");
    const auto lpo = number("LINE_PROJECTION_OFFSET"), spo = number("SAMPLE_PROJECTION_OFFSET");
    if (!type || !radius || *radius <= 0 || !scale || *scale <= 0 || !lpo || !spo)
        return std::nullopt;
    std::string kind = UpperCase(type->AsText());
    for (char& c : kind)
        if (c == ' ')
            c = '_';
    RasterMap m;
    if (kind == "SIMPLE_CYLINDRICAL" || kind == "EQUIRECTANGULAR" || kind == "EQUIDISTANT")
        m.m_strProjection = "Equirectangular";
    else if (kind == "SINUSOIDAL")
        m.m_strProjection = "Sinusoidal";
    else if (kind == "POLAR_STEREOGRAPHIC")
        m.m_strProjection = "PolarStereographic";
    else
        return std::nullopt;
    m.m_fRadius = *radius * 1000.0;    // kilometres
    m.m_fResolution = *scale * 1000.0; // kilometres per pixel
    m.m_fCenterLatitude = number("CENTER_LATITUDE").value_or(0.0);
    m.m_fCenterLongitude = number("CENTER_LONGITUDE").value_or(0.0);
    m.m_fUpperLeftX = (*spo - 0.5) * m.m_fResolution;
    m.m_fUpperLeftY = -(*lpo - 0.5) * m.m_fResolution;
    if (const COdlValue* d = group->Find("POSITIVE_LONGITUDE_DIRECTION"))
        m.m_bPositiveWest = UpperCase(d->AsText()) == "WEST";
    return m;
}

// What the Image Info window and the product code use, the label's statements, and the final check.
void FinishLayout(const COdlObject& root, RasterLayout& l) {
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
}

// A spectral cube: ^QUBE (or ^SPECTRAL_QUBE) and its QUBE object, as ISIS2 writes it and as the PDS3
// archives of VIMS, NIMS, OMEGA, VIRTIS and VIR keep it:
//   AXES = 3   AXIS_NAME = (SAMPLE, BAND, LINE)      storage order, the first axis fastest
//   CORE_ITEMS = (64, 352, 64)   CORE_ITEM_BYTES = 2   CORE_ITEM_TYPE = SUN_INTEGER
//   CORE_BASE = 0.0   CORE_MULTIPLIER = 1.0          value = base + multiplier * stored
//   CORE_NULL = -8192   CORE_LOW_REPR_SATURATION ... CORE_VALID_MINIMUM
//   SUFFIX_ITEMS = (1, 4, 0)   SUFFIX_BYTES = 4      (or SAMPLE_ / LINE_ / BAND_SUFFIX_ITEM_BYTES)
// A suffix follows the core items along its axis: each row of the first axis ends in its suffix
// items, the rows of the second axis in suffix rows (of every item of the first axis and its suffix),
// the last axis in suffix planes. The suffixes are stepped over, never read.
RasterLayout QubeLayout(const COdlObject& root, const COdlObject& level, const char* key,
                        const std::string& labelPath) {
    RasterLayout l;
    l.m_strFormat = "qube";
    l.m_strLabelFile = AbsolutePath(labelPath);
    const COdlObject* qube = level.FindObject("QUBE");
    if (!qube)
        qube = level.FindObject("SPECTRAL_QUBE");
    if (!qube)
        throw CRasterError(std::string("The label has ") + key + " but no QUBE object");

    // Axes in storage order.
    const COdlValue* names = qube->Find("AXIS_NAME");
    const COdlValue* items = qube->Find("CORE_ITEMS");
    if (!names || names->m_eKind != COdlValue::Sequence)
        throw CRasterError("AXIS_NAME is missing or not a list of axes");
    if (!items || items->m_eKind != COdlValue::Sequence)
        throw CRasterError("CORE_ITEMS is missing or not a list of sizes");
    const size_t axes = names->m_vecItems.size();
    if (const COdlValue* a = qube->Find("AXES"); a && a->AsInteger() != int64_t(axes))
        throw CRasterError("AXES = " + a->AsText() + " does not match AXIS_NAME = " + names->AsText());
    if (axes < 2 || axes > 3 || items->m_vecItems.size() != axes)
        throw CRasterError("AXIS_NAME = " + names->AsText() + " and CORE_ITEMS = " + items->AsText() +
                           " do not describe two or three axes");
    int axisOf[3] = {-1, -1, -1}; // SAMPLE, LINE, BAND -> position in storage order
    int64_t core[3] = {1, 1, 1};
    for (size_t k = 0; k < axes; ++k) {
        const std::string n = UpperCase(names->m_vecItems[k].AsText());
        const int which = n == "SAMPLE" ? 0 : n == "LINE" ? 1 : n == "BAND" ? 2 : -1;
        if (which < 0 || axisOf[which] >= 0)
            throw CRasterError("AXIS_NAME = " + names->AsText() +
                               " is not an order of SAMPLE, LINE and BAND");
        axisOf[which] = int(k);
        const auto size = items->m_vecItems[k].AsInteger();
        if (!size || *size <= 0 || *size > std::numeric_limits<int32_t>::max())
            throw CRasterError("CORE_ITEMS = " + items->AsText() +
                               " holds a size that is not a positive number");
        core[k] = *size;
    }
    if (axisOf[0] < 0 || axisOf[1] < 0)
        throw CRasterError("AXIS_NAME = " + names->AsText() + " has no SAMPLE or no LINE axis");

    const COdlValue* typeValue = qube->Find("CORE_ITEM_TYPE");
    if (!typeValue)
        throw CRasterError("CORE_ITEM_TYPE is missing");
    SetSampleType(l, *typeValue, Required(*qube, "CORE_ITEM_BYTES") * 8, "CORE_ITEM_TYPE",
                  "CORE_ITEM_BYTES * 8");
    const uint64_t width = uint64_t(SampleBytes(l.m_eType));

    // Suffix items along each axis, and their bytes.
    int64_t suffix[3] = {0, 0, 0};
    uint64_t suffixBytes[3] = {4, 4, 4};
    if (const COdlValue* s = qube->Find("SUFFIX_ITEMS")) {
        const auto list = s->m_eKind == COdlValue::Sequence ? s->m_vecItems : std::vector<COdlValue>{*s};
        if (list.size() != axes)
            throw CRasterError("SUFFIX_ITEMS = " + s->AsText() + " does not have one count per axis");
        for (size_t k = 0; k < axes; ++k) {
            const auto n = list[k].AsInteger();
            if (!n || *n < 0 || *n > (int64_t(1) << 20))
                throw CRasterError("SUFFIX_ITEMS = " + s->AsText() +
                                   " holds a count that is not a whole number");
            suffix[k] = *n;
        }
    }
    const int64_t common = Optional(*qube, "SUFFIX_BYTES", 4);
    for (size_t k = 0; k < axes; ++k) {
        const std::string n = UpperCase(names->m_vecItems[k].AsText()) + "_SUFFIX_ITEM_BYTES";
        const int64_t b = Optional(*qube, n.c_str(), common);
        if (b < 0 || b > 65536)
            throw CRasterError(n + " = " + std::to_string(b) + " is not a size of suffix items");
        suffixBytes[k] = uint64_t(b);
    }

    // Steps of the three storage axes, every product checked: sizes below 2^31, suffixes below 2^20 of
    // 2^16 bytes.
    uint64_t step[3];
    step[0] = width;
    step[1] = uint64_t(core[0]) * width + uint64_t(suffix[0]) * suffixBytes[0];
    uint64_t rows = 0, suffixRows = 0;
    if (__builtin_mul_overflow(uint64_t(core[1]), step[1], &rows) ||
        __builtin_mul_overflow(uint64_t(suffix[1]),
                               (uint64_t(core[0]) + uint64_t(suffix[0])) * suffixBytes[1], &suffixRows) ||
        __builtin_add_overflow(rows, suffixRows, &step[2]))
        throw CRasterError("the cube's sizes are too large");
    l.m_nSamples = core[axisOf[0]];
    l.m_nLines = core[axisOf[1]];
    l.m_nBands = axisOf[2] >= 0 ? core[axisOf[2]] : 1;
    l.m_steps = RasterSteps{step[axisOf[0]], step[axisOf[1]], axisOf[2] >= 0 ? step[axisOf[2]] : width};
    // The nearest of the three storages, for what info tells.
    l.m_eStorage = axisOf[2] < 0 || axisOf[2] == 2 ? EBandStorage::Bsq
                   : axisOf[2] == 0                ? EBandStorage::Bip
                                                   : EBandStorage::Bil;
    if (axisOf[1] < axisOf[0])
        l.m_eStorage = EBandStorage::Bsq; // lines before samples: no named storage fits

    ResolvePointer(root, level, key, labelPath, l);

    // Scaling and specials.
    double base = 0.0, multiplier = 1.0;
    if (const COdlValue* v = qube->Find("CORE_BASE"))
        base = v->AsReal().value_or(0.0);
    if (const COdlValue* v = qube->Find("CORE_MULTIPLIER"))
        multiplier = v->AsReal().value_or(1.0);
    if (base != 0.0 || multiplier != 1.0) {
        l.m_fScalingFactor = multiplier;
        l.m_fOffsetValue = base;
    }
    if (const COdlValue* v = qube->Find("CORE_UNIT")) {
        const std::string u = v->AsText();
        if (!u.empty() && UpperCase(u) != "N/A" && UpperCase(u) != "NONE" && UpperCase(u) != "UNK")
            l.m_strUnit = u;
    }
    static const struct {
        const char* key;
        const char* name;
    } kSpecials[] = {{"CORE_NULL", "NULL"},
                     {"CORE_LOW_REPR_SATURATION", "LRS"},
                     {"CORE_LOW_INSTR_SATURATION", "LIS"},
                     {"CORE_HIGH_INSTR_SATURATION", "HIS"},
                     {"CORE_HIGH_REPR_SATURATION", "HRS"}};
    for (const auto& s : kSpecials) {
        const COdlValue* v = qube->Find(s.key);
        if (!v)
            continue;
        const auto value = StoredValue(*v, l.m_eType);
        if (!value || std::isnan(*value))
            continue;
        bool known = false;
        for (double x : l.m_vecSpecial)
            known = known || x == *value;
        if (!known) {
            l.m_vecSpecial.push_back(*value);
            l.m_vecSpecialNames.push_back(s.name);
        }
    }
    if (const COdlValue* v = qube->Find("CORE_VALID_MINIMUM"))
        l.m_fValidMin = StoredValue(*v, l.m_eType);
    if (const COdlValue* v = qube->Find("CORE_VALID_MAXIMUM"))
        l.m_fValidMax = StoredValue(*v, l.m_eType);
    // Special values are drawn black for 8-bit cores too.
    l.m_bNormalize8 = !l.m_vecSpecial.empty();

    ReadBandBin(*qube, root, l);
    l.m_map = Isis2Map(*qube);
    FinishLayout(root, l);
    return l;
}

} // namespace

// Blanks and line ends before the keyword are allowed, and the keyword must be in capitals. A head
// shorter than the 14 characters simply does not match.
bool StartsWithPds3Label(const std::string& head) {
    size_t i = 0;
    while (i < head.size() && (head[i] == ' ' || head[i] == '\t' || head[i] == '\r' || head[i] == '\n'))
        ++i;
    return head.compare(i, 14, "PDS_VERSION_ID") == 0 || head.compare(i, 14, "ODL_VERSION_ID") == 0;
}

bool IsSfduQube(const std::string& head) {
    const bool marked = head.compare(0, 4, "CCSD") == 0 || head.compare(0, 4, "NJPL") == 0;
    return marked && head.find("^QUBE") != std::string::npos && head.find("^IMAGE") == std::string::npos;
}

bool CPds3Format::Accepts(const std::string& path, const std::string& head) const {
    return StartsWithPds3Label(head) || IsSfduQube(head) || !DetachedLabelFor(path).empty();
}

RasterLayout CPds3Format::ReadLayout(const std::string& path, const std::string& head) const {
    const std::string labelPath =
        StartsWithPds3Label(head) || IsSfduQube(head) ? path : DetachedLabelFor(path);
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
    if (!level && !codestream)
        for (const char* key : {"^QUBE", "^SPECTRAL_QUBE"}) {
            if (root.Find(key))
                return QubeLayout(root, root, key, labelPath);
            for (const auto& child : root.m_vecChildren)
                if (!child.m_bGroup && child.Find(key))
                    return QubeLayout(root, child, key, labelPath);
        }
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

    FinishLayout(root, l);
    if (codestream)
        ApplyCodestream(l, *codestream);
    return l;
}
