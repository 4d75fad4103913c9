// ISIS3 cubes: a file whose label starts with `Object = IsisCube` (attached: the Core's StartByte
// counts in the same file), or such a label (.lbl) whose Core object names its data file with
// `^Core`, or a data file with that label beside it as NAME.lbl / NAME.LBL.
//
// The label is PVL, read with the ODL grammar (Object/Group blocks and their End_ forms, `#` and
// `/* */` comments, keywords compared without regard to case, units in angle brackets):
//
//   Object = IsisCube
//     Object = Core
//       StartByte   = 65537
//       Format      = Tile            (or BandSequential)
//       TileSamples = 128
//       TileLines   = 128
//       Group = Dimensions  Samples, Lines, Bands
//       Group = Pixels      Type, ByteOrder, Base, Multiplier
//     End_Object
//     Group = BandBin       Center, Width, Unit, FilterName / Name
//     Group = Mapping       ProjectionName, radii, UpperLeftCornerX/Y, PixelResolution ...
//   End_Object
//   End
#pragma once

#include "formats/odl/OdlLabel.h"
#include "raster/RasterFormat.h"

class CIsisFormat : public CRasterFormat {
public:
    const char* GetName() const override { return "isis3"; }
    bool Accepts(const std::string& path, const std::string& head) const override;
    RasterLayout ReadLayout(const std::string& path, const std::string& head) const override;
};

// Does the text start (after blanks and comment lines) with `Object = IsisCube`?
bool StartsWithIsisLabel(const std::string& head);

// The layout of the cube the label describes. labelPath holds the label; labelBytes is how far the
// label reaches in it (an attached Core must start past it). Throws CRasterError.
RasterLayout IsisLayoutFromLabel(const COdlObject& label, const std::string& labelPath, uint64_t labelBytes);

// The special pixel values of ISIS for a sample type (NULL, LRS, LIS, HIS, HRS as stored values) and
// the valid range, set on the layout.
void SetIsisSpecialPixels(RasterLayout& layout);
