// Opening one image file as the viewer does and writing it as displayed: the one code path of both
// `export FILE OUT` and every file of `export --to DIR`.
#pragma once

#include "app/cli/CliWindow.h"
#include "brightness/Stretch.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Png and Bmp write the image as displayed; Npy the values as read, as info --values writes them; Tiff
// a cloud-optimised GeoTIFF of the image as displayed, or with --values of the values as read.
enum class ExportFormat { Png, Bmp, Npy, Tiff };

// The display options of export, applied in this order after the open: array, band, palette file, line
// ends (by level, by value, by zscale), brightness, contrast, stretch, negative.
struct CDisplayOptions {
    std::optional<long long> array; // 1-based: the image of a product that holds several
    std::optional<long long> band;  // 1-based
    bool bAuto = true;
    std::string palette;
    std::optional<std::pair<int, int>> ends;
    // --ends-value LO HI: the ends at these values (physical where the label scales, else stored).
    std::optional<std::pair<double, double>> endsValue;
    bool bZScale = false; // --stretch zscale: the ends where IRAF's zscale puts them
    std::optional<std::string> brightness, contrast;
    std::optional<CStretch> stretch;
    bool bNegative = false;
    bool bValues = false;  // TIFF: the stored values (every band, or --band's) instead of the picture
    int nThreads = 1;      // TIFF: tiles compressed at once
    CWindowOptions window; // --region, --reduce, --sampled
};

// Takes the display option at argv[i] (and its values, moving i past them). 1 when it was one, 0 when
// argv[i] is no display option; after a message on standard error, -1 when its values are missing (a
// usage error) and -2 when they are out of range.
int ParseDisplayOption(int argc, char** argv, int& i, CDisplayOptions& options);

struct CExportOutcome {
    bool bOk = false;
    std::vector<std::string> messages; // every message box and failure, in order
    int nWriteError = 0;               // the system error of a failed output, 0 when none is known
    bool bNoSuchBand = false;          // --band or --array names a band or image the file does not have
    bool bRegionOutside = false;       // --region lies outside the image (told, a usage error)
    bool bCancelled = false;           // Ctrl+C stopped the reading; nothing was written
};

// Opens in with the viewer's open sequence (a fresh brightness/contrast dialog, auto-bright as the
// options say), applies the options and writes out atomically. program: as for CCliServices (empty:
// nothing is told, the messages are only returned). Safe to call on several threads at once: each call
// has its own services, dialog and palettes.
CExportOutcome ExportFile(const std::string& in, const std::string& out, ExportFormat format,
                          const CDisplayOptions& options, const std::string& program);

// The picture export writes to a PNG or BMP, as one 8-bit grey level per pixel, rows top first: a
// level whose colour is not grey (a special value's colour) is 0. One channel of a colour export.
struct CGreyPicture {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> levels;
    std::vector<std::string> filesRead; // what the picture was read from, never to be overwritten
};

// ExportFile up to its write: the picture of in with the display options applied, into picture.
CExportOutcome ExportGreyPicture(const std::string& in, const CDisplayOptions& options,
                                 const std::string& program, CGreyPicture& picture);
