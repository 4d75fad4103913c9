// The modern format readers, in the order they are asked to take a file.
#include "formats/pds4/PDS4Format.h"
#include "raster/RasterFormat.h"

const std::vector<std::unique_ptr<CRasterFormat>>& GetRasterFormats() {
    static const std::vector<std::unique_ptr<CRasterFormat>> formats = [] {
        std::vector<std::unique_ptr<CRasterFormat>> list;
        list.push_back(std::make_unique<CPDS4Format>());
        return list;
    }();
    return formats;
}
