/*
 * Turns a map projection's plane into the geotransform and the list of GeoTIFF keys that describe
 * it. MapGeoreference takes the plane from GetPlane, refuses one whose numbers cannot describe a
 * map, then settles the body's names and appends the keys, ending with those of the projection
 * kind. FindIauBody supplies the names when the label's body is in the constant table and the
 * radius agrees; otherwise they are built from the label's own text. Both functions clean that
 * text with BodyName, so quotes and outer blanks don't affect the match.
 */
#include "info/MapGeoKeys.h"

#include <cctype>
#include <cmath>
#include <geotiff/geokeys.h>
#include <geotiff/geovalues.h>
#include <iterator>

namespace {

// The spheres of the IAU 2015 report as PROJ's database has them (code = NAIF id x 100).
constexpr CIauBody kBodies[] = {
    {"Mercury", 19900, 2440530.0},  {"Venus", 29900, 6051800.0},    {"Moon", 30100, 1737400.0},
    {"Mars", 49900, 3396190.0},     {"Phobos", 40100, 11080.0},     {"Deimos", 40200, 6200.0},
    {"Jupiter", 59900, 71492000.0}, {"Io", 50100, 1821490.0},       {"Europa", 50200, 1560800.0},
    {"Ganymede", 50300, 2631200.0}, {"Callisto", 50400, 2410300.0}, {"Saturn", 69900, 60268000.0},
    {"Mimas", 60100, 198200.0},     {"Enceladus", 60200, 252100.0}, {"Tethys", 60300, 531000.0},
    {"Dione", 60400, 561400.0},     {"Rhea", 60500, 763500.0},      {"Titan", 60600, 2575000.0},
    {"Iapetus", 60800, 745700.0},   {"Uranus", 79900, 25559000.0},  {"Neptune", 89900, 24764000.0},
    {"Triton", 80100, 1352600.0},   {"Pluto", 99900, 1188300.0},    {"Charon", 90100, 606000.0},
    {"Ceres", 200000100, 487300.0}, {"Vesta", 200000400, 255000.0},
};

std::string Upper(std::string text) {
    // toupper is undefined for negative values other than EOF, so bytes above 127 must pass
    // through unsigned char first.
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The body's name as the label writes it, without quotes and spaces around it.
std::string BodyName(const std::string& text) {
    std::string out;
    for (char c : text)
        if (c != '"' && c != '\'')
            out += c;
    // Text with nothing but blanks gives npos here, which the return turns into an empty name
    // before any arithmetic uses it.
    const size_t b = out.find_first_not_of(" \t\r\n");
    const size_t e = out.find_last_not_of(" \t\r\n");
    return b == std::string::npos ? std::string() : out.substr(b, e - b + 1);
}

// Short, Double and Ascii each set the kind together with the one value member that belongs to it,
// so the two can't disagree.
CGeoKey Short(uint16_t id, uint16_t value) {
    CGeoKey k;
    k.id = id;
    k.kind = CGeoKey::Short;
    k.shortValue = value;
    return k;
}

CGeoKey Double(uint16_t id, double value) {
    CGeoKey k;
    k.id = id;
    k.kind = CGeoKey::Double;
    k.doubleValue = value;
    return k;
}

CGeoKey Ascii(uint16_t id, const std::string& text) {
    CGeoKey k;
    k.id = id;
    k.kind = CGeoKey::Ascii;
    k.text = text;
    return k;
}

// Longitudes of the projection parameters in -180 ... 180, as GIS software writes them.
double Signed180(double degrees) {
    // Takes off one turn at most, which is enough because GetPlane wraps the centre longitude to 0
    // up to 360: 200 becomes -160, while 180 stays.
    return degrees > 180.0 ? degrees - 360.0 : degrees;
}

} // namespace

const CIauBody* IauBodies(size_t& count) {
    count = std::size(kBodies);
    return kBodies;
}

// The pointer leads into the static table, so it stays valid and must not be freed; an empty or
// unknown name gives null.
const CIauBody* FindIauBody(const std::string& name) {
    const std::string wanted = Upper(BodyName(name));
    for (const CIauBody& body : kBodies)
        if (Upper(body.name) == wanted)
            return &body;
    return nullptr;
}

std::optional<CTiffGeoreference> MapGeoreference(const CMapProjection& projection, std::string* reason) {
    const CMapPlane plane = projection.GetPlane();
    auto refuse = [reason](const char* why) {
        if (reason)
            *reason = why;
        return std::nullopt;
    };
    // The negated comparison also catches NaN, which a plain "<= 0" would let through; infinity
    // passes it and needs the second test.
    if (!(plane.radius > 0.0) || !std::isfinite(plane.radius))
        return refuse("the map's radius is not a length");
    // The row step must be negative because y falls as lines go down; GetPlane negates the pixel
    // height for this.
    if (!(plane.geoTransform[1] > 0.0) || !(plane.geoTransform[5] < 0.0))
        return refuse("the map's pixel size is not a length");
    for (double v : plane.geoTransform)
        if (!std::isfinite(v))
            return refuse("the map's corner or pixel size is beyond any number");
    if (!std::isfinite(plane.centerLatitude) || !std::isfinite(plane.centerLongitude))
        return refuse("the map's centre is not a place");

    CTiffGeoreference g;
    for (int i = 0; i < 6; ++i)
        g.geoTransform[i] = plane.geoTransform[i];

    // The body: an IAU 2015 sphere when the name and the radius are that sphere's.
    std::string body = BodyName(projection.GetBody());
    const CIauBody* iau = FindIauBody(body);
    // The name alone isn't enough: Mars at 3396190 m takes the IAU names, but at 3396000 m it is
    // 190 m off and becomes GCS_MARS with its own radius.
    const bool bIau = iau && std::fabs(iau->radius - plane.radius) < 0.5;
    std::string gcs, datum, ellipsoid, primem;
    if (bIau) {
        const std::string name = std::string(iau->name) + " (2015) - Sphere";
        gcs = name + " / Ocentric";
        datum = name;
        ellipsoid = name;
        primem = "Reference Meridian";
    } else {
        const std::string upper = body.empty() ? std::string("UNKNOWN BODY") : Upper(body);
        gcs = "GCS_" + upper;
        datum = "D_" + upper;
        ellipsoid = upper;
        primem = "Reference_Meridian";
    }
    const char* method = plane.kind == MAP_SINUSOIDAL        ? "Sinusoidal"
                         : plane.kind == MAP_EQUIRECTANGULAR ? "Equirectangular"
                                                             : "Polar Stereographic";
    // A match uses the table's spelling, so a label's "MARS" yields "Sinusoidal Mars
    // (IAU_2015:49900)"; otherwise the label's spelling stays.
    const std::string bodyTitle = bIau ? std::string(iau->name) : (body.empty() ? "unknown body" : body);
    std::string citation = std::string(method) + " " + bodyTitle;
    if (bIau)
        citation += " (IAU_2015:" + std::to_string(iau->code) + ")";

    std::vector<CGeoKey>& k = g.keys;
    k.push_back(Short(GTModelTypeGeoKey, ModelTypeProjected));
    // Pixel-is-area fits the geotransform, whose origin is the outer corner of the first pixel;
    // pixel-is-point would shift the map by half a pixel.
    k.push_back(Short(GTRasterTypeGeoKey, RasterPixelIsArea));
    k.push_back(Ascii(GTCitationGeoKey, citation));
    k.push_back(Short(GeographicTypeGeoKey, KvUserDefined));
    k.push_back(Ascii(GeogCitationGeoKey, "GCS Name = " + gcs + "|Datum = " + datum +
                                              "|Ellipsoid = " + ellipsoid + "|Primem = " + primem + "|"));
    k.push_back(Short(GeogGeodeticDatumGeoKey, KvUserDefined));
    k.push_back(Short(GeogAngularUnitsGeoKey, Angular_Degree));
    k.push_back(Short(GeogEllipsoidGeoKey, KvUserDefined));
    k.push_back(Double(GeogSemiMajorAxisGeoKey, plane.radius));
    // Equal semi-axes make the ellipsoid a sphere, the same one PointAt computes on.
    k.push_back(Double(GeogSemiMinorAxisGeoKey, plane.radius));
    k.push_back(Short(GeogPrimeMeridianGeoKey, KvUserDefined));
    k.push_back(Double(GeogPrimeMeridianLongGeoKey, 0.0));
    k.push_back(Short(ProjectedCSTypeGeoKey, KvUserDefined));
    k.push_back(Ascii(PCSCitationGeoKey, citation));
    k.push_back(Short(ProjectionGeoKey, KvUserDefined));
    k.push_back(Short(ProjLinearUnitsGeoKey, Linear_Meter));
    // The false origin stays zero because the geotransform's corner already holds the whole offset
    // from the projection's origin.
    k.push_back(Double(ProjFalseEastingGeoKey, 0.0));
    k.push_back(Double(ProjFalseNorthingGeoKey, 0.0));
    // West-positive labels need no case here, since GetPlane has already turned their centre
    // longitude into an eastward one.
    const double lon0 = Signed180(plane.centerLongitude);
    switch (plane.kind) {
    case MAP_SINUSOIDAL:
        k.push_back(Short(ProjCoordTransGeoKey, CT_Sinusoidal));
        k.push_back(Double(ProjCenterLongGeoKey, lon0));
        break;
    case MAP_EQUIRECTANGULAR:
        k.push_back(Short(ProjCoordTransGeoKey, CT_Equirectangular));
        // Northings count from the equator, as in PointAt, where latitude is y over the radius;
        // the map's centre latitude only sets the east-west scale, so it goes into the standard
        // parallel instead.
        k.push_back(Double(ProjCenterLatGeoKey, 0.0));
        k.push_back(Double(ProjStdParallel1GeoKey, plane.centerLatitude));
        k.push_back(Double(ProjCenterLongGeoKey, lon0));
        break;
    case MAP_POLAR_STEREOGRAPHIC:
        // The sphere's stereographic projection from the pole, true scale at the pole.
        k.push_back(Short(ProjCoordTransGeoKey, CT_PolarStereographic));
        // Only the sign of the centre latitude picks the pole, and zero counts as north; this must
        // agree with the same test in PointAt.
        k.push_back(Double(ProjNatOriginLatGeoKey, plane.centerLatitude >= 0 ? 90.0 : -90.0));
        k.push_back(Double(ProjStraightVertPoleLongGeoKey, lon0));
        k.push_back(Double(ProjScaleAtNatOriginGeoKey, 1.0));
        break;
    }
    return g;
}
