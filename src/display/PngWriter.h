// PNG files of the display buffer, encoded row by row straight into the output stream: the one PNG
// writer of Save As, keldan-cli export and the contact sheet.
#pragma once

#include "platform/Dib.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

// How the picture data is compressed, chosen by measurement on the Voyager and Viking samples
// (bench/bench_writers.cpp, one core): rows filtered with Sub and coded by zlib with Huffman codes
// only took 5.3 and 10.1 ms for files of 285 and 358 KB; the run-length strategy 6.6 and 12.8 ms for
// 287 and 367 KB; zlib's usual level 6 on unfiltered rows 33 and 104 ms for 386 and 371 KB, level 3
// 14.6 and 27.7 ms for 379 and 406 KB. Display values are sample values, so after Sub most bytes are
// small differences, and string matching finds little in noisy pictures that Huffman coding does not.
struct CPngOptions {
    int level = 3;    // zlib level; without string matching it makes no difference
    int filters = 16; // SPNG_FILTER_CHOICE_SUB
    int strategy = 2; // Z_HUFFMAN_ONLY
};

// Indexed colour at the buffer's own depth (1, 4 or 8 bits), the colour table as PLTE, rows top first.
// Empty when written, else what went wrong; a failed write to the stream sets its error flag.
std::string EncodePng(const BITMAPINFOHEADER* lpbi, std::FILE* out, const CPngOptions& options = {});

// Truecolour (8-bit RGB) rows of width * 3 bytes, asked for one at a time, top first, so a picture of
// any height is encoded without being held whole. Empty when written, else what went wrong.
std::string EncodePngRgb(std::FILE* out, uint32_t width, uint32_t height,
                         const std::function<const uint8_t*(uint32_t y)>& row,
                         const CPngOptions& options = {});
