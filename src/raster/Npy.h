// NumPy .npy files, version 1.0: the header NumPy itself writes (dict padded with blanks so that the
// header is a multiple of 64 bytes, ending in a line feed), then the little-endian payload in C order.
// The caller writes header and payload with whatever writer it uses (the CLI's atomic one), so a
// large raster is never copied.
#pragma once

#include "raster/Raster.h"

#include <cstdint>
#include <string>
#include <vector>

std::string NpyHeader(const char* descr, const std::vector<uint64_t>& shape);

// The header for a raster's values, shape (bands, lines, samples); the payload is raster.Data(),
// raster.DataBytes() long.
std::string NpyHeaderFor(const CRaster& raster);
