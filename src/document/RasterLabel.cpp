/*
 * Turns a raster layout into label statements, so the display path can read a modern image by
 * keyword. Make refuses oversized images, stores the layout, then feeds AddLine one statement at a
 * time: sizes first, then product identification, then the file's own items, and END last. Line
 * makes values quotable and IsLayoutKey screens the file's keys. ComputeLayout runs once all
 * statements are in.
 */
#include "document/RasterLabel.h"

#include <algorithm>
#include <strings.h>

namespace {

// One `KEY = "value"` line as the label store parses it: the value's own double quotes become single
// ones and a comment opener inside it is broken, so the value comes back as it stands otherwise.
std::string Line(const std::string& key, std::string value) {
    std::replace(value.begin(), value.end(), '"', '\'');
    // An opening brace would close the quote the line opens.
    std::replace(value.begin(), value.end(), '{', '(');
    std::replace(value.begin(), value.end(), '}', ')');
    for (size_t p = value.find("/*"); p != std::string::npos; p = value.find("/*", p))
        value.replace(p, 2, "/ *");
    return key + " = \"" + value + "\"";
}

// Keys a file's own items may not supply, in any letter case, so they cannot contradict the
// statements Make writes. DATA_SET_ID and SPACECRAFT_NAME are dropped even when the layout's info
// leaves them empty.
bool IsLayoutKey(const std::string& key) {
    static const char* const keys[] = {"LINES",
                                       "IMAGE_LINES",
                                       "LINE_SAMPLES",
                                       "SAMPLE_BITS",
                                       "RECORD_BYTES",
                                       "LINE_PREFIX_BYTES",
                                       "LINE_SUFFIX_BYTES",
                                       "LABEL_RECORDS",
                                       "DATA_SET_ID",
                                       "SPACECRAFT_NAME",
                                       "^IMAGE",
                                       "^IMAGE_HISTOGRAM",
                                       "^ENCODING_HISTOGRAM",
                                       "^ENGINEERING_TABLE",
                                       "^LINE_HEADER_TABLE",
                                       "END"};
    for (const char* k : keys)
        if (strcasecmp(key.c_str(), k) == 0)
            return true;
    return false;
}

} // namespace

std::unique_ptr<CRasterLabel> CRasterLabel::Make(const RasterLayout& layout, bool bNormalized) {
    // Must precede any use of the 16-bit size getters: 32768 would come back as -32768.
    if (layout.m_nLines > kMaxShownSize || layout.m_nSamples > kMaxShownSize)
        return nullptr;
    auto label = std::make_unique<CRasterLabel>();
    label->m_layout = layout;
    // Only the stored copy loses its items; the loop below reads them from the parameter.
    label->m_layout.m_vecLabelItems.clear();
    label->m_bNormalized = bNormalized;
    label->AddLine("RECORD_BYTES = 1");
    label->AddLine("^IMAGE = 1");
    // The display path's sizes are those of the picture as shown.
    const int64_t shownLines = layout.m_bTransposed ? layout.m_nSamples : layout.m_nLines;
    // Transposed, 100 lines of 300 samples give LINES = 300 and LINE_SAMPLES = 100.
    const int64_t shownSamples = layout.m_bTransposed ? layout.m_nLines : layout.m_nSamples;
    label->AddLine(("LINES = " + std::to_string(shownLines)).c_str());
    label->AddLine(("LINE_SAMPLES = " + std::to_string(shownSamples)).c_str());
    label->AddLine(bNormalized ? "SAMPLE_BITS = 16" : "SAMPLE_BITS = 8");
    if (!layout.m_info.m_strDataSetId.empty())
        label->AddLine(Line("DATA_SET_ID", layout.m_info.m_strDataSetId).c_str());
    if (!layout.m_info.m_strSpacecraft.empty())
        label->AddLine(Line("SPACECRAFT_NAME", layout.m_info.m_strSpacecraft).c_str());
    for (const auto& [key, value] : layout.m_vecLabelItems)
        if (!key.empty() && !IsLayoutKey(key))
            label->AddLine(Line(key, value).c_str());
    label->AddLine("END");
    if (!label->ComputeLayout())
        return nullptr;
    return label;
}
