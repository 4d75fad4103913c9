/*
 * Maps the picture types of Save As to names, extensions and prompt filters, and back again. The
 * order SaveFileTypes gives is shared: SaveFileFilters lists the filters in it, and
 * SaveFileTypeFor uses the prompt's filter number as a position in it. A type found in the typed
 * name comes before the filter, and WithImageFileExtension completes a bare name.
 */
#include "display/ImageFileTypes.h"

#include <algorithm>
#include <cctype>

const char* ImageFileTypeName(EImageFileType type) {
    switch (type) {
    case EImageFileType::Png:
        return "PNG";
    case EImageFileType::Bmp:
        return "BMP";
    case EImageFileType::Tiff:
        return "TIFF";
    }
    return "";
}

const char* ImageFileExtension(EImageFileType type) {
    switch (type) {
    case EImageFileType::Png:
        return ".png";
    case EImageFileType::Bmp:
        return ".bmp";
    case EImageFileType::Tiff:
        return ".tif";
    }
    return "";
}

std::vector<EImageFileType> SaveFileTypes(bool bTiff) {
    if (bTiff)
        return {EImageFileType::Png, EImageFileType::Bmp, EImageFileType::Tiff};
    return {EImageFileType::Png, EImageFileType::Bmp};
}

std::optional<EImageFileType> ImageFileTypeForName(const std::string& name, bool bTiff) {
    const size_t slash = name.rfind('/');
    const size_t dot = name.rfind('.');
    // A dot before the last slash belongs to a folder: in "v1.0/ff01" the dot is at 2 and the
    // slash at 4, so the name has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return std::nullopt;
    std::string ext = name.substr(dot);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (EImageFileType type : SaveFileTypes(bTiff))
        if (ext == ImageFileExtension(type) || (type == EImageFileType::Tiff && ext == ".tiff"))
            return type;
    return std::nullopt;
}

CFileFilters SaveFileFilters(bool bTiff) {
    CFileFilters filters;
    for (EImageFileType type : SaveFileTypes(bTiff)) {
        switch (type) {
        case EImageFileType::Png:
            filters.filters.emplace_back("PNG image (*.png)", "*.png *.PNG");
            break;
        case EImageFileType::Bmp:
            filters.filters.emplace_back("Windows Bitmap (*.bmp)", "*.bmp *.BMP");
            break;
        case EImageFileType::Tiff:
            filters.filters.emplace_back("TIFF image (*.tif)", "*.tif *.tiff *.TIF *.TIFF");
            break;
        }
    }
    filters.nFilterIndex = 1;
    return filters;
}

EImageFileType SaveFileTypeFor(const std::string& name, int nFilterIndex, bool bTiff) {
    if (const auto typed = ImageFileTypeForName(name, bTiff))
        return *typed;
    const std::vector<EImageFileType> types = SaveFileTypes(bTiff);
    // The prompt counts from 1, so 2 gives types[1], BMP. Without TIFF, 3 lies past the two types
    // and falls through to PNG.
    if (nFilterIndex >= 1 && nFilterIndex <= static_cast<int>(types.size()))
        return types[static_cast<size_t>(nFilterIndex - 1)];
    return EImageFileType::Png;
}

std::string WithImageFileExtension(const std::string& name, EImageFileType type, bool bTiff) {
    if (ImageFileTypeForName(name, bTiff))
        return name;
    const size_t slash = name.rfind('/');
    // Folders are cut off first so that their dots do not count. A dot at the very start is no
    // extension: ".ff01" becomes ".ff01.png" for PNG.
    const std::string file = slash == std::string::npos ? name : name.substr(slash + 1);
    // A name with some other extension ("ff01.xyz") is kept as typed; only a bare name gets one.
    if (file.find('.') != std::string::npos && file.rfind('.') != 0)
        return name;
    return name + ImageFileExtension(type);
}
