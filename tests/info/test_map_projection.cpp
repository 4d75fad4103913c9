// Coordinates under the pointer: the three projection kinds against an independent georeferencing
// of the same keywords (gdaltransform 3.6 on PDS3 labels carrying IMAGE_MAP_PROJECTION), and the
// Magellan catalogue form against the framelets' own corner coordinates.
#include "info/MapProjection.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {
using Keywords = std::map<std::string, std::string>;

// The returned function holds its own copy of the map, so it stays valid after the caller changes
// or drops its keywords. A key that is absent comes back as an empty string, which is how the
// erased keywords in RefusesWhatItCannotPlace reach FromKeywords.
CMapProjection::Lookup LookupIn(const Keywords& k) {
    return [k](const std::string& key) {
        auto it = k.find(key);
        return it == k.end() ? std::string() : it->second;
    };
}

Keywords Venus(const std::string& type, const std::string& lat, const std::string& lon,
               const std::string& scale, const std::string& lpo, const std::string& spo) {
    return {{"MAP_PROJECTION_TYPE", type},
            {"A_AXIS_RADIUS", "6051.92 <KM>"},
            {"C_AXIS_RADIUS", "6051.92 <KM>"},
            {"COORDINATE_SYSTEM_NAME", "PLANETOCENTRIC"},
            {"POSITIVE_LONGITUDE_DIRECTION", "EAST"},
            {"CENTER_LATITUDE", lat},
            {"CENTER_LONGITUDE", lon},
            {"MAP_SCALE", scale},
            {"LINE_PROJECTION_OFFSET", lpo},
            {"SAMPLE_PROJECTION_OFFSET", spo}};
}

struct GdalPoint {
    double line, sample, lat, lon;
};

struct GdalCase {
    const char* name;
    Keywords keywords;
    std::vector<GdalPoint> points;
};
} // namespace

// The equirectangular case differs from the simple cylindrical one in longitude only: 20.5 pixels
// west are 1.940811 degrees, and dividing by cos 30 makes them 2.241056, hence 10 - 2.241056 =
// 7.758944. At the poles the same corner pixel (-9.5 km, +9.5 km) turns opposite ways: 0 - 135 =
// 225 in the north, 30 - 45 = 345 in the south.
TEST(MapProjection, MatchesIndependentGeoreferencing) {
    // Points are 1-based pixel centres; the numbers are gdaltransform's, longitudes put in 0 ... 360.
    const GdalCase cases[] = {
        {"simple cylindrical",
         Venus("\"SIMPLE CYLINDRICAL\"", "0", "180", "10 <KM/PIXEL>", "10.5", "20.5"),
         {{1, 1, 0.994074087045705, 178.059188687196},
          {8, 4, 0.331358029015235, 178.343209854924},
          {5, 11, 0.615379196742579, 179.005925912954}}},
        {"equirectangular, true scale at 30",
         Venus("EQUIRECTANGULAR", "30", "10", "10 <KM/PIXEL>", "10.5", "20.5"),
         {{1, 1, 0.994074087045705, 7.75894413221323},
          {8, 4, 0.331358029015235, 8.0869035274991},
          {5, 11, 0.615379196742579, 8.85214211649946}}},
        {"sinusoidal",
         Venus("SINUSOIDAL", "0", "144.6882", "75 <M/PIXEL>", "-24579", "4095.5"),
         {{1, 1, -17.452390703926, 141.639852114972},
          {8, 4, -17.4573610743612, 141.642001974625},
          {5, 11, -17.4552309156033, 141.647247883938}}},
        {"polar stereographic, north",
         Venus("\"POLAR STEREOGRAPHIC\"", "90", "0", "1 <KM/PIXEL>", "9.5", "9.5"),
         {{1, 1, 89.8728056328941, 225.0},
          {8, 4, 89.9340673888899, 360.0 - 111.037511025422},
          {5, 11, 89.9477147313913, 174.805571092265}}},
        {"polar stereographic, south",
         Venus("\"POLAR STEREOGRAPHIC\"", "-90", "30", "1 <KM/PIXEL>", "9.5", "9.5"),
         {{1, 1, -89.8728056328941, 345.0},
          {8, 4, -89.9340673888899, 360.0 - 38.9624889745782},
          {5, 11, -89.9477147313913, 35.1944289077348}}},
    };
    for (const auto& c : cases) {
        auto projection = CMapProjection::FromKeywords(LookupIn(c.keywords), false);
        // The assertion has to come before the projection is dereferenced. It leaves the whole
        // test, so a refused case also skips the cases after it.
        ASSERT_TRUE(projection) << c.name;
        for (const auto& p : c.points) {
            auto point = projection->PointAt(p.line, p.sample);
            ASSERT_TRUE(point) << c.name;
            // At this radius 1e-6 degree is about 0.1 m on the ground, far below the smallest
            // pixel used here (75 m).
            EXPECT_NEAR(point->latitude, p.lat, 1e-6)
                << c.name << " line " << p.line << " sample " << p.sample;
            EXPECT_NEAR(point->longitude, p.lon, 1e-6)
                << c.name << " line " << p.line << " sample " << p.sample;
        }
    }
}

// Only the direction keyword changes, so the latitude must stay as in the east-positive case,
// while the longitude is mirrored about the centre meridian: 178.059189 becomes 181.940811.
TEST(MapProjection, WestPositiveLabelsCountLongitudeTheOtherWay) {
    Keywords k = Venus("\"SIMPLE CYLINDRICAL\"", "0", "180", "10 <KM/PIXEL>", "10.5", "20.5");
    k["POSITIVE_LONGITUDE_DIRECTION"] = "WEST";
    auto point = CMapProjection::FromKeywords(LookupIn(k), false)->PointAt(1, 1);
    ASSERT_TRUE(point);
    // 1.94 degrees west of the centre meridian in map x, i.e. a larger west longitude.
    EXPECT_NEAR(point->longitude, 180.0 + (180.0 - 178.059188687196), 1e-6);
    EXPECT_NEAR(point->latitude, 0.994074087045705, 1e-6);
}

// In the catalogue form the X offset runs along lines and the Y offset along samples, so xOffset
// fixes the latitude. The tolerance is tight enough to tell scales apart: 24579 lines at the
// stated 1407.4 pixels per degree would be 17.4641 degrees, about 13 pixels from the stated
// 17.4548.
TEST(MapProjection, MagellanCatalogueMatchesTheFrameletCorners) {
    // The IMAGE_MAP_PROJECTION_CATALOG objects of two real framelets (1024 x 1024) with the corner
    // coordinates they state; a half pixel is 1 / (2 x 1408) degree.
    struct Framelet {
        const char* name;
        const char* xOffset;
        const char* centerLon;
        double maxLat, minLat, minLon, maxLon;
    };
    const Framelet framelets[] = {
        {"FF01", "-24579", "144.6882", -17.4548, -18.1813, 141.6269, 142.4009},
        {"FF17", "-40708", "325.3829", -28.9092, -29.6357, 322.0367, 322.8903},
    };
    const double halfPixel = 0.5 / 1408.0;
    for (const auto& f : framelets) {
        Keywords k = {{"MAP_PROJECTION_TYPE", "SINUSOIDAL"},
                      {"MAP_RESOLUTION", "1407.4 <PIXEL/DEG>"},
                      {"MAP_SCALE", "75 <M/PIXEL>"},
                      {"X_AXIS_PROJECTION_OFFSET", f.xOffset},
                      {"Y_AXIS_PROJECTION_OFFSET", "4096"},
                      {"A_AXIS_RADIUS", "6051.92 <KM>"},
                      {"POSITIVE_LONGITUDE_DIRECTION", "EAST"},
                      {"CENTER_LATITUDE", "0.0"},
                      {"CENTER_LONGITUDE", f.centerLon}};
        auto projection = CMapProjection::FromKeywords(LookupIn(k), true);
        ASSERT_TRUE(projection) << f.name;
        // Both framelets lie south of the equator and west of their centre meridian, where a given
        // distance in x spans more longitude the further south it is. The greatest longitude is
        // therefore at the top right and the least at the bottom left, so two corners yield all
        // four limits.
        auto top = projection->PointAt(1, 1024);
        auto bottomLeft = projection->PointAt(1024, 1);
        ASSERT_TRUE(top && bottomLeft);
        EXPECT_NEAR(top->latitude, f.maxLat, halfPixel) << f.name;
        EXPECT_NEAR(bottomLeft->latitude, f.minLat, halfPixel) << f.name;
        EXPECT_NEAR(bottomLeft->longitude, f.minLon, halfPixel) << f.name;
        EXPECT_NEAR(top->longitude, f.maxLon, halfPixel) << f.name;
    }
}

TEST(MapProjection, RefusesWhatItCannotPlace) {
    Keywords good = Venus("SINUSOIDAL", "0", "0", "1", "0", "0");
    // The complete set must be accepted first; otherwise the refusals below would prove nothing
    // about the one keyword each of them changes.
    EXPECT_TRUE(CMapProjection::FromKeywords(LookupIn(good), false));
    for (const char* missing :
         {"MAP_PROJECTION_TYPE", "A_AXIS_RADIUS", "MAP_SCALE", "LINE_PROJECTION_OFFSET"}) {
        // Each round starts from a fresh copy, so exactly one keyword is absent at a time.
        Keywords k = good;
        k.erase(missing);
        EXPECT_FALSE(CMapProjection::FromKeywords(LookupIn(k), false)) << missing;
    }
    Keywords ortho = good;
    ortho["MAP_PROJECTION_TYPE"] = "ORTHOGRAPHIC";
    EXPECT_FALSE(CMapProjection::FromKeywords(LookupIn(ortho), false));
    Keywords bad = good;
    bad["MAP_SCALE"] = "N/A";
    EXPECT_FALSE(CMapProjection::FromKeywords(LookupIn(bad), false));
    // Far outside a sinusoidal map: no point.
    auto projection = CMapProjection::FromKeywords(LookupIn(good), false);
    // Half the equator is about 19013 km, so 1e9 pixels fall outside the map whether the bare
    // scale of 1 is taken as metres or as kilometres.
    EXPECT_FALSE(projection->PointAt(1, 1e9));
}

TEST(MapProjection, LabelNumbersAndUnits) {
    // Text after the number is ignored and enclosing apostrophes are skipped, but text without a
    // number must give no result, not zero. That is what lets a MAP_SCALE of N/A be refused above.
    EXPECT_EQ(ParseLabelNumber("75 <M/PIXEL>"), 75.0);
    EXPECT_EQ(ParseLabelNumber("'-24579'"), -24579.0);
    EXPECT_FALSE(ParseLabelNumber("'N/A'"));
    // Units come back in upper case, so callers can compare them with one spelling; a value
    // without a unit gives an empty text.
    EXPECT_EQ(ParseLabelUnit("6051.92 <km>"), "KM");
    EXPECT_EQ(ParseLabelUnit("6051.92"), "");
}
