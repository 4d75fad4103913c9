/*
 * Builds the bytes that stand before the values in a .npy file: signature, version, length and a
 * padded Python dict.
 */
#include "raster/Npy.h"

#include <bit>

// Values are held in host order; the .npy payload is little-endian.
static_assert(std::endian::native == std::endian::little, "the .npy payload is written as held in memory");

std::string NpyHeader(const char* descr, const std::vector<uint64_t>& shape) {
    std::string dict = "{'descr': '";
    dict += descr;
    dict += "', 'fortran_order': False, 'shape': (";
    for (size_t i = 0; i < shape.size(); ++i) {
        if (i)
            dict += ", ";
        dict += std::to_string(shape[i]);
    }
    // Python needs the comma to read (5,) as a tuple; (5) is a plain number.
    if (shape.size() == 1)
        dict += ",";
    dict += "), }";
    // magic (6) + version (2) + length (2) + dict + blanks + line feed = a multiple of 64.
    const size_t unpadded = 10 + dict.size() + 1;
    // A dict of 60 characters gives 71, and 57 blanks bring it to 128; the outer modulo adds none
    // to an exact multiple.
    dict.append((64 - unpadded % 64) % 64, ' ');
    dict += '\n';
    std::string out = "\x93NUMPY";
    out += char(1);
    out += char(0);
    // The length is stored low byte first and counts the blanks and the line feed.
    out += char(dict.size() & 0xFF);
    out += char((dict.size() >> 8) & 0xFF);
    return out + dict;
}

std::string NpyHeaderFor(const CRaster& raster) {
    return NpyHeader(NpyDescr(raster.GetType()), {uint64_t(raster.GetBands()), uint64_t(raster.GetLines()),
                                                  uint64_t(raster.GetSamples())});
}
