// The modern format readers as one list, and the search through it. The list is kept here, on the floor
// of the readers, and used from above (the document's open, the command line, tests): the raster floor
// beneath knows only the CRasterFormat interface.
#pragma once

#include "raster/RasterFormat.h"

#include <memory>
#include <string>
#include <vector>

// Every modern reader in the order they are asked.
const std::vector<std::unique_ptr<CRasterFormat>>& GetRasterFormats();

// The first reader whose Accepts() takes the file, or none. Its failure to read the layout is the open's
// answer: no later reader is tried.
const CRasterFormat* FindRasterFormat(const std::string& path, const std::string& head);
