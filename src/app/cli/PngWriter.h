// PNG files of the display buffer, encoded row by row straight into the output stream.
#pragma once

#include "document/Dib.h"

#include <cstdio>
#include <string>

// zlib level of the picture data. Measured on the Voyager and Viking samples: 3 is 2.3 to 3.8 times
// faster than zlib's usual 6 for files 0 to 9 % larger (bench/bench_png.cpp).
constexpr int kPngCompressionLevel = 3;

// Indexed colour at the buffer's own depth (1, 4 or 8 bits), the colour table as PLTE, rows top first.
// Empty when written, else what went wrong; a failed write to the stream sets its error flag.
std::string EncodePng(const BITMAPINFOHEADER* lpbi, std::FILE* out, int level = kPngCompressionLevel);
