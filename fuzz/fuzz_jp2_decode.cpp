// JPEG2000 codestreams from outside: the bytes as a JP2 file or a bare codestream, its header read and
// every resolution level decoded for the whole image and for a region of it. Headers that claim more
// than a fuzzing run's memory are only read, not decoded.
#include "formats/jp2/Jp2Decoder.h"
#include "raster/Raster.h"

#include <algorithm>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        CJp2Decoder decoder(CJp2Bytes::FromMemory(std::string(reinterpret_cast<const char*>(data), size)));
        decoder.SetThreads(1);
        const Jp2Header& h = decoder.Header();
        if (uint64_t(h.m_nWidth) * h.m_nHeight * uint64_t(h.m_nComponents) > (uint64_t(16) << 20))
            return 0;
        const Jp2Rect whole{0, 0, h.m_nWidth, h.m_nHeight};
        const Jp2Rect part{h.m_nWidth / 3, h.m_nHeight / 4, std::max(h.m_nWidth / 3 + 1, h.m_nWidth / 2),
                           std::max(h.m_nHeight / 4 + 1, h.m_nHeight - h.m_nHeight / 4)};
        for (int r = 0; r < h.m_nResolutions && r < 8; ++r)
            for (const Jp2Rect& rect : {whole, part})
                try {
                    (void)decoder.Decode(r % h.m_nComponents, rect, r);
                } catch (const CRasterError&) {
                }
    } catch (const CRasterError&) {
    }
    return 0;
}
