// The ODL (PDS3 without SFDU) label parser and the layout it yields: the bytes as label text, parsed to
// its END and turned into a raster layout as an open would (data files looked up beside it).
#include "formats/odl/OdlLabel.h"
#include "formats/odl/Pds3Format.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    size_t end = 0;
    const COdlObject root = ParseOdl(text, &end);
    if (end > size)
        std::abort();
    if (const COdlValue* v = root.FindDeep("^IMAGE")) {
        (void)v->AsText();
        (void)v->AsInteger();
        (void)v->AsReal();
    }
    try {
        (void)Pds3LayoutFromLabel(root, (fuzz::WorkDir() / "L.LBL").string());
    } catch (const CRasterError&) {
        // Refused with a message, as the open does.
    }
    return 0;
}
