// The modern format readers, in the order they are asked to take a file: a PDS4 label opened itself
// (an .xml), then a PDS3 label (attached, a .LBL opened itself, or NAME.LBL beside a data file) before
// VICAR, so that a PDS3 label beside a VICAR file describes it; an ISIS3 cube or its detached label; a
// JPEG2000 codestream with no PDS3 label beside it; a FITS file; a data file whose NAME.xml is its PDS4 label
// last.
#include "formats/Formats.h"

#include "formats/fits/FitsFormat.h"
#include "formats/isis/IsisFormat.h"
#include "formats/jp2/Jp2Format.h"
#include "formats/odl/Pds3Format.h"
#include "formats/pds4/PDS4Format.h"
#include "formats/vicar/VicarFormat.h"

const std::vector<std::unique_ptr<CRasterFormat>>& GetRasterFormats() {
    static const std::vector<std::unique_ptr<CRasterFormat>> formats = [] {
        std::vector<std::unique_ptr<CRasterFormat>> list;
        list.push_back(std::make_unique<CPDS4Format>(CPDS4Format::Label));
        list.push_back(std::make_unique<CPds3Format>());
        list.push_back(std::make_unique<CIsisFormat>());
        list.push_back(std::make_unique<CJp2Format>());
        list.push_back(std::make_unique<CVicarFormat>());
        list.push_back(std::make_unique<CFitsFormat>());
        list.push_back(std::make_unique<CPDS4Format>(CPDS4Format::DataFile));
        return list;
    }();
    return formats;
}

const CRasterFormat* FindRasterFormat(const std::string& path, const std::string& head) {
    for (const auto& format : GetRasterFormats())
        if (format->Accepts(path, head))
            return format.get();
    return nullptr;
}
