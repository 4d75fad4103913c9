/*
 * Turns what an open document knows of its images and label into JSON, and switches the document
 * to another of its images. The two JSON functions only read the raster's layout and the
 * document's array list, and answer nothing when there is no raster. ApplyArrayOption changes
 * which image is shown, so it has to run before the chosen image is reported or written.
 */
#include "app/cli/CliArrays.h"
#include "app/cli/CliOutput.h"

#include "document/KeldanDoc.h"

#include <cstdio>

using Json = nlohmann::ordered_json;

Json ArraysJson(const CKeldanDoc& doc) {
    const CRaster* raster = doc.GetRaster();
    if (!raster || raster->GetLayout().m_strFormat != "pds4")
        return nullptr;
    Json arrays = Json::array();
    for (const RasterArrayEntry& a : doc.GetArrays())
        arrays.push_back({{"name", a.m_strName.empty() ? Json(nullptr) : Json(a.m_strName)},
                          {"element", a.m_strElement},
                          {"shape", a.m_vecShape}});
    return arrays;
}

std::optional<Json> LabelItemsJson(const CKeldanDoc& doc) {
    // The raster keeps the layout as the format read it, statements included.
    const CRaster* raster = doc.GetRaster();
    if (!raster)
        return std::nullopt;
    const std::string& format = raster->GetLayout().m_strFormat;
    if (format != "pds4" && format != "fits" && format != "isis3" && format != "qube")
        return std::nullopt;
    // A listed format without statements gives an empty array, which callers can tell from no
    // value at all.
    Json entries = Json::array();
    for (const auto& [keyword, value] : raster->GetLayout().m_vecLabelItems)
        entries.push_back({{"keyword", keyword}, {"value", value}, {"comment", ""}});
    return entries;
}

EArrayOption ApplyArrayOption(CKeldanDoc& doc, long long array) {
    const size_t listed = doc.GetArrays().size();
    // A document that lists no arrays counts as one image, so 1 is accepted and 2 is refused.
    const long long arrays = listed ? static_cast<long long>(listed) : 1;
    if (array < 1 || array > arrays) {
        CliTell("--array " + std::to_string(array) + ": the file holds " + std::to_string(arrays) + " image" +
                (arrays == 1 ? "" : "s"));
        return EArrayOption::UsageError;
    }
    if (array - 1 == doc.GetArray())
        return EArrayOption::Shown;
    // SelectArray counts from 0, so --array 3 selects index 2. A selection that leaves no bitmap
    // counts as failed too.
    return doc.SelectArray(static_cast<int>(array - 1)) && doc.GetDIB() ? EArrayOption::Shown
                                                                        : EArrayOption::OpenFailed;
}
