#include "info/MapProjection.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

namespace {
constexpr double kPi = 3.14159265358979323846;
double Radians(double degrees) {
    return degrees * kPi / 180.0;
}
double Degrees(double radians) {
    return radians * 180.0 / kPi;
}

// 0 <= result < 360.
double Wrap360(double degrees) {
    double d = std::fmod(degrees, 360.0);
    if (d < 0)
        d += 360.0;
    return d >= 360.0 ? 0.0 : d;
}

std::string Unquoted(const std::string& text) {
    std::string out;
    for (char c : text)
        if (c != '"' && c != '\'')
            out += c;
    size_t b = out.find_first_not_of(" \t");
    size_t e = out.find_last_not_of(" \t");
    return b == std::string::npos ? std::string() : out.substr(b, e - b + 1);
}

std::string Upper(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Map scale in metres per pixel: the unit's first word decides (M, METER(S): metres; CM:
// centimetres; anything else, or no unit: kilometres, the PDS default for MAP_SCALE).
std::optional<double> ScaleMetres(const std::string& text) {
    auto value = ParseLabelNumber(text);
    if (!value || *value <= 0)
        return std::nullopt;
    std::string unit = ParseLabelUnit(text);
    std::string first = unit.substr(0, unit.find_first_of("/ "));
    if (first == "M" || first == "METER" || first == "METERS" || first == "METRE" || first == "METRES")
        return *value;
    if (first == "CM")
        return *value / 100.0;
    return *value * 1000.0;
}

// A radius in metres; kilometres unless the unit says metres.
std::optional<double> RadiusMetres(const std::string& text) {
    auto value = ParseLabelNumber(text);
    if (!value || *value <= 0)
        return std::nullopt;
    std::string unit = ParseLabelUnit(text);
    if (unit == "M" || unit == "METER" || unit == "METERS")
        return *value;
    return *value * 1000.0;
}

std::optional<EMapProjectionKind> KindOf(const std::string& text) {
    std::string type = Upper(Unquoted(text));
    for (char& c : type)
        if (c == '_')
            c = ' ';
    if (type == "SINUSOIDAL")
        return MAP_SINUSOIDAL;
    if (type == "EQUIRECTANGULAR" || type == "SIMPLE CYLINDRICAL" || type == "EQUIDISTANT")
        return MAP_EQUIRECTANGULAR;
    if (type == "POLAR STEREOGRAPHIC")
        return MAP_POLAR_STEREOGRAPHIC;
    return std::nullopt;
}

// The Magellan map catalogue's equations scale pixels per degree on its 6051.0 km reference sphere
// (2 pi 6051000 / (360 x pixel size)), not on the A_AXIS_RADIUS its labels carry; with the labels'
// radius the framelets' own corner coordinates come out several pixels off.
constexpr double kMagellanReferenceRadius = 6051000.0;
} // namespace

std::optional<double> ParseLabelNumber(const std::string& text) {
    std::string t = Unquoted(text);
    if (t.empty())
        return std::nullopt;
    const char* begin = t.c_str();
    char* end = nullptr;
    double value = std::strtod(begin, &end);
    if (end == begin || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::string ParseLabelUnit(const std::string& text) {
    size_t open = text.find('<');
    if (open == std::string::npos)
        return {};
    size_t close = text.find('>', open);
    if (close == std::string::npos)
        return {};
    return Upper(Unquoted(text.substr(open + 1, close - open - 1)));
}

std::optional<CMapProjection> CMapProjection::FromKeywords(const Lookup& lookup, bool bCatalogue) {
    auto kind = KindOf(lookup("MAP_PROJECTION_TYPE"));
    auto radiusA = RadiusMetres(lookup("A_AXIS_RADIUS"));
    auto scale = ScaleMetres(lookup("MAP_SCALE"));
    auto resolution = ParseLabelNumber(lookup("MAP_RESOLUTION"));
    if (!kind || !radiusA || (!scale && !(resolution && *resolution > 0)))
        return std::nullopt;

    CMapProjection p;
    p.m_kind = *kind;
    p.m_fCenterLat = ParseLabelNumber(lookup("CENTER_LATITUDE")).value_or(0.0);
    p.m_fCenterLon = ParseLabelNumber(lookup("CENTER_LONGITUDE")).value_or(0.0);
    p.m_bPositiveWest = Upper(Unquoted(lookup("POSITIVE_LONGITUDE_DIRECTION"))) == "WEST";
    p.m_fRadius = *radiusA;
    // A polar stereographic map of planetocentric latitudes lies on the polar-radius sphere.
    if (p.m_kind == MAP_POLAR_STEREOGRAPHIC) {
        auto radiusC = RadiusMetres(lookup("C_AXIS_RADIUS"));
        if (radiusC && Upper(Unquoted(lookup("COORDINATE_SYSTEM_NAME"))) == "PLANETOCENTRIC")
            p.m_fRadius = *radiusC;
    }

    if (bCatalogue) {
        auto lineOffset = ParseLabelNumber(lookup("X_AXIS_PROJECTION_OFFSET"));
        auto sampleOffset = ParseLabelNumber(lookup("Y_AXIS_PROJECTION_OFFSET"));
        if (!lineOffset || !sampleOffset)
            return std::nullopt;
        double pixelsPerDegree = resolution ? *resolution : 0.0;
        if (scale) {
            double radius = std::fabs(p.m_fRadius - kMagellanReferenceRadius) < 5000.0
                                ? kMagellanReferenceRadius
                                : p.m_fRadius;
            pixelsPerDegree = 2.0 * kPi * radius / (360.0 * *scale);
            p.m_fCatalogueMetres = *scale;
        } else if (p.m_fRadius > 0 && pixelsPerDegree > 0) {
            p.m_fCatalogueMetres = 2.0 * kPi * p.m_fRadius / (360.0 * pixelsPerDegree);
        }
        // The catalogue's equations (latitude = (offset + 1 - line) / scale, longitude along the
        // parallel = (sample - offset - 0.5) / (scale cos latitude)) are the sinusoidal projection of
        // the label's sphere with pixels of 2 pi R / (360 scale) metres: the outer corner of line 1,
        // sample 1 lies at x = -sample offset, y = line offset + 0.5 pixels.
        p.m_kind = MAP_SINUSOIDAL;
        const double metres = 2.0 * kPi * p.m_fRadius / (360.0 * pixelsPerDegree);
        p.m_fResX = p.m_fResY = metres;
        p.m_fX0 = -*sampleOffset * metres;
        p.m_fY0 = (*lineOffset + 0.5) * metres;
        return p;
    }

    auto lineOffset = ParseLabelNumber(lookup("LINE_PROJECTION_OFFSET"));
    auto sampleOffset = ParseLabelNumber(lookup("SAMPLE_PROJECTION_OFFSET"));
    if (!lineOffset || !sampleOffset)
        return std::nullopt;
    // Only MAP_RESOLUTION: pixels per degree at the point of true scale, on the sphere.
    double metres = scale ? *scale : 2.0 * kPi * p.m_fRadius / (360.0 * *resolution);
    // The offsets place the projection origin relative to the centre of line 1, sample 1, so the
    // outer corner of the first pixel lies at -(offset + 0.5) pixels from it.
    p.m_fResX = p.m_fResY = metres;
    p.m_fX0 = -(*sampleOffset + 0.5) * metres;
    p.m_fY0 = (*lineOffset + 0.5) * metres;
    return p;
}

CMapProjection CMapProjection::FromCorner(EMapProjectionKind kind, double radiusMetres, double centerLatitude,
                                          double centerLongitude, double upperLeftX, double upperLeftY,
                                          double resolutionX, double resolutionY, bool bPositiveWest) {
    CMapProjection p;
    p.m_kind = kind;
    p.m_fRadius = radiusMetres;
    p.m_fCenterLat = centerLatitude;
    p.m_fCenterLon = centerLongitude;
    p.m_fX0 = upperLeftX;
    p.m_fY0 = upperLeftY;
    p.m_fResX = resolutionX;
    p.m_fResY = resolutionY;
    p.m_bPositiveWest = bPositiveWest;
    return p;
}

std::optional<std::pair<double, double>> CMapProjection::PixelSizeMetres() const {
    // The catalogue's own scale: its plane's metres lie on the label's sphere, not its reference one.
    if (m_fCatalogueMetres > 0)
        return m_fCatalogueMetres > 0 ? std::optional(std::pair{m_fCatalogueMetres, m_fCatalogueMetres})
                                      : std::nullopt;
    const double x = std::fabs(m_fResX), y = std::fabs(m_fResY);
    if (!(x > 0) || !(y > 0) || !std::isfinite(x) || !std::isfinite(y))
        return std::nullopt;
    return std::pair{x, y};
}

std::optional<CGeoPoint> CMapProjection::PointAt(double line, double sample) const {
    double lat = 0.0;
    double dlon = 0.0; // degrees east of the centre longitude
    if (m_fRadius <= 0)
        return std::nullopt;
    const double x = m_fX0 + (sample - 0.5) * m_fResX;
    const double y = m_fY0 - (line - 0.5) * m_fResY;
    const double R = m_fRadius;
    switch (m_kind) {
    case MAP_SINUSOIDAL: {
        lat = Degrees(y / R);
        double c = std::cos(Radians(lat));
        if (std::fabs(lat) > 90.0 || c <= 0.0)
            return std::nullopt;
        dlon = Degrees(x / (R * c));
        if (std::fabs(dlon) > 180.0)
            return std::nullopt;
        break;
    }
    case MAP_EQUIRECTANGULAR: {
        lat = Degrees(y / R);
        double c = std::cos(Radians(m_fCenterLat));
        if (std::fabs(lat) > 90.0 || c <= 0.0)
            return std::nullopt;
        dlon = Degrees(x / (R * c));
        break;
    }
    case MAP_POLAR_STEREOGRAPHIC: {
        const double rho = std::hypot(x, y);
        const double colat = Degrees(2.0 * std::atan(rho / (2.0 * R)));
        if (m_fCenterLat >= 0) {
            lat = 90.0 - colat;
            dlon = Degrees(std::atan2(x, -y));
        } else {
            lat = -90.0 + colat;
            dlon = Degrees(std::atan2(x, y));
        }
        break;
    }
    }
    // The map's x grows eastwards; a west-positive label counts its longitudes the other way.
    double lon = m_bPositiveWest ? m_fCenterLon - dlon : m_fCenterLon + dlon;
    // Numbers of a label far beyond any body (or a point far beyond the map) reach no place.
    if (!std::isfinite(lat) || !std::isfinite(lon) || std::fabs(lat) > 90.0)
        return std::nullopt;
    lon = Wrap360(lon);
    if (m_bDomain180 && lon > 180.0)
        lon -= 360.0;
    return CGeoPoint{lat, lon};
}

CMapPlane CMapProjection::GetPlane() const {
    CMapPlane plane;
    plane.kind = m_kind;
    plane.radius = m_fRadius;
    plane.centerLatitude = m_fCenterLat;
    // lon = centre - dlon counted westwards is -centre + dlon counted eastwards.
    plane.centerLongitude = Wrap360(m_bPositiveWest ? -m_fCenterLon : m_fCenterLon);
    plane.geoTransform[0] = m_fX0;
    plane.geoTransform[1] = m_fResX;
    plane.geoTransform[2] = 0.0;
    plane.geoTransform[3] = m_fY0;
    plane.geoTransform[4] = 0.0;
    plane.geoTransform[5] = -m_fResY;
    return plane;
}
