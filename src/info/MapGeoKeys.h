// The GeoTIFF description of a map: the same plane the readout inverts (CMapProjection::GetPlane),
// on the body's sphere. Where the body and its radius are those of an IAU 2015 sphere the
// coordinate system carries that system's names (as "IAU_2015:49900", Mars (2015) - Sphere /
// Ocentric, would be written); otherwise it is a user-defined one named after the body with the
// label's radius. GeoTIFF keys have no place for an authority other than EPSG, so the IAU code is
// kept in the citation.
#pragma once

#include "display/TiffWriter.h"
#include "info/MapProjection.h"

#include <optional>
#include <string>

// A body of the IAU 2015 report: its name as the codes name it, the code of its spherical
// planetocentric system and that sphere's radius in metres.
struct CIauBody {
    const char* name;
    long code;
    double radius;
};

// The bodies known by name (case ignored; "MARS", "Mars"); none for any other.
const CIauBody* FindIauBody(const std::string& name);
// Every body of the table, for the tests that hold it against PROJ's database.
const CIauBody* IauBodies(size_t& count);

// The keys and the geotransform; none when the map cannot be written as GeoTIFF, with why in reason.
std::optional<CTiffGeoreference> MapGeoreference(const CMapProjection& projection,
                                                 std::string* reason = nullptr);
