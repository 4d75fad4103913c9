// The modern open: the bytes as an image file (or, split at a "--IMAGE--" line, as a detached label
// and its image) opened as an uncompressed document with automatic brightness on, every band shown in
// turn and summarised as the Image Info window does. Labels that claim more than a fuzzing run's
// memory are only checked for their refusal, not opened.
#include "formats/Formats.h"
#include "raster/Raster.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Services services;
    const std::string image = fuzz::WriteImageInput(data, size);
    const std::string head = ReadProbeBytes(image);
    if (const CRasterFormat* format = FindRasterFormat(image, head)) {
        try {
            const RasterLayout layout = format->ReadLayout(image, head);
            const uint64_t values = uint64_t(layout.m_nLines) * uint64_t(layout.m_nSamples) *
                                    uint64_t(layout.m_nBands) * uint64_t(SampleBytes(layout.m_eType));
            if (values > (uint64_t(64) << 20))
                return 0;
        } catch (const CRasterError&) {
        }
    }
    CPDSImgDoc doc;
    if (doc.OnOpenDocument(image)) {
        (void)BuildLabelSummary(doc.GetLabel());
        if (const CRaster* raster = doc.GetRaster())
            for (int64_t b = 1; b < raster->GetBands() && b < 4; ++b)
                doc.SelectBand(b);
    }
    return 0;
}
