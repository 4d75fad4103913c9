// JPEG2000 codestreams (a JP2 file with its boxes, or a bare J2K codestream) decoded with OpenJPEG, by
// region and resolution: what a HiRISE, HRSC or MLA product stores under its PDS3 label.
//
// A decoder holds the codestream's header (sizes, components, precision, tiles, resolution levels);
// each Decode() opens the codestream afresh, so that decoders of one file can run in several threads
// and a region costs what its tiles (or, for a single-tile codestream, its code-blocks) cost.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct Jp2Header {
    bool m_bJp2Boxes = false; // a JP2 file (signature box) rather than a bare codestream
    // The image area on the reference grid, x0/y0 its first sample (usually 0).
    uint32_t m_nX0 = 0, m_nY0 = 0;
    uint32_t m_nWidth = 0, m_nHeight = 0;
    int m_nComponents = 0;
    int m_nPrecision = 0; // bits of component 0 (every component is checked to agree)
    bool m_bSigned = false;
    uint32_t m_nTileWidth = 0, m_nTileHeight = 0;
    uint32_t m_nTilesX = 0, m_nTilesY = 0;
    // Resolution levels of the codestream (decomposition levels + 1): Decode() takes reductions 0 to
    // m_nResolutions - 1, each halving the sizes.
    int m_nResolutions = 0;
};

// A rectangle of the full-resolution image, 0-based, [x0, x1) × [y0, y1).
struct Jp2Rect {
    uint32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// What Decode() made: the samples of one component, row after row, Width × Height of them. Truncated
// codestreams give the part OpenJPEG could decode, the rest zero, with m_strWarning saying so.
struct Jp2Region {
    uint32_t m_nWidth = 0, m_nHeight = 0;
    std::vector<int32_t> m_vecSamples;
    std::string m_strWarning;
};

// The bytes a decoder reads: a file, or (for the fuzz targets and tests) a block in memory.
class CJp2Bytes {
public:
    static std::shared_ptr<const CJp2Bytes> FromFile(const std::string& path);
    static std::shared_ptr<const CJp2Bytes> FromMemory(std::string bytes);
    const std::string& Path() const { return m_strPath; }
    const std::string& Memory() const { return m_strMemory; }
    bool IsFile() const { return !m_strPath.empty(); }

private:
    std::string m_strPath;
    std::string m_strMemory;
};

class CJp2Decoder {
public:
    // Reads the header; throws CRasterError with the user's message when it cannot be read.
    explicit CJp2Decoder(std::shared_ptr<const CJp2Bytes> bytes);
    ~CJp2Decoder();

    const Jp2Header& Header() const { return m_header; }

    // The size of the full image, or of a region of it, at a reduction (OpenJPEG's: ceil of the
    // bounds divided by 2^reduce on the reference grid).
    static uint32_t ReducedSize(uint32_t lo, uint32_t hi, int reduce);

    // Component nComp of the region at the reduction. Throws CRasterError when nothing could be
    // decoded (a codestream damaged before the region, an area outside the image).
    Jp2Region Decode(int nComp, const Jp2Rect& rect, int reduce) const;

    // OpenJPEG's own threads for one decode (0: one per core).
    void SetThreads(int n) { m_nThreads = n; }

    // A file's first bytes are a JP2 signature box or a codestream's SOC + SIZ markers.
    static bool LooksLikeJp2(const std::string& head);

private:
    std::shared_ptr<const CJp2Bytes> m_bytes;
    Jp2Header m_header;
    int m_nThreads = 0;
};
