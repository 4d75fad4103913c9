// Latitude and longitude of an image point from a label's map projection: the IMAGE_MAP_PROJECTION
// object of PDS3 labels, the older IMAGE_MAP_PROJECTION_CATALOG object of the Magellan MIDRs, and a
// map described by its upper-left corner and pixel size (PDS4 cartography). Spherical bodies;
// planetocentric latitude; longitude in 0 ... 360 in the label's positive direction.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>

struct CGeoPoint {
    double latitude = 0.0;
    double longitude = 0.0;
};

enum EMapProjectionKind { MAP_SINUSOIDAL, MAP_EQUIRECTANGULAR, MAP_POLAR_STEREOGRAPHIC };

// The map as a plane: the projection, its sphere and the affine transform from pixel corners to plane
// metres, the one description both the readout (PointAt) and the GeoTIFF writer work from.
struct CMapPlane {
    EMapProjectionKind kind = MAP_SINUSOIDAL;
    double radius = 0.0;          // metres: the sphere the plane is projected from
    double centerLatitude = 0.0;  // degrees: latitude of true scale (equirectangular), pole (polar)
    double centerLongitude = 0.0; // degrees east, 0 ... 360: the central meridian
    // x = geoTransform[0] + column * geoTransform[1], y = geoTransform[3] + row * geoTransform[5], for
    // 0-based column and row of pixel corners (so the outer corner of the first pixel is at 0, 0).
    double geoTransform[6] = {0.0, 1.0, 0.0, 0.0, 0.0, -1.0};
};

class CMapProjection {
public:
    // The value text of a keyword of the projection object as the label holds it (quotes and a
    // "<unit>" may be there); empty when the keyword is absent.
    using Lookup = std::function<std::string(const std::string& keyword)>;

    // The projection the keywords describe; none when the type is not one of the three kinds or a
    // number it needs is missing. bCatalogue: the IMAGE_MAP_PROJECTION_CATALOG form, whose
    // X_AXIS_PROJECTION_OFFSET runs along lines and Y_AXIS_PROJECTION_OFFSET along samples.
    static std::optional<CMapProjection> FromKeywords(const Lookup& lookup, bool bCatalogue);

    // A map given by the outer corner of its first pixel and the pixel size in metres (x grows with
    // samples, y falls with lines), as PDS4 cartography describes it.
    static CMapProjection FromCorner(EMapProjectionKind kind, double radiusMetres, double centerLatitude,
                                     double centerLongitude, double upperLeftX, double upperLeftY,
                                     double resolutionX, double resolutionY, bool bPositiveWest);

    // The point at 1-based line and sample (their centre for whole numbers); none off the map.
    std::optional<CGeoPoint> PointAt(double line, double sample) const;

    // Longitudes in -180 ... 180 (ISIS LongitudeDomain = 180) rather than 0 ... 360.
    void SetDomain180(bool bDomain180) { m_bDomain180 = bDomain180; }
    // Size of a pixel in metres along samples and along lines (the map scale); none when unknown.
    std::optional<std::pair<double, double>> PixelSizeMetres() const;

    EMapProjectionKind GetKind() const { return m_kind; }
    bool IsPositiveWest() const { return m_bPositiveWest; }
    // The plane PointAt inverts; longitudes counted eastwards whatever the label's direction.
    CMapPlane GetPlane() const;

    // The body the map lies on, as the label names it (TARGET_NAME, PDS4 Target_Identification);
    // empty when the label names none.
    const std::string& GetBody() const { return m_strBody; }
    void SetBody(const std::string& body) { m_strBody = body; }

private:
    EMapProjectionKind m_kind = MAP_SINUSOIDAL;
    bool m_bPositiveWest = false;
    bool m_bDomain180 = false;
    std::string m_strBody;
    double m_fRadius = 0.0;    // metres
    double m_fCenterLat = 0.0; // degrees
    double m_fCenterLon = 0.0; // degrees, in the label's positive direction
    // Plane coordinates: x = m_fX0 + (sample - 0.5) * m_fResX, y = m_fY0 - (line - 0.5) * m_fResY.
    double m_fX0 = 0.0, m_fY0 = 0.0, m_fResX = 0.0, m_fResY = 0.0;
    double m_fCatalogueMetres = 0.0; // the catalogue form's map scale in metres per pixel; 0 otherwise
};

// Numbers in label values: the leading number of the text (quotes skipped), and the unit written
// after it in angle brackets, upper-cased (empty when there is none).
std::optional<double> ParseLabelNumber(const std::string& text);
std::string ParseLabelUnit(const std::string& text);
