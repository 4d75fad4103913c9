// FITS images through CFITSIO: a file that starts with the card `SIMPLE  =` (.fits, .fit, .fts, and
// .fz tile-compressed images). The primary HDU's image and every IMAGE extension (tile-compressed
// ones included) are the file's arrays, in file order; an HDU of fewer than two axes holds none.
//
//   BITPIX 8 / 16 / 32 / 64 / -32 / -64     UInt8, Int16, Int32, Int64, Float32, Float64
//   BZERO 2^15, 2^31, 2^63 with BSCALE 1     UInt16, UInt32, UInt64 (BZERO -128 with BITPIX 8: Int8)
//   other BSCALE / BZERO                     the scaling of the stored values
//   BLANK                                    a special value (integers); NaN always is one
//   NAXIS1, NAXIS2, NAXIS3                   samples, lines, bands
//
// FITS stores the first row at the bottom of the picture: the layout says so (drawn bottom-up), and
// the values keep their stored order. The values are read by CFITSIO through the format's source.
#pragma once

#include "raster/RasterFormat.h"

class CFitsFormat : public CRasterFormat {
public:
    const char* GetName() const override { return "fits"; }
    bool Accepts(const std::string& path, const std::string& head) const override;
    RasterLayout ReadLayout(const std::string& path, const std::string& head) const override;
    RasterLayout ReadArrayLayout(const std::string& path, const std::string& head, int nArray) const override;
    std::shared_ptr<IRasterSource> OpenSource(const RasterLayout& layout,
                                              uint64_t wholeBelowBytes) const override;
};

// Does the text start with the FITS primary header's first card?
bool StartsWithFitsHeader(const std::string& head);
