// The FITS path: the bytes as a .fits file, read by CFITSIO into the layout of each of its images (the
// header cards, BITPIX, BSCALE/BZERO, BLANK, the axes), then the values of a small image through the
// format's source. A file CFITSIO refuses must end in a message, never a crash or an unbounded
// allocation.
#include "formats/fits/FitsFormat.h"
#include "raster/Raster.h"
#include "raster/RasterSource.h"
#include "support/FuzzSupport.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = (fuzz::WorkDir() / "f.fits").string();
    fuzz::WriteFile(path, std::string_view(reinterpret_cast<const char*>(data), size));
    const CFitsFormat format;
    const std::string head = ReadProbeBytes(path);
    if (!format.Accepts(path, head))
        return 0;
    for (int array = 0; array < 4; ++array) {
        try {
            const RasterLayout l = format.ReadArrayLayout(path, head, array);
            const uint64_t bytes =
                uint64_t(l.m_nLines) * uint64_t(l.m_nSamples) * uint64_t(SampleBytes(l.m_eType));
            if (bytes > (uint64_t(16) << 20))
                continue;
            const auto source = format.OpenSource(l, 0);
            std::vector<uint8_t> values(static_cast<size_t>(bytes));
            source->ReadRegion(0, source->Whole(), 1, values.data());
        } catch (const CRasterError&) {
            // Refused with a message, as the open does.
        }
    }
    return 0;
}
