// The GeoTIFF description of a map against PROJ: the plane the writer describes, inverted by PROJ's
// own projections, lands where the readout (PointAt) says; the IAU 2015 spheres of the body table are
// those of PROJ's database.
#include "info/MapGeoKeys.h"

#include <gtest/gtest.h>
#include <proj.h>

#include <cmath>
#include <map>
#include <string>

namespace {
using Keywords = std::map<std::string, std::string>;

CMapProjection::Lookup LookupIn(const Keywords& k) {
    // The map is captured by value, because callers pass temporaries that are gone before the
    // lookup is used. A missing keyword gives an empty string, as there is no other way to report
    // it.
    return [k](const std::string& key) {
        auto it = k.find(key);
        return it == k.end() ? std::string() : it->second;
    };
}

// Owns the PROJ context for one test. Objects created in it must be destroyed first, which is why
// the tests call proj_destroy before this goes out of scope.
struct ProjContext {
    PJ_CONTEXT* ctx = proj_context_create();
    ~ProjContext() { proj_context_destroy(ctx); }
};

// PROJ's definition of the plane: the same kinds, parameters and sphere as the GeoTIFF keys say.
std::string ProjDefinition(const CMapPlane& p) {
    // A single radius makes PROJ calculate on a sphere. The numbers are written with six decimals,
    // enough for a centre such as 325.3829.
    const std::string R = " +R=" + std::to_string(p.radius),
                      lon = " +lon_0=" + std::to_string(p.centerLongitude);
    // The centre latitude has a different part in each kind: the sinusoidal definition does
    // without it, the equirectangular one takes it as the parallel of true scale, and the polar
    // one takes just its sign, to choose the pole.
    switch (p.kind) {
    case MAP_SINUSOIDAL:
        return "+proj=sinu" + lon + R;
    case MAP_EQUIRECTANGULAR:
        return "+proj=eqc +lat_ts=" + std::to_string(p.centerLatitude) + lon + R;
    case MAP_POLAR_STEREOGRAPHIC:
        return std::string("+proj=stere +lat_0=") +
               (p.centerLatitude >= 0 ? "90 +lat_ts=90" : "-90 +lat_ts=-90") + lon + R;
    }
    return {};
}

struct Case {
    const char* name;
    Keywords keywords;
    // Passed on to FromKeywords. It is true for the Magellan case, whose offsets are given by the
    // X_AXIS and Y_AXIS keywords instead of the line and sample ones.
    bool bCatalogue;
};

class PlaneAgainstProj : public ::testing::TestWithParam<Case> {};

// Goes from pixel to position in two ways: directly through PointAt, and through the plane's
// geotransform followed by PROJ's inverse projection. A wrong offset, sign or radius in either one
// makes them disagree.
TEST_P(PlaneAgainstProj, PixelCentresInvertToTheReadoutsPoint) {
    const Case& c = GetParam();
    const auto projection = CMapProjection::FromKeywords(LookupIn(c.keywords), c.bCatalogue);
    ASSERT_TRUE(projection);
    const CMapPlane plane = projection->GetPlane();
    ProjContext proj;
    PJ* pj = proj_create(proj.ctx, ProjDefinition(plane).c_str());
    ASSERT_NE(pj, nullptr) << ProjDefinition(plane);
    // PointAt may have no answer for a pixel, and such pixels are skipped. The count makes sure
    // that a case does not pass because all nine were skipped.
    int checked = 0;
    for (double line : {1.0, 17.0, 400.0})
        for (double sample : {1.0, 33.0, 900.0}) {
            const auto point = projection->PointAt(line, sample);
            if (!point)
                continue;
            // The transform starts at the outer corner of the first pixel, while lines and samples
            // count from 1 at pixel centres, hence the half. With 250 m pixels, sample 1 lies 125
            // m from the edge.
            const double x = plane.geoTransform[0] + (sample - 0.5) * plane.geoTransform[1];
            const double y = plane.geoTransform[3] + (line - 0.5) * plane.geoTransform[5];
            PJ_COORD in = proj_coord(x, y, 0, 0);
            PJ_COORD out = proj_trans(pj, PJ_INV, in);
            // The inverse of a plain projection gives radians, and the readout gives degrees.
            const double lat = proj_todeg(out.lp.phi);
            // PROJ counts longitude positive to the east, so the sign is turned for maps that
            // count to the west.
            double lon = proj_todeg(out.lp.lam);
            if (projection->IsPositiveWest())
                lon = -lon;
            // Longitudes can differ by whole turns and mean the same place: -160 against 200 is
            // -360, which the remainder brings to 0.
            const double dlon = std::remainder(lon - point->longitude, 360.0);
            // A billionth of a degree is about 0.06 mm on the ground for the Mars radius used
            // here, so this leaves room for rounding and nothing more.
            EXPECT_NEAR(lat, point->latitude, 1e-9) << c.name << " line " << line << " sample " << sample;
            EXPECT_NEAR(dlon, 0.0, 1e-9) << c.name << " line " << line << " sample " << sample;
            ++checked;
        }
    proj_destroy(pj);
    EXPECT_GT(checked, 0) << c.name;
    // The keys carry the same plane.
    const auto georeference = MapGeoreference(*projection);
    ASSERT_TRUE(georeference);
    // Compared exactly and not within a tolerance, since the georeference has to carry the plane's
    // own numbers.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(georeference->geoTransform[i], plane.geoTransform[i]);
}

// The last argument is the value of the longitude direction, EAST or WEST, not a flag.
Keywords Map(const std::string& type, const std::string& lat, const std::string& lon,
             const std::string& west) {
    // Lengths keep their units in angle brackets, as labels write them, so the reading of units is
    // tested along the way.
    return {{"MAP_PROJECTION_TYPE", type},
            {"A_AXIS_RADIUS", "3396.19 <KM>"},
            {"C_AXIS_RADIUS", "3376.2 <KM>"},
            {"COORDINATE_SYSTEM_NAME", "PLANETOCENTRIC"},
            {"POSITIVE_LONGITUDE_DIRECTION", west},
            {"CENTER_LATITUDE", lat},
            {"CENTER_LONGITUDE", lon},
            {"MAP_SCALE", "0.25 <KM/PIXEL>"},
            {"LINE_PROJECTION_OFFSET", "-2400.5"},
            {"SAMPLE_PROJECTION_OFFSET", "120"}};
}

Keywords Catalogue() {
    // The Magellan framelet FF17's numbers.
    return {{"MAP_PROJECTION_TYPE", "SINUSOIDAL"},
            {"MAP_RESOLUTION", "1407.4 <PIXEL/DEG>"},
            {"MAP_SCALE", "75 <M/PIXEL>"},
            {"X_AXIS_PROJECTION_OFFSET", "-40708"},
            {"Y_AXIS_PROJECTION_OFFSET", "4096"},
            {"A_AXIS_RADIUS", "6051.92 <KM>"},
            {"POSITIVE_LONGITUDE_DIRECTION", "EAST"},
            {"CENTER_LATITUDE", "0.0"},
            {"CENTER_LONGITUDE", "325.3829"}};
}

INSTANTIATE_TEST_SUITE_P(
    Maps, PlaneAgainstProj,
    ::testing::Values(Case{"sinusoidal", Map("SINUSOIDAL", "0", "200", "EAST"), false},
                      Case{"sinusoidal west", Map("SINUSOIDAL", "0", "200", "WEST"), false},
                      Case{"equirectangular", Map("EQUIRECTANGULAR", "30", "10", "EAST"), false},
                      Case{"equirectangular west", Map("SIMPLE_CYLINDRICAL", "-12.5", "350", "WEST"), false},
                      Case{"north polar", Map("POLAR_STEREOGRAPHIC", "90", "0", "EAST"), false},
                      Case{"south polar west", Map("POLAR STEREOGRAPHIC", "-90", "45", "WEST"), false},
                      Case{"magellan catalogue", Catalogue(), true}),
    [](const auto& info) {
        std::string n = info.param.name;
        // Test names may hold just letters, digits and underscores, so "south polar west" becomes
        // south_polar_west. Case names must still differ after this change.
        for (char& c : n)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return n;
    });

TEST(IauBodies, AreTheSpheresOfProjsDatabase) {
    ProjContext proj;
    size_t count = 0;
    const CIauBody* bodies = IauBodies(count);
    // An empty table would let the loop below pass without checking a single body.
    ASSERT_GT(count, 0u);
    for (size_t i = 0; i < count; ++i) {
        const std::string code = std::to_string(bodies[i].code);
        PJ* crs = proj_create_from_database(proj.ctx, "IAU_2015", code.c_str(), PJ_CATEGORY_CRS, 0, nullptr);
        ASSERT_NE(crs, nullptr) << bodies[i].name;
        // The table's name must be spelled as in the database, because the citations are compared
        // with the same wording further down.
        EXPECT_EQ(std::string(proj_get_name(crs)),
                  std::string(bodies[i].name) + " (2015) - Sphere / Ocentric");
        PJ* ellipsoid = proj_get_ellipsoid(proj.ctx, crs);
        ASSERT_NE(ellipsoid, nullptr);
        double a = 0, b = 0, invf = 0;
        int computed = 0;
        proj_ellipsoid_get_parameters(proj.ctx, ellipsoid, &a, &b, &computed, &invf);
        // Both half axes must equal the one radius of the table exactly, which also shows that the
        // database entry is a sphere.
        EXPECT_EQ(a, bodies[i].radius) << bodies[i].name;
        EXPECT_EQ(b, bodies[i].radius) << bodies[i].name;
        proj_destroy(ellipsoid);
        proj_destroy(crs);
    }
}

// Returns the text of the first key with this id, or an empty string if there is none, so that a
// missing key fails the comparison in the caller.
std::string Citation(const CTiffGeoreference& g, uint16_t id) {
    for (const CGeoKey& k : g.keys)
        if (k.id == id)
            return k.text;
    return {};
}

TEST(MapGeoreference, NamesTheIauSphereOnlyWhereTheRadiusIsItsOwn) {
    auto mars = CMapProjection::FromKeywords(LookupIn(Map("SINUSOIDAL", "0", "0", "EAST")), false);
    ASSERT_TRUE(mars);
    // The quotes belong to the value, as in a label; the citation below comes out without them.
    mars->SetBody("\"MARS\"");
    const auto iau = MapGeoreference(*mars);
    ASSERT_TRUE(iau);
    EXPECT_EQ(Citation(*iau, 2049), "GCS Name = Mars (2015) - Sphere / Ocentric|Datum = Mars (2015) - Sphere|"
                                    "Ellipsoid = Mars (2015) - Sphere|Primem = Reference Meridian|");
    EXPECT_NE(Citation(*iau, 1026).find("IAU_2015:49900"), std::string::npos);

    // Venus of the Magellan labels (6051.92 km) is not the IAU sphere (6051.8 km): its own name and radius.
    auto venus = CMapProjection::FromKeywords(LookupIn(Catalogue()), true);
    ASSERT_TRUE(venus);
    venus->SetBody("VENUS");
    const auto own = MapGeoreference(*venus);
    ASSERT_TRUE(own);
    EXPECT_EQ(Citation(*own, 2049),
              "GCS Name = GCS_VENUS|Datum = D_VENUS|Ellipsoid = VENUS|Primem = Reference_Meridian|");
    // Stays zero if no key 2057 is found, which then fails the check. The key holds the radius in
    // metres, so 6051.92 km becomes 6051920.
    double major = 0;
    for (const CGeoKey& k : own->keys)
        if (k.id == 2057)
            major = k.doubleValue;
    EXPECT_EQ(major, 6051920.0);
}

} // namespace

namespace {
TEST(MapGeoreference, RefusesAPlaneBeyondAnyNumber) {
    Keywords k = Map("SINUSOIDAL", "0", "0", "EAST");
    // 1e307 km is 1e310 m, beyond the largest double of about 1.8e308. The projection itself is
    // still created; the refusal comes from MapGeoreference, which also fills in the reason.
    k["MAP_SCALE"] = "1e307 <KM/PIXEL>"; // metres past the largest double
    const auto projection = CMapProjection::FromKeywords(LookupIn(k), false);
    ASSERT_TRUE(projection);
    std::string reason;
    EXPECT_FALSE(MapGeoreference(*projection, &reason));
    EXPECT_NE(reason, "");
}
} // namespace
