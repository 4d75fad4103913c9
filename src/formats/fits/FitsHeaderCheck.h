// What CFITSIO is not shown: it divides by a compressed image's tile sizes and multiplies its axis
// lengths as the header states them, so a header with ZTILE3 = 0 stops the process (SIGFPE) before
// CFITSIO can report anything. Every header of the file is read here first, by the FITS block rules
// (2880-byte blocks of 80-byte cards up to END, then the data that BITPIX, NAXISn, PCOUNT and GCOUNT
// give), and a tile-compressed image whose ZNAXIS, ZNAXISn or ZTILEn is not a positive whole number
// is refused with a message naming the card.
#pragma once

#include <string>

// Empty when CFITSIO may open the file, else the user's message.
std::string CheckFitsHeaders(const std::string& path);
