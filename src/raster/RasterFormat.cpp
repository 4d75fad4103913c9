#include "raster/RasterFormat.h"

#include <cstdio>

std::string ReadProbeBytes(const std::string& path) {
    std::string head(CRasterFormat::kProbeBytes, '\0');
    std::FILE* fp = std::fopen(path.c_str(), "rb");
    if (!fp)
        return {};
    head.resize(std::fread(head.data(), 1, head.size(), fp));
    std::fclose(fp);
    return head;
}

const CRasterFormat* FindRasterFormat(const std::string& path, const std::string& head) {
    for (const auto& format : GetRasterFormats())
        if (format->Accepts(path, head))
            return format.get();
    return nullptr;
}
