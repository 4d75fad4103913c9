// The options by which keldan-cli reads a part or a reduction of an image instead of all of it:
// --region LINE SAMPLE HEIGHT WIDTH (LINE and SAMPLE from 1, the top-left corner, in stored lines and
// samples), --reduce F (every F-th line and sample, the one at F/2 of each cell), --sampled (the
// histogram and range from every ceil(lines/2048)-th line); and Ctrl+C, which stops a long read without
// leaving a half-written output.
#pragma once

#include "raster/RasterSource.h"

#include <cstdint>
#include <optional>

class CKeldanDoc;

struct CWindowOptions {
    std::optional<RasterRect> region;
    int64_t reduce = 1;
    bool bSampled = false;
};

// Takes the window option at argv[i] (moving i past its values): 1 when it was one, 0 when it is none,
// -1 after a message when its values are missing or not whole numbers of at least 1.
int ParseWindowOption(int argc, char** argv, int& i, CWindowOptions& options);

// Sets the window, the statistics and the progress on the document before its open.
void ApplyWindowOptions(CKeldanDoc& doc, const CWindowOptions& options);

// From now on Ctrl+C asks the reading under way to stop (a second one ends the program as usual).
void CancelOnInterrupt();
// TRUE once Ctrl+C was pressed.
bool IsInterrupted();
