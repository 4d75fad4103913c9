// PDS4 products on the modern path: an .xml label (or a data file whose NAME.xml label names it) read
// into the raster layout of one of its image arrays.
#pragma once

#include "formats/pds4/PDS4Label.h"
#include "raster/RasterFormat.h"

#include <string>

class CPDS4Format : public CRasterFormat {
public:
    // The two ways in are asked at different places of the readers' order: a label opened itself
    // before every other reader (a NAME.LBL beside it must not make it a data file), a data file after
    // them (its PDS3 label comes first).
    enum EEntry { Label, DataFile };
    explicit CPDS4Format(EEntry entry = Label) : m_eEntry(entry) {}

    const char* GetName() const override { return "pds4"; }
    // Label: an .xml file that starts like XML. DataFile: a file whose NAME.xml is a PDS4 label naming it.
    bool Accepts(const std::string& path, const std::string& head) const override;
    // The first array of the label, or of the data file opened.
    RasterLayout ReadLayout(const std::string& path, const std::string& head) const override;
    // The layout of the product's image array nArray (0-based, in label order, whichever file was
    // opened); CRasterError when there is none.
    RasterLayout ReadArrayLayout(const std::string& path, const std::string& head, int nArray) const override;

private:
    EEntry m_eEntry;
};

// The layout of one array of a product read from labelPath, its data file found beside the label.
// Throws CRasterError with the user's message when the array cannot be shown.
RasterLayout PDS4LayoutOf(const CPDS4Product& product, size_t nArray, const std::string& labelPath);
