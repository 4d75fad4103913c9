/*
 * Turns the label of an ISIS cube, attached to the cube or kept beside it as a .lbl file, into a
 * RasterLayout that tells a reader where the samples lie and what they mean. A file is recognised
 * by its first bytes or by such a neighbour. The label text is then read, parsed as ODL, and
 * translated group by group: dimensions, sample type, data position and tiling, special pixels,
 * then bands, map and provenance. Missing or contradictory storage facts raise CRasterError, while
 * unusable band or map facts just leave that part of the layout empty.
 */
#include "formats/isis/IsisFormat.h"

#include "platform/File.h"
#include "raster/Raster.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <strings.h>

namespace {

// An attached label is followed by the cube: at most this much is read looking for its End.
constexpr size_t kMaxLabelBytes = size_t(4) << 20;

// Reads in 64 KiB pieces until an End line shows up, the file ends or the cap is reached. The text
// may therefore run on into cube bytes after End, and the label's true length comes from the
// parser. A file that cannot be opened gives an empty text.
std::string ReadLabelText(const std::string& path) {
    std::string text;
    const CStdioFile fp = OpenRegularFile(path);
    if (!fp)
        return text;
    char buffer[65536];
    while (text.size() < kMaxLabelBytes) {
        const size_t n =
            std::fread(buffer, 1, std::min(sizeof buffer, kMaxLabelBytes - text.size()), fp.get());
        if (n == 0)
            break;
        // The last 8 bytes already held are searched again with the new piece, so a line break and
        // End that fall on either side of two reads are still found together.
        const size_t from = text.size() > 8 ? text.size() - 8 : 0;
        text.append(buffer, n);
        // The label ends at its End line; the cube's bytes follow.
        bool end = false;
        // Every line break from there on is tried. End counts in any letter case and must be
        // followed by a line break, a space or the end of what has been read; the length test
        // comes first so that the three letters exist before they are compared.
        for (size_t at = text.find('\n', from); at != std::string::npos && !end; at = text.find('\n', at + 1))
            end = at + 4 <= text.size() && strncasecmp(text.c_str() + at + 1, "End", 3) == 0 &&
                  (at + 4 == text.size() || text[at + 4] == '\n' || text[at + 4] == '\r' ||
                   text[at + 4] == ' ');
        if (end)
            break;
    }
    return text;
}

// The cast matters: toupper on a negative char, which bytes above 127 can be, is undefined.
std::string Upper(std::string s) {
    for (char& c : s)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// NAME.lbl or NAME.LBL beside a data file, when it is an ISIS label.
std::string DetachedLabelFor(const std::string& path) {
    namespace fs = std::filesystem;
    const fs::path p(path);
    // A .lbl file would find itself here. Its own first bytes have already been tested by the
    // callers, so it gets no second chance.
    if (strcasecmp(p.extension().string().c_str(), ".lbl") == 0)
        return {};
    // Both spellings are tried because file names may be case-sensitive: for scene.cub, scene.lbl
    // and then scene.LBL.
    for (const char* e : {".lbl", ".LBL"}) {
        fs::path candidate = p;
        candidate.replace_extension(e);
        std::error_code ec;
        // The error_code overload makes an unreadable or absent candidate count as no file instead
        // of throwing. The neighbour must also start like an ISIS label, since other formats use
        // .lbl too.
        if (fs::is_regular_file(candidate, ec) && StartsWithIsisLabel(ReadProbeBytes(candidate.string())))
            return candidate.string();
    }
    return {};
}

// Looks at direct children only and returns the first match, so a group of the same name deeper
// down is not picked up. The kind must match as well: an Object named Pixels is not the Pixels
// group. The pointer is into o and lives no longer than it does. The class name is copied to a
// string because strcasecmp needs a terminating zero, which a string_view does not promise.
const COdlObject* Child(const COdlObject& o, std::string_view cls, bool group) {
    for (const auto& c : o.m_vecChildren)
        if (c.m_bGroup == group && strcasecmp(c.m_strClass.c_str(), std::string(cls).c_str()) == 0)
            return &c;
    return nullptr;
}

// For keywords the layout cannot do without: absence and a non-integer value both throw, with the
// group named in the message. Sign and size are not looked at here.
int64_t Count(const COdlObject& o, const char* key, const char* where) {
    const COdlValue* v = o.Find(key);
    if (!v)
        throw CRasterError(std::string(where) + " " + key + " is missing");
    const auto n = v->AsInteger();
    if (!n)
        throw CRasterError(std::string(where) + " " + key + " is not a whole number (" + v->AsText() + ")");
    return *n;
}

// The lenient counterpart of Count: a null object, a missing key, text that is not a number, and
// NaN or infinity all come back as no value, so callers need a single test before using a default.
std::optional<double> Number(const COdlObject* o, const char* key) {
    if (!o)
        return std::nullopt;
    const COdlValue* v = o->Find(key);
    if (!v)
        return std::nullopt;
    const auto d = v->AsReal();
    if (!d || !std::isfinite(*d))
        return std::nullopt;
    return d;
}

// A length in metres: metres unless the unit says kilometres.
std::optional<double> Metres(const COdlObject* o, const char* key) {
    const auto d = Number(o, key);
    if (!d || !o)
        return d;
    // A value in d means the key was found, so Find cannot return null here. As an example,
    // 3396.19 with the unit KILOMETERS becomes 3396190.
    const std::string unit = Upper(o->Find(key)->m_strUnit);
    if (unit == "KM" || unit == "KILOMETERS" || unit == "KILOMETRES")
        return *d * 1000.0;
    return d;
}

// The items of a value: a sequence's, or the scalar itself.
std::vector<const COdlValue*> Items(const COdlValue* v) {
    // The result points into the label tree, so it must not outlive the parsed label. A null value
    // gives an empty list.
    std::vector<const COdlValue*> out;
    if (!v)
        return out;
    if (v->m_eKind == COdlValue::Sequence || v->m_eKind == COdlValue::Set)
        for (const auto& item : v->m_vecItems)
            out.push_back(&item);
    else
        out.push_back(v);
    return out;
}

// BandBin: Center, Width (numbers, each band one), Unit (or the values' own unit), FilterName or Name.
std::vector<RasterBandInfo> BandInfo(const COdlObject* bin, int64_t bands) {
    std::vector<RasterBandInfo> out;
    // The band count comes straight from the label and the layout has not been checked yet, so the
    // limit of 2^20 keeps a huge count from driving the resize below.
    if (!bin || bands <= 0 || bands > (int64_t(1) << 20))
        return out;
    const auto centres = Items(bin->Find("Center"));
    const auto widths = Items(bin->Find("Width"));
    auto names = Items(bin->Find("FilterName"));
    if (names.empty())
        names = Items(bin->Find("Name"));
    // The unit: the Unit keyword, else the one written after the list or after its first value.
    std::string unit;
    if (const COdlValue* u = bin->Find("Unit"))
        unit = u->AsText();
    if (unit.empty() && bin->Find("Center"))
        unit = bin->Find("Center")->m_strUnit;
    if (unit.empty() && !centres.empty())
        unit = centres.front()->m_strUnit;
    // With nothing to say about any band the list stays empty; otherwise it has exactly one entry
    // per band.
    if (centres.empty() && widths.empty() && names.empty())
        return out;
    out.resize(size_t(bands));
    // The lists may be shorter or longer than the band count. With 3 bands and Center = (0.4,
    // 0.5), the third band keeps no centre; surplus items are ignored.
    for (size_t b = 0; b < out.size(); ++b) {
        RasterBandInfo& info = out[b];
        if (b < centres.size())
            info.m_fCenter = centres[b]->AsReal();
        if (b < widths.size())
            info.m_fWidth = widths[b]->AsReal();
        if (b < names.size())
            info.m_strName = names[b]->m_strText;
    }
    for (auto& info : out)
        info.m_strUnit = unit;
    return out;
}

// The Mapping group as a map: the four projections whose equations the probe has.
std::optional<RasterMap> MapOf(const COdlObject* mapping) {
    // Any return of no value means the cube simply has no usable map; it does not stop the file
    // from being read.
    if (!mapping)
        return std::nullopt;
    const COdlValue* name = mapping->Find("ProjectionName");
    if (!name)
        return std::nullopt;
    RasterMap m;
    const std::string kind = Upper(name->AsText());
    if (kind == "EQUIRECTANGULAR")
        m.m_strProjection = "Equirectangular";
    else if (kind == "SIMPLECYLINDRICAL")
        m.m_strProjection = "SimpleCylindrical";
    else if (kind == "SINUSOIDAL")
        m.m_strProjection = "Sinusoidal";
    else if (kind == "POLARSTEREOGRAPHIC")
        m.m_strProjection = "PolarStereographic";
    else
        return std::nullopt;
    const auto equatorial = Metres(mapping, "EquatorialRadius");
    const auto polar = Metres(mapping, "PolarRadius");
    const auto ulx = Number(mapping, "UpperLeftCornerX");
    const auto uly = Number(mapping, "UpperLeftCornerY");
    // Without a positive equatorial radius and both corner coordinates the map cannot be placed,
    // so it is dropped. The centre longitude and latitude may be missing and then count as 0.
    if (!equatorial || *equatorial <= 0 || !ulx || !uly)
        return std::nullopt;
    m.m_fCenterLongitude = Number(mapping, "CenterLongitude").value_or(0.0);
    m.m_fCenterLatitude = Number(mapping, "CenterLatitude").value_or(0.0);
    // The sphere of the map's equations: an equirectangular map lies on the sphere of the local
    // radius at its centre latitude, the others on the equatorial one; a polar stereographic map of
    // planetocentric latitudes on the polar one.
    m.m_fRadius = *equatorial;
    const std::string latitudeType =
        Upper(mapping->Find("LatitudeType") ? mapping->Find("LatitudeType")->AsText() : "");
    if (m.m_strProjection == "Equirectangular") {
        if (const auto local = Metres(mapping, "CenterLatitudeRadius"); local && *local > 0)
            m.m_fRadius = *local;
    } else if (m.m_strProjection == "PolarStereographic" && polar && *polar > 0 &&
               latitudeType == "PLANETOCENTRIC") {
        m.m_fRadius = *polar;
    }
    // A centre latitude in the label is overridden for this projection, whose equations have none.
    if (m.m_strProjection == "SimpleCylindrical")
        m.m_fCenterLatitude = 0.0;
    m.m_fUpperLeftX = *ulx;
    m.m_fUpperLeftY = *uly;
    // PixelResolution wins over Scale. Scale is turned into metres with the radius chosen above,
    // so that choice has to come first: at 64 pixels per degree and a radius of 3396190 m, 2 pi x
    // 3396190 / (360 x 64) is about 926.17 m per pixel. With neither positive, there is no map.
    if (const auto res = Metres(mapping, "PixelResolution"); res && *res > 0) {
        m.m_fResolution = *res;
    } else if (const auto scale = Number(mapping, "Scale"); scale && *scale > 0) {
        // Pixels per degree at the equator.
        m.m_fResolution = 2.0 * 3.14159265358979323846 * m.m_fRadius / (360.0 * *scale);
    } else {
        return std::nullopt;
    }
    // An absent keyword leaves the member's default; a direction that is present but not
    // PositiveWest sets it to false.
    if (const COdlValue* d = mapping->Find("LongitudeDirection"))
        m.m_bPositiveWest = Upper(d->AsText()) == "POSITIVEWEST";
    if (const COdlValue* d = mapping->Find("LongitudeDomain"))
        m.m_bDomain180 = d->AsText() == "180";
    return m;
}

// Walks depth first and appends key and value pairs. An object's own statements come before its
// children, whatever their order in the label, and each child is bracketed, as in Object =
// IsisCube ... End_Object = IsisCube. The object passed in at the top gets no bracket.
void Flatten(const COdlObject& o, std::vector<std::pair<std::string, std::string>>& out) {
    for (const auto& s : o.m_vecStatements)
        out.emplace_back(s.m_strKey, s.m_value.AsText());
    for (const auto& c : o.m_vecChildren) {
        out.emplace_back(c.m_bGroup ? "Group" : "Object", c.m_strClass);
        Flatten(c, out);
        out.emplace_back(c.m_bGroup ? "End_Group" : "End_Object", c.m_strClass);
    }
}

} // namespace

// Tests for Object = IsisCube as the first statement, ignoring letter case, after any blanks and #
// comment lines. Every step checks the length first, so a short or empty head is just a no.
bool StartsWithIsisLabel(const std::string& head) {
    size_t i = 0;
    while (i < head.size()) {
        while (i < head.size() && std::isspace(static_cast<unsigned char>(head[i])))
            ++i;
        if (i < head.size() && head[i] == '#') {
            // A comment line before the first statement.
            while (i < head.size() && head[i] != '\n')
                ++i;
            continue;
        }
        break;
    }
    if (head.size() < i + 6 || strncasecmp(head.c_str() + i, "Object", 6) != 0)
        return false;
    i += 6;
    while (i < head.size() && (head[i] == ' ' || head[i] == '\t'))
        ++i;
    if (i >= head.size() || head[i] != '=')
        return false;
    ++i;
    while (i < head.size() && (head[i] == ' ' || head[i] == '\t'))
        ++i;
    // The name must end there, by white space or the end of head, so that Object = IsisCubeX is
    // not taken for a cube.
    return head.size() >= i + 8 && strncasecmp(head.c_str() + i, "IsisCube", 8) == 0 &&
           (head.size() == i + 8 || std::isspace(static_cast<unsigned char>(head[i + 8])));
}

bool CIsisFormat::Accepts(const std::string& path, const std::string& head) const {
    // The folder is searched only when the file's own bytes are not a label, which spares the
    // extra file accesses for attached cubes.
    return StartsWithIsisLabel(head) || !DetachedLabelFor(path).empty();
}

RasterLayout CIsisFormat::ReadLayout(const std::string& path, const std::string& head) const {
    const std::string labelPath = StartsWithIsisLabel(head) ? path : DetachedLabelFor(path);
    if (labelPath.empty())
        throw CRasterError("No ISIS label");
    size_t end = 0;
    // The parser reports through end how many bytes the label takes; the layout needs that to tell
    // whether the cube's data would overlap it.
    const COdlObject label = ParseOdl(ReadLabelText(labelPath), &end);
    return IsisLayoutFromLabel(label, labelPath, end);
}

// Needs m_eType to be set already. Values are appended, so calling it twice on one layout would
// list them twice. A type without a case, such as Int8, gets no special values and keeps its valid
// range.
void SetIsisSpecialPixels(RasterLayout& l) {
    struct Special {
        double value;
        const char* name;
    };
    std::vector<Special> specials;
    // The floating-point specials are neighbouring bit patterns, so they are built from their bits
    // rather than from decimals that might round to the wrong one. Widening a float to double is
    // exact, so each stays distinct.
    auto bits32 = [](uint32_t b) {
        float f;
        std::memcpy(&f, &b, 4);
        return double(f);
    };
    auto bits64 = [](uint64_t b) {
        double d;
        std::memcpy(&d, &b, 8);
        return d;
    };
    switch (l.m_eType) {
    case ESampleType::UInt8:
        // Null and the low saturations share 0, the high ones 255.
        specials = {{0, "NULL"}, {255, "HRS"}};
        l.m_fValidMin = 1;
        l.m_fValidMax = 254;
        break;
    case ESampleType::Int16:
        specials = {{-32768, "NULL"}, {-32767, "LRS"}, {-32766, "LIS"}, {-32765, "HIS"}, {-32764, "HRS"}};
        // Stored values from -32763 to -32753 have no name but still fall below the valid range.
        l.m_fValidMin = -32752;
        break;
    case ESampleType::UInt16:
        specials = {{0, "NULL"}, {1, "LRS"}, {2, "LIS"}, {65534, "HIS"}, {65535, "HRS"}};
        l.m_fValidMin = 3;
        l.m_fValidMax = 65522;
        break;
    case ESampleType::Int32:
        specials = {{-2147483648.0, "NULL"},
                    {-2147483647.0, "LRS"},
                    {-2147483646.0, "LIS"},
                    {-2147483645.0, "HIS"},
                    {-2147483644.0, "HRS"}};
        l.m_fValidMin = -2147483643.0;
        break;
    case ESampleType::UInt32:
        specials = {{0, "NULL"}, {1, "LRS"}, {2, "LIS"}, {4294967294.0, "HIS"}, {4294967295.0, "HRS"}};
        l.m_fValidMin = 3;
        l.m_fValidMax = 4294967293.0;
        break;
    case ESampleType::Float32:
        specials = {{bits32(0xFF7FFFFB), "NULL"},
                    {bits32(0xFF7FFFFC), "LRS"},
                    {bits32(0xFF7FFFFD), "LIS"},
                    {bits32(0xFF7FFFFE), "HIS"},
                    {bits32(0xFF7FFFFF), "HRS"}};
        // One step nearer zero than the NULL pattern. For negative floats a larger bit pattern is
        // a lower number, so all five specials lie below this minimum.
        l.m_fValidMin = bits32(0xFF7FFFFA);
        break;
    case ESampleType::Float64:
        specials = {{bits64(0xFFEFFFFFFFFFFFFBull), "NULL"},
                    {bits64(0xFFEFFFFFFFFFFFFCull), "LRS"},
                    {bits64(0xFFEFFFFFFFFFFFFDull), "LIS"},
                    {bits64(0xFFEFFFFFFFFFFFFEull), "HIS"},
                    {bits64(0xFFEFFFFFFFFFFFFFull), "HRS"}};
        l.m_fValidMin = bits64(0xFFEFFFFFFFFFFFFAull);
        break;
    default:
        break;
    }
    // The two lists run in parallel: the name at an index belongs to the value at the same index.
    for (const auto& s : specials) {
        l.m_vecSpecial.push_back(s.value);
        l.m_vecSpecialNames.push_back(s.name);
    }
}

// Fills the layout in dependency order: the sample type before the special pixels, the band count
// before the band list, and the whole layout before the final check. The labelBytes argument
// matters only when the data are in the label's own file.
RasterLayout IsisLayoutFromLabel(const COdlObject& root, const std::string& labelPath, uint64_t labelBytes) {
    RasterLayout l;
    l.m_strFormat = "isis3";
    l.m_strLabelFile = AbsolutePath(labelPath);
    const COdlObject* cube = root.FindObject("IsisCube");
    if (!cube)
        throw CRasterError("The label has no IsisCube object");
    const COdlObject* core = cube->FindObject("Core");
    if (!core)
        throw CRasterError("The IsisCube object has no Core object");
    const COdlObject* dims = Child(*core, "Dimensions", true);
    const COdlObject* pixels = Child(*core, "Pixels", true);
    if (!dims)
        throw CRasterError("The Core object has no Dimensions group");
    if (!pixels)
        throw CRasterError("The Core object has no Pixels group");
    l.m_nSamples = Count(*dims, "Samples", "Dimensions");
    l.m_nLines = Count(*dims, "Lines", "Dimensions");
    l.m_nBands = Count(*dims, "Bands", "Dimensions");

    // Pixels: Type, ByteOrder, Base, Multiplier.
    const COdlValue* type = pixels->Find("Type");
    if (!type)
        throw CRasterError("Pixels Type is missing");
    static const struct {
        const char* name;
        ESampleType type;
    } kTypes[] = {{"UNSIGNEDBYTE", ESampleType::UInt8},  {"SIGNEDBYTE", ESampleType::Int8},
                  {"SIGNEDWORD", ESampleType::Int16},    {"UNSIGNEDWORD", ESampleType::UInt16},
                  {"SIGNEDINTEGER", ESampleType::Int32}, {"UNSIGNEDINTEGER", ESampleType::UInt32},
                  {"REAL", ESampleType::Float32},        {"DOUBLE", ESampleType::Float64}};
    bool known = false;
    for (const auto& t : kTypes)
        if (Upper(type->AsText()) == t.name) {
            l.m_eType = t.type;
            known = true;
        }
    if (!known)
        throw CRasterError("Pixels Type = " + type->AsText() + " is not a type this reader knows");
    // Least significant byte first holds when the label gives no ByteOrder; a value that is
    // present but unknown is refused rather than guessed.
    l.m_eOrder = EByteOrder::Lsb;
    if (const COdlValue* order = pixels->Find("ByteOrder")) {
        const std::string o = Upper(order->AsText());
        if (o == "MSB")
            l.m_eOrder = EByteOrder::Msb;
        else if (o != "LSB")
            throw CRasterError("Pixels ByteOrder = " + order->AsText() + " is neither Lsb nor Msb");
    }
    const auto base = Number(pixels, "Base");
    const auto multiplier = Number(pixels, "Multiplier");
    // Scaling is recorded only when it changes something. Base = 0 with Multiplier = 1 leaves the
    // layout's scaling unset, and if just one of them is given, the other takes its neutral value.
    if ((base && *base != 0.0) || (multiplier && *multiplier != 1.0)) {
        l.m_fScalingFactor = multiplier.value_or(1.0);
        l.m_fOffsetValue = base.value_or(0.0);
    }

    // Core: StartByte (from 1), ^Core for a detached label, Format.
    const int64_t startByte = core->Find("StartByte") ? Count(*core, "StartByte", "Core") : 1;
    if (startByte < 1 || startByte > (int64_t(1) << 52))
        throw CRasterError("Core StartByte = " + std::to_string(startByte) + " is not a byte number");
    // StartByte counts from 1 and the offset from 0: StartByte 65537 gives offset 65536. The range
    // test above keeps the subtraction from going negative before the unsigned conversion.
    l.m_nOffset = uint64_t(startByte - 1);
    if (const COdlValue* pointer = core->Find("^Core")) {
        // ^Core may be a bare name or a sequence; of a sequence only the first item, the name, is
        // used.
        const std::string name = pointer->m_eKind == COdlValue::Sequence && !pointer->m_vecItems.empty()
                                     ? pointer->m_vecItems[0].m_strText
                                     : pointer->m_strText;
        // The name is text from the label, so it is tested before any lookup: a label must not
        // lead the reader to files outside its own folder.
        if (!NameStaysBeside(name))
            throw CRasterError("The data file " + name + " named by ^Core lies outside the label's folder");
        l.m_strDataFile = FindFileBeside(labelPath, name);
        if (l.m_strDataFile.empty())
            throw CRasterError("The data file " + name + " named by ^Core is missing");
    } else {
        l.m_strDataFile = l.m_strLabelFile;
        // In a label of 65536 bytes, StartByte 65537 is the first one accepted. A missing
        // StartByte counts as 1, so an attached label has to state it.
        if (l.m_nOffset < labelBytes)
            throw CRasterError("Core StartByte = " + std::to_string(startByte) +
                               " lies inside the label, which takes " + std::to_string(labelBytes) +
                               " bytes");
    }
    // A missing Format means tiles, and missing tile sizes mean 128 by 128.
    const std::string format = core->Find("Format") ? Upper(core->Find("Format")->AsText()) : "TILE";
    if (format == "TILE") {
        RasterTiling t;
        t.m_nSamples = core->Find("TileSamples") ? Count(*core, "TileSamples", "Core") : 128;
        t.m_nLines = core->Find("TileLines") ? Count(*core, "TileLines", "Core") : 128;
        if (t.m_nSamples <= 0 || t.m_nLines <= 0)
            throw CRasterError("Core TileSamples and TileLines must be positive");
        l.m_tiling = t;
    } else if (format != "BANDSEQUENTIAL") {
        // Format is present whenever this is reached, since an absent one became TILE above, so
        // Find does not return null.
        throw CRasterError("Core Format = " + core->Find("Format")->AsText() +
                           " is neither Tile nor BandSequential");
    }
    l.m_eStorage = EBandStorage::Bsq;

    SetIsisSpecialPixels(l);
    // The special pixels are drawn black like every other value outside the data.
    l.m_bNormalize8 = true;

    l.m_vecBandInfo = BandInfo(Child(*cube, "BandBin", true), l.m_nBands);
    l.m_map = MapOf(Child(*cube, "Mapping", true));

    if (const COdlObject* instrument = Child(*cube, "Instrument", true)) {
        auto text = [&](const char* key) {
            const COdlValue* v = instrument->Find(key);
            return v ? v->AsText() : std::string();
        };
        l.m_info.m_strSpacecraft = text("SpacecraftName");
        l.m_info.m_strInstrument = text("InstrumentId");
        l.m_info.m_strTarget = text("TargetName");
        l.m_info.m_strStartTime = text("StartTime");
    }
    // The Instrument group's target is preferred; the Mapping group's is used when that group or
    // its TargetName is missing or empty.
    if (l.m_info.m_strTarget.empty())
        if (const COdlObject* mapping = Child(*cube, "Mapping", true))
            if (const COdlValue* v = mapping->Find("TargetName"))
                l.m_info.m_strTarget = v->AsText();
    if (const COdlObject* archive = Child(*cube, "Archive", true)) {
        if (const COdlValue* v = archive->Find("ProductId"))
            l.m_info.m_strProductId = v->AsText();
        if (const COdlValue* v = archive->Find("DataSetId"))
            l.m_info.m_strDataSetId = v->AsText();
    }

    // Starts at the root, so groups and objects outside IsisCube are listed as well.
    Flatten(root, l.m_vecLabelItems);

    // Comes last because it judges the finished layout; a non-empty answer is the message of the
    // error thrown.
    if (const std::string problem = CheckRasterLayout(l); !problem.empty())
        throw CRasterError(problem);
    return l;
}
