// The VICAR label parser and the layout it yields: the bytes as the start of a VICAR file.
#include "formats/vicar/VicarFormat.h"
#include "raster/Raster.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)VicarLabelSize(text);
    const CVicarLabel label = ParseVicarLabel(text);
    try {
        (void)VicarLayoutFromLabel(label, (fuzz::WorkDir() / "V.VIC").string());
    } catch (const CRasterError&) {
        // Refused with a message, as the open does.
    }
    return 0;
}
