// The PDS4 open: the bytes split at a "--DATA--" line into the label F.xml and its data file F.img
// (the whole input is the label when there is no such line), opened as a document with automatic
// brightness on, each further array and band shown in turn and summarised as the Image Info window
// does. Labels that claim more than a fuzzing run's memory are only checked for their refusal.
#include "formats/pds4/PDS4Format.h"
#include "raster/Raster.h"
#include "support/FuzzSupport.h"

#include <filesystem>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Services services;
    const std::filesystem::path label = fuzz::WorkDir() / "F.xml";
    const std::filesystem::path image = fuzz::WorkDir() / "F.img";
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    constexpr std::string_view mark = "--DATA--\n";
    const size_t p = bytes.find(mark);
    fuzz::WriteFile(label, bytes.substr(0, p));
    fuzz::WriteFile(image, p == std::string_view::npos ? std::string_view() : bytes.substr(p + mark.size()));

    const CPDS4Format format;
    const std::string head = ReadProbeBytes(label.string());
    if (!format.Accepts(label.string(), head))
        return 0;
    try {
        const RasterLayout layout = format.ReadLayout(label.string(), head);
        const uint64_t values = uint64_t(layout.m_nLines) * uint64_t(layout.m_nSamples) *
                                uint64_t(layout.m_nBands) * uint64_t(SampleBytes(layout.m_eType));
        if (values > (uint64_t(64) << 20))
            return 0;
        for (size_t a = 1; a < layout.m_vecArrays.size() && a < 4; ++a)
            (void)format.ReadArrayLayout(label.string(), head, static_cast<int>(a));
    } catch (const CRasterError&) {
        // Refused with a message, as the open will be.
    }
    CPDSImgDoc doc;
    if (doc.OnOpenDocument(label.string())) {
        (void)BuildLabelSummary(doc.GetLabel());
        if (const CRaster* raster = doc.GetRaster())
            for (int64_t b = 1; b < raster->GetBands() && b < 4; ++b)
                doc.SelectBand(b);
        // Only arrays small enough for a fuzzing run are shown.
        for (int a = 1; a < static_cast<int>(doc.GetArrays().size()) && a < 4; ++a) {
            const std::vector<int64_t>& shape = doc.GetArrays()[size_t(a)].m_vecShape;
            uint64_t n = 8;
            for (int64_t e : shape)
                n = e > 0 && n <= (uint64_t(64) << 20) / uint64_t(e) ? n * uint64_t(e) : UINT64_MAX;
            if (n <= (uint64_t(64) << 20))
                doc.SelectArray(a);
        }
    }
    return 0;
}
