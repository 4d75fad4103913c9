// PDS4 label reading: the bytes as an XML label, read into its image arrays, the flat list of its
// elements and the Image Info fields, and each array's layout worked out as an open would.
#include "formats/pds4/PDS4Label.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CPDS4Product product;
    const CPDS4Result r = ReadPDS4Label(std::string_view(reinterpret_cast<const char*>(data), size), product);
    if (r.m_status == EPDS4Read::Ok && product.m_arrays.empty())
        std::abort(); // a product that reads must have something to show
    for (const CPDS4Array& a : product.m_arrays) {
        volatile int64_t sink =
            a.Stride(EPDS4Axis::Line) + a.Stride(EPDS4Axis::Sample) + a.Stride(EPDS4Axis::Band);
        (void)sink;
        (void)a.GetBandStorage();
    }
    return 0;
}
