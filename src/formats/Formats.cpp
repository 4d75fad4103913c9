// The modern format readers, in the order they are asked to take a file.
#include "raster/RasterFormat.h"

const std::vector<std::unique_ptr<CRasterFormat>>& GetRasterFormats() {
    static const std::vector<std::unique_ptr<CRasterFormat>> formats = [] {
        std::vector<std::unique_ptr<CRasterFormat>> list;
        return list;
    }();
    return formats;
}
