// VICAR files: a file that starts with `LBLSIZE=`. (When a PDS3 .LBL beside it describes it, the PDS3
// reader, asked first, takes it.)
#pragma once

#include "formats/vicar/VicarLabel.h"
#include "raster/RasterFormat.h"

class CVicarFormat : public CRasterFormat {
public:
    const char* GetName() const override { return "vicar"; }
    bool Accepts(const std::string& path, const std::string& head) const override;
    RasterLayout ReadLayout(const std::string& path, const std::string& head) const override;
};

// The layout the label describes, the image in the file at path. Throws CRasterError.
RasterLayout VicarLayoutFromLabel(const CVicarLabel& label, const std::string& path);
