// A document as a cloud-optimised GeoTIFF: the picture as shown (grey levels, or the palette as a colour
// map) or the stored values at full precision (every band, or one), georeferenced from the same map
// description the readout inverts. keldan-cli export and the viewer's Save As both write through here.
#pragma once

#include "display/TiffWriter.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

class CKeldanDoc;

struct CDocumentTiffOptions {
    bool bValues = false;        // the stored values rather than the shown picture
    std::optional<int64_t> band; // 0-based: only this band's values; all bands when none
    ETiffCompression compression = ETiffCompression::Zstd;
    int threads = 1;
};

struct CDocumentTiffResult {
    std::string error;              // empty when written
    std::vector<std::string> notes; // what the file lacks and why (a map that GeoTIFF cannot hold)
};

// The description and pixel reader of the document's TIFF (exposed for the tests); error set when the
// document has nothing to write.
struct CDocumentTiffPlan {
    CTiffDescription description;
    TiffRegionReader read;
    CDocumentTiffResult result;
};
CDocumentTiffPlan PlanDocumentTiff(const CKeldanDoc& doc, const CDocumentTiffOptions& options);

// Writes the document's TIFF to out (empty and seekable).
CDocumentTiffResult WriteDocumentTiff(const CKeldanDoc& doc, std::FILE* out,
                                      const CDocumentTiffOptions& options);
