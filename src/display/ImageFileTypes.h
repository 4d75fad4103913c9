// The picture file types Save As writes, their names and extensions, and the save prompt's filters.
#pragma once

#include "display/FilePrompt.h"

#include <optional>
#include <string>
#include <vector>

enum class EImageFileType { Png, Bmp, Tiff };

// "PNG", "BMP", "TIFF": what the user is told was written.
const char* ImageFileTypeName(EImageFileType type);
// The extension a new name takes, with its dot: ".png", ".bmp", ".tif".
const char* ImageFileExtension(EImageFileType type);

// The types the save prompt offers, in the order of its filters (PNG first: new saves default to it).
// TIFF is offered only where the caller has a TIFF writer (bTiff).
std::vector<EImageFileType> SaveFileTypes(bool bTiff);

// The type of an offered kind that a file name's extension names (any letter case; ".tif" and ".tiff"),
// or none for a name without one or with another extension.
std::optional<EImageFileType> ImageFileTypeForName(const std::string& name, bool bTiff);

// The save prompt's filters, one per offered type, the first selected.
CFileFilters SaveFileFilters(bool bTiff);

// The type Save As writes for the name and filter the prompt gave (1-based, as the prompt counts): an
// extension of an offered type wins, else the filter's type (PNG for "All Files" or none).
EImageFileType SaveFileTypeFor(const std::string& name, int nFilterIndex, bool bTiff);

// The name with the type's extension added when it has none of an offered type: "ff01" -> "ff01.png".
std::string WithImageFileExtension(const std::string& name, EImageFileType type, bool bTiff);
