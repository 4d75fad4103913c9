// A small built-in 5 x 7 pixel font for printable ASCII, drawn into 24-bit RGB rows, so pictures with
// text (the contact sheet's file names) are made without any font library or display.
#pragma once

#include <cstdint>
#include <string>

// One character cell: 5 x 7 glyph plus one column and one row of space; scale multiplies both.
constexpr int kFontCellWidth = 6;
constexpr int kFontCellHeight = 8;

// Width in pixels of text at scale (one cell per byte).
int FontTextWidth(const std::string& text, int scale);

// text with its top left corner at (x, y) in rows of width x height RGB pixels (stride width * 3), each
// set pixel in colour rgb; what falls outside is clipped. Bytes outside printable ASCII draw as "?".
void DrawFontText(uint8_t* pixels, int width, int height, int x, int y, const std::string& text, int scale,
                  const uint8_t rgb[3]);

// text cut to at most maxWidth pixels at scale, its end replaced by ".." when it had to be cut.
std::string FitFontText(const std::string& text, int maxWidth, int scale);
