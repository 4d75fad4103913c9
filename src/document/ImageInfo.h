// What the open learnt about an image, filled once by its reader and kept on the document: sizes in
// 64 bits (the SFDU label store's 16-bit getters stay for the SFDU display path only), the bands and
// the one shown, the valid range, where the histogram came from, the product's fields and the label's
// entries as read. Nothing needs to read the label from disk again to answer these.
#pragma once

#include "raster/Raster.h"
#include "raster/RasterLayout.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct ImageInfo {
    std::string m_strFormat; // "pds3-sfdu", "pds3", "vicar", "pds4"
    int64_t m_nLines = 0;    // stored lines and samples
    int64_t m_nSamples = 0;
    int64_t m_nBands = 1;
    int64_t m_nBand = 0; // shown, 0-based
    ESampleType m_eType = ESampleType::UInt8;
    int m_nShownBits = 8; // the display path's sample bits: 8, or 16 for normalised values
    std::optional<RasterRange> m_range;
    // "file" (the product's own histogram object), "computed" (every value), "sampled" (every
    // SampledLineStep-th line, until the exact one replaces it).
    std::string m_strHistogramSource = "computed";
    // Lines the data file holds of the least complete band.
    int64_t m_nLinesPresent = 0;
    RasterProductInfo m_product;
    std::vector<std::pair<std::string, std::string>> m_vecLabelItems;
};
