// The PDS3 ^QUBE label (ISIS2 cubes and the spectral cubes of the PDS3 archives) and the layout it
// yields: the bytes as label text, parsed to its END and turned into a cube layout as an open would.
// The steps of a layout that passes the check must keep every value inside the extent it claims.
#include "formats/odl/OdlLabel.h"
#include "formats/odl/Pds3Format.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    (void)IsSfduQube(text);
    size_t end = 0;
    const COdlObject root = ParseOdl(text, &end);
    if (end > size)
        std::abort();
    try {
        const RasterLayout l = Pds3LayoutFromLabel(root, (fuzz::WorkDir() / "Q.LBL").string());
        if (l.m_steps && l.LineStart(l.m_nBands - 1, l.m_nLines - 1) +
                                 uint64_t(l.m_nSamples - 1) * l.SampleStep() +
                                 uint64_t(SampleBytes(l.m_eType)) >
                             l.m_nOffset + l.DataBytes())
            std::abort();
    } catch (const CRasterError&) {
        // Refused with a message, as the open does.
    }
    return 0;
}
