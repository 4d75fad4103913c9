/*
 * Turns a position in an image into its stored value, scaled value, special name, shown grey level
 * and map position, and reads the map projection and the entries out of a document's label.
 * CPixelProbe settles the projection and the SFDU scaling once, when it is built; At reduces a
 * position to the window if there is one, and AtShown finds it in the display buffer and the
 * raster. StoredAt goes from the shown picture back to line and sample, so its turns must stay the
 * mirror of those in AtShown. The label functions choose by the layout's map and format string
 * between a ready map, PDS4 XML and ODL text, and use the flat keyword list when there is no
 * raster label. The probe holds a reference to the document, which must outlive it.
 */
#include "info/PixelProbe.h"

#include "document/KeldanDoc.h"
#include "document/RasterLabel.h"
#include "formats/odl/OdlLabel.h"
#include "platform/Dib.h"
#include "platform/File.h"
#include "raster/Raster.h"

#include <pugixml.hpp>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <strings.h>

namespace {

// ---- Pixels ------------------------------------------------------------------------------------------

// Colour index of the display buffer at 0-based column x of the row counted from the bottom.
int PixelIndex(const BITMAPINFOHEADER* lpbi, int64_t fromBottom, int64_t x) {
    // The row number is widened to size_t before the multiplication, so the byte offset is not
    // computed in int. Nothing here checks the range: callers must pass a row and column inside
    // the buffer.
    const uint8_t* row =
        DIBPixels(lpbi) + static_cast<size_t>(fromBottom) * DIBStride(lpbi->biWidth, lpbi->biBitCount);
    switch (lpbi->biBitCount) {
    case 1:
        // The leftmost pixel of a byte is its highest bit: x = 10 reads byte 1 and shifts by 7 - 2
        // = 5.
        return (row[x / 8] >> (7 - x % 8)) & 1;
    case 4:
        // Two pixels share a byte, the even column in the high half: x = 5 takes the low four bits
        // of byte 2.
        return x % 2 ? row[x / 2] & 0x0F : row[x / 2] >> 4;
    default:
        return row[x];
    }
}

// The grey level a colour index shows under the grey palette with the table and negative flag the
// document applied last: the palette index the colour table took for it, times the palette's step.
int GreyLevel(const CKeldanDoc& doc, int index) {
    const BITMAPINFOHEADER* lpbi = doc.GetDIB();
    const CPDSLabel* label = doc.GetLabel();
    const bool negative = doc.GetAppliedNegative();
    if (label && label->GetSampleBits() == 16) // the pixels carry the table already
        return negative ? 255 - index : index;
    // A colour count of 0 means a full palette, and one above 256 is treated the same. So n stays
    // within 1 ... 256 and the step s is at least 1, which the division at the end relies on.
    const uint32_t n = lpbi->biClrUsed >= 1 && lpbi->biClrUsed <= 256 ? lpbi->biClrUsed : 256;
    const int s = static_cast<int>(256 / n);
    int v = doc.GetAppliedTable()[static_cast<size_t>(index * s) & 0xFF];
    if (negative)
        v = 255 - v;
    // The integer division drops the value to a palette step. With 16 colours s is 16, so index 5
    // looks up table entry 80; a table value of 100 gives 100 / 16 * 16 = 96, and with the
    // negative flag 155 gives 144.
    return v / s * s;
}

// Whole numbers are written without decimals only below 1e18, which keeps the text within the
// buffer. Larger ones, and a NaN, for which the comparison fails, fall to nine significant digits.
std::string FormatNumber(double value, bool bInteger) {
    char text[48];
    if (bInteger && std::fabs(value) < 1e18)
        std::snprintf(text, sizeof text, "%.0f", value);
    else
        std::snprintf(text, sizeof text, "%.9g", value);
    return text;
}

// ---- Labels ------------------------------------------------------------------------------------------

constexpr size_t kMaxLabelBytes = size_t(4) << 20;

// Labels in the ODL grammar, shown as their tree: PDS3, its QUBEs, ISIS3's PVL.
bool HasOdlLabel(const CKeldanDoc& doc) {
    const CRasterLabel* label = doc.GetRasterLabel();
    if (!label)
        return false;
    const std::string& f = label->GetLayout().m_strFormat;
    return f == "pds3" || f == "qube" || f == "isis3";
}

// A map given by its corner and pixel size in the layout (ISIS Mapping groups).
std::optional<CMapProjection> LayoutProjection(const RasterMap& m) {
    // The names are compared exactly, and any other than the two below is placed as
    // equirectangular, so a further kind needs its own branch here.
    EMapProjectionKind kind = MAP_EQUIRECTANGULAR;
    if (m.m_strProjection == "Sinusoidal")
        kind = MAP_SINUSOIDAL;
    else if (m.m_strProjection == "PolarStereographic")
        kind = MAP_POLAR_STEREOGRAPHIC;
    // The layout holds a single pixel size, which therefore serves for both x and y.
    CMapProjection p = CMapProjection::FromCorner(kind, m.m_fRadius, m.m_fCenterLatitude,
                                                  m.m_fCenterLongitude, m.m_fUpperLeftX, m.m_fUpperLeftY,
                                                  m.m_fResolution, m.m_fResolution, m.m_bPositiveWest);
    p.SetDomain180(m.m_bDomain180);
    return p;
}

// PDS4 labels are XML and take their own path; a document without a raster label is never one of
// them.
bool IsPds4(const CKeldanDoc& doc) {
    const CRasterLabel* label = doc.GetRasterLabel();
    return label && label->GetLayout().m_strFormat == "pds4";
}

// The object of this class anywhere in the label (a projection may sit inside UNCOMPRESSED_FILE).
const COdlObject* FindObjectDeep(const COdlObject& o, const char* cls) {
    // The search goes depth first in label order, so the first match wins and a whole subtree is
    // searched before the next sibling. A group is never the match itself, but objects inside it
    // are found. The result points into the tree, which must stay alive while it is used.
    for (const COdlObject& child : o.m_vecChildren) {
        if (!child.m_bGroup && strcasecmp(child.m_strClass.c_str(), cls) == 0)
            return &child;
        if (const COdlObject* found = FindObjectDeep(child, cls))
            return found;
    }
    return nullptr;
}

// A keyword's value text as the label writes it: quotes gone, unit kept as "<UNIT>".
std::string OdlValueText(const COdlValue& v) {
    std::string text = v.AsText();
    // A '<' in the text is taken to mean that the unit is there already, so it is not added twice.
    // A value 5.0 with the unit KM becomes "5.0 <KM>".
    if (!v.m_strUnit.empty() && text.find('<') == std::string::npos)
        text += " <" + v.m_strUnit + ">";
    return text;
}

// Tries the plain object before the catalogue one. An object whose keywords give no projection
// does not end the search: the other class still gets its turn.
std::optional<CMapProjection> OdlProjection(const COdlObject& root) {
    for (const char* cls : {"IMAGE_MAP_PROJECTION", "IMAGE_MAP_PROJECTION_CATALOG"}) {
        const COdlObject* o = FindObjectDeep(root, cls);
        if (!o)
            continue;
        const bool bCatalogue = std::strcmp(cls, "IMAGE_MAP_PROJECTION_CATALOG") == 0;
        // A missing keyword is answered with an empty string, since FromKeywords asks through this
        // function and not through the tree.
        auto lookup = [o](const std::string& key) {
            const COdlValue* v = o->Find(key);
            return v ? OdlValueText(*v) : std::string();
        };
        if (auto p = CMapProjection::FromKeywords(lookup, bCatalogue)) {
            // The label's root is asked for the target first and the projection object only when
            // the root has none; with neither, no body is set here.
            const COdlValue* target = root.Find("TARGET_NAME");
            if (!target)
                target = o->Find("TARGET_NAME");
            if (target)
                p->SetBody(target->AsText());
            return p;
        }
    }
    return std::nullopt;
}

// Flattens the tree into a list, with an opening and a closing entry around each child. An
// object's own statements come before all its children, even where the label's text mixes them.
// The object passed in gets no such pair itself, so the root adds only its contents.
void AddOdlEntries(const COdlObject& o, std::vector<CLabelEntry>& out) {
    for (const COdlStatement& s : o.m_vecStatements)
        out.push_back({s.m_strKey, OdlValueText(s.m_value), {}});
    for (const COdlObject& child : o.m_vecChildren) {
        const char* kind = child.m_bGroup ? "GROUP" : "OBJECT";
        out.push_back({kind, child.m_strClass, {}});
        AddOdlEntries(child, out);
        out.push_back({child.m_bGroup ? "END_GROUP" : "END_OBJECT", child.m_strClass, {}});
    }
}

// ---- PDS4 Cartography --------------------------------------------------------------------------------

const char* LocalName(const pugi::xml_node& node) {
    // Drops the namespace prefix, so "cart:Cartography" compares as "Cartography" whatever prefix
    // the label chose. The result points into the node's own name and is valid only as long as the
    // XML document.
    const char* name = node.name();
    const char* colon = std::strrchr(name, ':');
    return colon ? colon + 1 : name;
}

// Finds the first element below the node, depth first, ignoring case and prefix; the node itself
// is not tested. A null node has no children in pugixml, so it gives a null node again, and
// callers can chain lookups and test only the last result.
pugi::xml_node Descendant(const pugi::xml_node& node, const char* local) {
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element)
            continue;
        if (strcasecmp(LocalName(c), local) == 0)
            return c;
        if (pugi::xml_node found = Descendant(c, local))
            return found;
    }
    return {};
}

std::string Trimmed(const char* text) {
    std::string s = text;
    size_t b = s.find_first_not_of(" \t\r\n");
    size_t e = s.find_last_not_of(" \t\r\n");
    // Text made of white space alone has no first character to keep; it is caught here because
    // substr would throw for a start at npos.
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

// A number of the element in metres (lengths) or degrees; its unit attribute decides the factor.
std::optional<double> Number(const pugi::xml_node& parent, const char* local, bool bLength) {
    const pugi::xml_node node = Descendant(parent, local);
    if (!node)
        return std::nullopt;
    auto value = ParseLabelNumber(Trimmed(node.child_value()));
    if (!value)
        return std::nullopt;
    // Only the start of the unit is compared, so "km" and "km/pixel" both count: 0.5 km/pixel
    // becomes 500. A missing or other unit leaves the number as it stands, and for angles the unit
    // is not looked at.
    if (bLength) {
        std::string unit = Trimmed(node.attribute("unit").value());
        for (char& c : unit)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (unit.rfind("km", 0) == 0)
            *value *= 1000.0;
        else if (unit.rfind("cm", 0) == 0)
            *value /= 100.0;
    }
    return value;
}

// Gives none as soon as a needed part is missing, so a projection that comes back has its kind,
// corner, pixel size and radius from the label. Only the angles have fallback values.
std::optional<CMapProjection> CartographyProjection(const pugi::xml_node& root) {
    const pugi::xml_node cart = Descendant(root, "Cartography");
    if (!cart)
        return std::nullopt;
    const pugi::xml_node projection = Descendant(cart, "Map_Projection");
    if (!projection)
        return std::nullopt;
    // Brings the spellings together before the comparison: "Polar_Stereographic" becomes "POLAR
    // STEREOGRAPHIC".
    std::string name = Trimmed(Descendant(projection, "map_projection_name").child_value());
    for (char& c : name)
        c = c == '_' ? ' ' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EMapProjectionKind kind;
    double centerLat = 0.0, centerLon = 0.0;
    if (name == "EQUIRECTANGULAR" || name == "SIMPLE CYLINDRICAL") {
        kind = MAP_EQUIRECTANGULAR;
        // The latitude of true scale.
        centerLat = Number(projection, "standard_parallel_1", false)
                        .value_or(Number(projection, "latitude_of_projection_origin", false).value_or(0.0));
        centerLon = Number(projection, "longitude_of_central_meridian", false).value_or(0.0);
    } else if (name == "SINUSOIDAL") {
        kind = MAP_SINUSOIDAL;
        centerLon = Number(projection, "longitude_of_central_meridian", false).value_or(0.0);
    } else if (name == "POLAR STEREOGRAPHIC") {
        kind = MAP_POLAR_STEREOGRAPHIC;
        // A label without the latitude of origin is taken to show the north pole. For the
        // longitude, the vertical one is preferred and the central meridian stands in for it, then
        // 0.
        centerLat = Number(projection, "latitude_of_projection_origin", false).value_or(90.0);
        centerLon = Number(projection, "straight_vertical_longitude_from_pole", false)
                        .value_or(Number(projection, "longitude_of_central_meridian", false).value_or(0.0));
    } else {
        // Other projections cannot be computed, but DocumentProjectionName still reports their
        // names.
        return std::nullopt;
    }
    // The corner and the pixel size are searched below the whole Cartography element, not only
    // below Map_Projection.
    const auto ulx = Number(cart, "upperleft_corner_x", true);
    const auto uly = Number(cart, "upperleft_corner_y", true);
    const auto resx = Number(cart, "pixel_resolution_x", true);
    const auto resy = Number(cart, "pixel_resolution_y", true);
    const pugi::xml_node model = Descendant(cart, "Geodetic_Model");
    const auto radius = Number(model, "a_axis_radius", true);
    // The corner coordinates may have any sign, but the pixel sizes and the radius must be above
    // zero. A label without Geodetic_Model also ends here, because the lookup in a null node
    // leaves the radius empty.
    if (!ulx || !uly || !resx || !resy || !radius || *resx <= 0 || *resy <= 0 || *radius <= 0)
        return std::nullopt;
    std::string direction = Trimmed(Descendant(model, "longitude_direction").child_value());
    for (char& c : direction)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Any wording that contains WEST counts as west; a missing direction leaves the longitude
    // counting eastwards.
    const bool west = direction.find("WEST") != std::string::npos;
    CMapProjection p =
        CMapProjection::FromCorner(kind, *radius, centerLat, centerLon, *ulx, *uly, *resx, *resy, west);
    if (const pugi::xml_node target = Descendant(root, "Target_Identification"))
        p.SetBody(Trimmed(Descendant(target, "name").child_value()));
    return p;
}

} // namespace

// ---- Public ------------------------------------------------------------------------------------------

std::optional<CMapProjection> Pds4ProjectionFromText(const std::string& xml) {
    pugi::xml_document doc;
    // XML that cannot be parsed gives none, just as a label without Cartography does; the caller
    // cannot tell the two apart.
    if (!doc.load_buffer(xml.data(), xml.size()))
        return std::nullopt;
    return CartographyProjection(doc.document_element());
}

std::optional<CMapProjection> OdlProjectionFromText(const std::string& label) {
    return OdlProjection(ParseOdl(label));
}

std::optional<CMapProjection> Pds4Projection(const std::string& labelPath) {
    return Pds4ProjectionFromText(ReadFileHead(labelPath, kMaxLabelBytes));
}

// The sources have a fixed order: the layout's ready map, PDS4 XML, ODL text, and the flat keyword
// list only when there is no raster label. The first one that applies decides, even when it yields
// nothing.
std::optional<CMapProjection> DocumentProjection(const CKeldanDoc& doc) {
    const CPDSLabel* label = doc.GetLabel();
    if (!label)
        return std::nullopt;
    if (const CRasterLabel* raster = doc.GetRasterLabel()) {
        const std::string& path = raster->GetLayout().m_strLabelFile;
        // A map in the layout is used without opening the label file, and an empty target name
        // leaves the body untouched.
        if (raster->GetLayout().m_map) {
            std::optional<CMapProjection> p = LayoutProjection(*raster->GetLayout().m_map);
            if (p && !raster->GetLayout().m_info.m_strTarget.empty())
                p->SetBody(raster->GetLayout().m_info.m_strTarget);
            return p;
        }
        if (IsPds4(doc))
            return Pds4Projection(path);
        // ISIS3 labels are ODL too, but their map comes only through the layout, handled above, so
        // they are not searched for a projection object.
        if (HasOdlLabel(doc) && raster->GetLayout().m_strFormat != "isis3")
            return OdlProjection(ParseOdl(ReadFileHead(path, kMaxLabelBytes)));
        return std::nullopt;
    }
    // SFDU labels are one list of keywords: the catalogue form has its axis offsets.
    auto lookup = [label](const std::string& key) { return label->Lookup(key.c_str()); };
    const bool bCatalogue = !label->Lookup("X_AXIS_PROJECTION_OFFSET").empty();
    std::optional<CMapProjection> p = CMapProjection::FromKeywords(lookup, bCatalogue);
    if (p)
        p->SetBody(label->Lookup("TARGET_NAME"));
    return p;
}

// Reports the name as the label writes it, without asking whether the projection can be computed,
// so it may be filled where DocumentProjection gives none.
std::string DocumentProjectionName(const CKeldanDoc& doc) {
    const CPDSLabel* label = doc.GetLabel();
    if (!label)
        return {};
    if (const CRasterLabel* raster = doc.GetRasterLabel()) {
        const std::string& path = raster->GetLayout().m_strLabelFile;
        // PDS4 is asked before the layout's map, the reverse of DocumentProjection, so the name
        // comes from the XML itself.
        if (IsPds4(doc)) {
            pugi::xml_document xml;
            const std::string text = ReadFileHead(path, kMaxLabelBytes);
            if (!xml.load_buffer(text.data(), text.size()))
                return {};
            const pugi::xml_node cart = Descendant(xml.document_element(), "Cartography");
            const pugi::xml_node projection = cart ? Descendant(cart, "Map_Projection") : pugi::xml_node();
            return projection ? Trimmed(Descendant(projection, "map_projection_name").child_value())
                              : std::string();
        }
        if (raster->GetLayout().m_map)
            return raster->GetLayout().m_map->m_strProjection;
        if (HasOdlLabel(doc)) {
            const COdlObject root = ParseOdl(ReadFileHead(path, kMaxLabelBytes));
            for (const char* cls : {"IMAGE_MAP_PROJECTION", "IMAGE_MAP_PROJECTION_CATALOG"})
                if (const COdlObject* o = FindObjectDeep(root, cls)) {
                    // An object that does not name its type still describes a projection. Its
                    // class name is returned so that the answer is not empty, which callers read
                    // as no projection.
                    const COdlValue* v = o->Find("MAP_PROJECTION_TYPE");
                    return v ? v->AsText() : std::string(cls);
                }
        }
        return {};
    }
    return label->Lookup("MAP_PROJECTION_TYPE");
}

std::vector<CLabelEntry> DocumentLabelEntries(const CKeldanDoc& doc) {
    std::vector<CLabelEntry> entries;
    const CPDSLabel* label = doc.GetLabel();
    if (!label)
        return entries;
    if (const CRasterLabel* raster = doc.GetRasterLabel()) {
        const RasterLayout& layout = raster->GetLayout();
        if (HasOdlLabel(doc)) {
            AddOdlEntries(ParseOdl(ReadFileHead(layout.m_strLabelFile, kMaxLabelBytes)), entries);
            // If the label file yields no entries, the statements held in memory are listed below
            // in their place.
            if (!entries.empty())
                return entries;
        }
        // The raster keeps the statements as the format read them (the label store holds a copy).
        const RasterLayout& read = doc.GetRaster() ? doc.GetRaster()->GetLayout() : layout;
        for (const auto& [key, value] : read.m_vecLabelItems)
            entries.push_back({key, value, {}});
        return entries;
    }
    for (const auto& e : label->GetEntries())
        entries.push_back({e->GetKeyword(), e->GetValue(), e->GetComment()});
    return entries;
}

// The projection and the scaling are a snapshot of the label, so a document that takes on another
// image needs a new probe. The SFDU scaling is read only without a raster; with one, AtShown takes
// the scaling from the layout and m_sfdu stays at its defaults.
CPixelProbe::CPixelProbe(const CKeldanDoc& doc) : m_doc(doc), m_projection(DocumentProjection(doc)) {
    if (!doc.GetRaster() && doc.GetLabel())
        m_sfdu = ReadSfduPhysical(*doc.GetLabel());
}

namespace {
// How the shown picture lies over the stored lines and samples.
struct CShownOrder {
    bool bRightToLeft = false, bBottomToTop = false, bTransposed = false;
    int64_t lines = 0, samples = 0; // stored
};

CShownOrder ShownOrder(const CKeldanDoc& doc) {
    CShownOrder o;
    // Without a raster the picture is in stored order and its size is the stored size. A raster
    // brings its own counts, which matter when it is transposed: the picture's width then counts
    // lines and its height samples.
    const CSize size = doc.GetImageSize();
    o.lines = size.cy;
    o.samples = size.cx;
    if (const CRaster* raster = doc.GetRaster()) {
        const RasterLayout& layout = raster->GetLayout();
        o.bRightToLeft = layout.m_bRightToLeft;
        o.bBottomToTop = layout.m_bBottomToTop;
        o.bTransposed = layout.m_bTransposed;
        o.lines = raster->GetLines();
        o.samples = raster->GetSamples();
    }
    return o;
}
} // namespace

std::optional<std::pair<int64_t, int64_t>> CPixelProbe::StoredAt(int64_t row, int64_t column) const {
    const CSize size = m_doc.GetImageSize();
    if (!m_doc.GetDIB() || row < 0 || column < 0 || row >= size.cy || column >= size.cx)
        return std::nullopt;
    const CShownOrder o = ShownOrder(m_doc);
    // Without a turn a line is a row; with the lines across the screen it is a column.
    int64_t lineAxis = o.bTransposed ? column : row, sampleAxis = o.bTransposed ? row : column;
    const int64_t lineCount = o.bTransposed ? size.cx : size.cy,
                  sampleCount = o.bTransposed ? size.cy : size.cx;
    if (o.bTransposed ? o.bRightToLeft : o.bBottomToTop)
        lineAxis = lineCount - 1 - lineAxis;
    if (o.bTransposed ? o.bBottomToTop : o.bRightToLeft)
        sampleAxis = sampleCount - 1 - sampleAxis;
    return std::pair{lineAxis + 1, sampleAxis + 1};
}

std::optional<CProbeResult> CPixelProbe::At(int64_t line, int64_t sample) const {
    if (!m_doc.IsWindowed())
        return AtShown(line, sample);
    // A window of the image: the pixel of the window that stands for the stored one (itself at step 1,
    // else the sample its cell shows), told with the stored coordinates and their map position.
    const RasterRect& w = m_doc.GetWindow();
    const int64_t step = m_doc.GetWindowStep();
    // Both become 0-based offsets from the window's corner. A stored position outside the window
    // gives none, even if the whole image contains it.
    const int64_t k = line - 1 - w.m_nLine, s = sample - 1 - w.m_nSample;
    if (k < 0 || s < 0 || k >= w.m_nLines || s >= w.m_nSamples)
        return std::nullopt;
    const int64_t rows = ReducedCount(w.m_nLines, step), cols = ReducedCount(w.m_nSamples, step);
    // The last cell also takes the pixels left over when the window is not a multiple of the step,
    // so the index never passes the reduced count.
    const int64_t i = std::min(k / step, rows - 1), j = std::min(s / step, cols - 1);
    std::optional<CProbeResult> r = AtShown(i + 1, j + 1);
    if (!r)
        return r;
    // AtShown counts from the window's corner, so its line and sample are replaced by those of the
    // stored pixel the cell shows. At a step above 1 these may differ from the ones asked for.
    r->line = ReducedIndex(w.m_nLine, w.m_nLines, i, step) + 1;
    r->sample = ReducedIndex(w.m_nSample, w.m_nSamples, j, step) + 1;
    // AtShown worked out the map position from window coordinates; it has to be computed again
    // from the stored ones.
    if (m_projection)
        r->geo = m_projection->PointAt(static_cast<double>(r->line), static_cast<double>(r->sample));
    return r;
}

std::optional<CProbeResult> CPixelProbe::AtShown(int64_t line, int64_t sample) const {
    const BITMAPINFOHEADER* lpbi = m_doc.GetDIB();
    const CPDSLabel* label = m_doc.GetLabel();
    const CSize size = m_doc.GetImageSize();
    const CShownOrder o = ShownOrder(m_doc);
    // PixelIndex does not check its range, so this test must come first. The buffer must also
    // match the image size in both directions, and its height must be positive, since the rows are
    // taken as bottom-up.
    if (!lpbi || !label || line < 1 || sample < 1 || line > o.lines || sample > o.samples ||
        lpbi->biWidth != size.cx || lpbi->biHeight != size.cy)
        return std::nullopt;
    const int64_t w = o.samples, h = o.lines;
    const int64_t k = line - 1, s = sample - 1;

    CProbeResult r;
    r.line = line;
    r.sample = sample;
    r.band = m_doc.GetBand() + 1;

    // Where the stored pixel is drawn in the display buffer (bottom-up rows).
    int64_t fromBottom = o.bBottomToTop ? k : h - 1 - k, x = o.bRightToLeft ? w - 1 - s : s;
    if (o.bTransposed) {
        x = o.bRightToLeft ? h - 1 - k : k;
        fromBottom = o.bBottomToTop ? s : w - 1 - s;
    }
    // The level comes from the display buffer and follows the current table, while the raster
    // branch below takes raw from the stored data.
    r.level = GreyLevel(m_doc, PixelIndex(lpbi, fromBottom, x));

    if (const CRaster* raster = m_doc.GetRaster()) {
        const RasterLayout& layout = raster->GetLayout();
        const int64_t band = m_doc.GetBand();
        const uint64_t i = static_cast<uint64_t>(k) * static_cast<uint64_t>(w) + static_cast<uint64_t>(s);
        r.raw = raster->Value(band, i);
        r.bRawInteger = IsIntegerType(layout.m_eType);
        const double v = raster->DisplayValue(band, i);
        // This test has to come before the others, because a line that is not there has no value
        // to compare or scale. The raw value is set to 0 and bNoValue tells readers to ignore it.
        if (raster->IsMissingLine(band, k)) {
            r.raw = 0;
            r.bNoValue = true;
            r.special = "MISSING LINE";
        } else if (raster->IsSpecial(v)) {
            // INVALID stays when no listed special value matches or the match has no name. The
            // list of names may be shorter than the list of values, hence the index check; if
            // several named entries match, the last one wins.
            r.special = "INVALID";
            for (size_t j = 0; j < layout.m_vecSpecial.size(); ++j)
                if (InSampleType(layout.m_vecSpecial[j], layout.m_eType) == v &&
                    j < layout.m_vecSpecialNames.size() && !layout.m_vecSpecialNames[j].empty())
                    r.special = layout.m_vecSpecialNames[j];
        } else if (layout.m_fScalingFactor || layout.m_fOffsetValue) {
            // Either keyword is enough: a missing factor counts as 1, a missing offset as 0.
            // Factor 0.1 and offset 200 turn 50 into 205. Missing lines and special values never
            // get here and so have no scaled value.
            r.scaled = v * layout.m_fScalingFactor.value_or(1.0) + layout.m_fOffsetValue.value_or(0.0);
            r.unit = layout.m_strUnit.value_or("");
        }
    } else {
        if (label->GetSampleBits() == 16 && m_doc.GetSamples16()) {
            // Least significant byte first, bottom line first, each line as long as the label's line.
            const size_t lineBytes = static_cast<uint16_t>(label->GetLineBytes());
            const size_t at = static_cast<size_t>(h - 1 - k) * lineBytes + static_cast<size_t>(s) * 2;
            const uint8_t* p = m_doc.GetSamples16() + at;
            // The second byte is the high one: the bytes 0x34, 0x12 give 0x1234 = 4660.
            r.raw = static_cast<double>(p[0] | p[1] << 8);
        } else {
            // Without a raster ShownOrder sets no turn, so line k lies h - 1 - k rows from the
            // bottom, and the buffer's index itself serves as the raw value.
            r.raw = PixelIndex(lpbi, h - 1 - k, s);
        }
        // The SFDU label's physical keywords name and scale the stored value.
        const SfduPhysical& physical = m_sfdu;
        r.special = SfduSpecialName(physical, r.raw);
        // A value with a special name stands for no measurement, so it is not scaled.
        if (r.special.empty() && (physical.m_fScalingFactor || physical.m_fOffsetValue)) {
            r.scaled =
                r.raw * physical.m_fScalingFactor.value_or(1.0) + physical.m_fOffsetValue.value_or(0.0);
            r.unit = physical.m_strUnit.value_or("");
        }
    }

    // The projection takes 1-based positions, as the label counts them. For a window, At replaces
    // this point but keeps the longitude direction set here.
    if (m_projection) {
        r.geo = m_projection->PointAt(static_cast<double>(line), static_cast<double>(sample));
        r.bPositiveWest = m_projection->IsPositiveWest();
    }
    return r;
}

std::string ProbeText(const CProbeResult& r) {
    std::string text = "L " + std::to_string(r.line) + " S " + std::to_string(r.sample);
    // A missing line carries a raw value of 0, which would read like a measurement, so the word is
    // written for it.
    text += "  raw " + (r.bNoValue ? std::string("none") : FormatNumber(r.raw, r.bRawInteger));
    if (r.scaled) {
        text += "  scaled " + FormatNumber(*r.scaled, false);
        if (!r.unit.empty())
            text += " " + r.unit;
    }
    if (!r.special.empty())
        text += "  " + r.special;
    text += "  level " + std::to_string(r.level);
    if (r.geo) {
        char geo[96];
        // The letter only tells which way the longitude counts; the number is written as it is,
        // without a change of sign.
        std::snprintf(geo, sizeof geo, "  lat %.6f lon %.6f %s", r.geo->latitude, r.geo->longitude,
                      r.bPositiveWest ? "W" : "E");
        text += geo;
    }
    return text;
}
