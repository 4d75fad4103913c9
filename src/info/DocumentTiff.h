// A document as a cloud-optimised GeoTIFF: the picture as shown (grey levels, or the palette as a colour
// map) or the stored values at full precision (every band, or one), georeferenced from the same map
// description the readout inverts. keldan-cli export and the viewer's Save As both write through here.
#pragma once

#include "display/TiffWriter.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CKeldanDoc;

struct CDocumentTiffOptions {
    bool bValues = false;        // the stored values rather than the shown picture
    std::optional<int64_t> band; // 0-based: only this band's values; all bands when none
    ETiffCompression compression = ETiffCompression::Deflate;
    int threads = 1;
    int level = 0; // the codec's level; 0: its measured default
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
    std::shared_ptr<std::string> failure; // why the reader failed, when it did
};
CDocumentTiffPlan PlanDocumentTiff(const CKeldanDoc& doc, const CDocumentTiffOptions& options);

// Writes the document's TIFF to out (empty and seekable).
CDocumentTiffResult WriteDocumentTiff(const CKeldanDoc& doc, std::FILE* out,
                                      const CDocumentTiffOptions& options);
