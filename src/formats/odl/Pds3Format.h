// PDS3 products whose label has no SFDU line: an attached label that starts with PDS_VERSION_ID or
// ODL_VERSION_ID (also with a VICAR header after it), a .LBL label opened itself, or a data file whose
// NAME.LBL / NAME.lbl beside it is such a label.
#pragma once

#include "formats/odl/OdlLabel.h"
#include "raster/RasterFormat.h"

class CPds3Format : public CRasterFormat {
public:
    const char* GetName() const override { return "pds3"; }
    bool Accepts(const std::string& path, const std::string& head) const override;
    RasterLayout ReadLayout(const std::string& path, const std::string& head) const override;
    // A JPEG2000 product's codestream is decoded by its own source.
    std::shared_ptr<IRasterSource> OpenSource(const RasterLayout& layout,
                                              uint64_t wholeBelowBytes) const override;
};

// An SFDU-marked label of a cube (ISIS2): ^QUBE and no ^IMAGE, which the SFDU reader cannot show.
bool IsSfduQube(const std::string& head);

// Does the text start (after blanks) with PDS_VERSION_ID or ODL_VERSION_ID?
bool StartsWithPds3Label(const std::string& head);

// The layout the label describes; labelPath is the file that holds the label (the data file of a
// record or byte pointer without a file name). openedPath is the file the user opened (a JPEG2000
// codestream opened itself is the one its label beside it describes). Throws CRasterError.
RasterLayout Pds3LayoutFromLabel(const COdlObject& label, const std::string& labelPath,
                                 const std::string& openedPath = {});
