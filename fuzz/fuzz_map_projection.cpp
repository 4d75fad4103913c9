// Map projections from outside labels: the bytes as a PDS3 label's IMAGE_MAP_PROJECTION (or the
// Magellan catalogue) and as a PDS4 label's Cartography, each asked for points across and far
// beyond the image, where every answer must be a finite latitude and a longitude in 0 ... 360.
#include "info/PixelProbe.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {
void Check(const std::optional<CMapProjection>& projection) {
    if (!projection)
        return;
    for (double line : {-1e9, -1.0, 0.0, 0.5, 1.0, 512.0, 1e6, 1e300})
        for (double sample : {-1e9, 0.0, 1.0, 1024.0, 1e300}) {
            const auto p = projection->PointAt(line, sample);
            if (p && (!std::isfinite(p->latitude) || !(p->longitude >= 0.0 && p->longitude < 360.0)))
                std::abort();
        }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    Check(OdlProjectionFromText(text));
    Check(Pds4ProjectionFromText(text));
    return 0;
}
