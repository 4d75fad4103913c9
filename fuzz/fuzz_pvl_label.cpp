// The ISIS3 PVL label read with the ODL grammar, and the cube layout it yields: the bytes as label
// text, parsed to its End and turned into a layout as an open would (a ^Core file looked up beside it).
#include "formats/isis/IsisFormat.h"
#include "formats/odl/OdlLabel.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    (void)StartsWithIsisLabel(text);
    size_t end = 0;
    const COdlObject root = ParseOdl(text, &end);
    if (end > size)
        std::abort();
    try {
        const RasterLayout l = IsisLayoutFromLabel(root, (fuzz::WorkDir() / "c.cub").string(), end);
        // The tile arithmetic over the whole cube stays inside the sizes the check allowed.
        if (l.m_tiling &&
            l.TileStart(l.m_nBands - 1, l.TilesDown() - 1, l.TilesAcross() - 1) + l.TileBytes() >
                l.m_nOffset + l.DataBytes())
            std::abort();
    } catch (const CRasterError&) {
        // Refused with a message, as the open does.
    }
    return 0;
}
