// keldan-cli info FILE [--json] [--label]: open FILE as the viewer does and tell what it holds.
#include "app/cli/CliServices.h"
#include "app/cli/Commands.h"
#include "document/DocTemplates.h"
#include "document/KeldanDoc.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

const char* DocClassName(DocClass c) {
    switch (c) {
    case DocClass::Cmprs:
        return "CPDSCmprsDoc";
    case DocClass::Browse:
        return "CPDSBrowseDoc";
    case DocClass::Img:
        break;
    }
    return "CPDSImgDoc";
}

const char* ProductName(PDSProduct p) {
    switch (p) {
    case PRODUCT_VOYAGER:
        return "Voyager";
    case PRODUCT_VO_EDR:
        return "Viking Orbiter EDR";
    case PRODUCT_VO_DIM:
        return "Viking Orbiter digital image mosaic";
    case PRODUCT_VO_DTM:
        return "Viking Orbiter digital terrain model";
    case PRODUCT_GO_SSI_REDR:
        return "Galileo SSI REDR";
    case PRODUCT_MGN_MIDR:
        return "Magellan MIDR";
    case PRODUCT_MGN_GDR_EMISSIVITY:
        return "Magellan GDR emissivity";
    case PRODUCT_MGN_GDR_REFLECTIVITY:
        return "Magellan GDR reflectivity";
    case PRODUCT_MGN_GDR_TOPOGRAPHIC:
        return "Magellan GDR topography";
    case PRODUCT_MGN_GDR_SLOPE:
        return "Magellan GDR slope";
    case PRODUCT_IHW_COMET:
        return "International Halley Watch comet";
    case PRODUCT_NONE:
        break;
    }
    return "none";
}

int Usage() {
    std::fputs("usage: keldan-cli info FILE [--json] [--label]\n", stderr);
    return 2;
}

} // namespace

int CmdInfo(int argc, char** argv) {
    const char* path = nullptr;
    bool json = false;
    bool withLabel = false;
    for (int i = 0; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--json"))
            json = true;
        else if (!std::strcmp(argv[i], "--label"))
            withLabel = true;
        else if (argv[i][0] == '-' && argv[i][1] == '-')
            return Usage();
        else if (path)
            return Usage();
        else
            path = argv[i];
    }
    if (!path)
        return Usage();

    CCliServices services;
    const CDocTemplateInfo& tmpl = FindTemplateForPath(path);
    std::unique_ptr<CKeldanDoc> doc = CreateDocument(tmpl.docClass);
    // Failures have been told on standard error by the console services.
    if (!doc->OnOpenDocument(path))
        return 1;

    const CPDSLabel& label = *doc->GetLabel();
    const BITMAPINFOHEADER* lpbi = doc->GetDIB();
    const bool histogramFromFile = label.GetImageHistogramRecord() != 0;

    nlohmann::ordered_json j;
    j["path"] = path;
    j["document_class"] = DocClassName(tmpl.docClass);
    j["lines"] = label.GetLines();
    j["line_samples"] = label.GetLineSamples();
    j["sample_bits"] = label.GetSampleBits();
    j["display_bits"] = lpbi ? lpbi->biBitCount : 0;
    j["colors"] = label.GetColors();
    j["product"] = static_cast<int>(label.GetProduct());
    j["product_name"] = ProductName(label.GetProduct());
    j["record_bytes"] = label.GetRecordBytes();
    j["records"] = {{"image_histogram", label.GetImageHistogramRecord()},
                    {"encoding_histogram", label.GetEncodingHistogramRecord()},
                    {"engineering_table", label.GetEngineeringTableRecord()},
                    {"line_header_table", label.GetLineHeaderTableRecord()},
                    {"image", label.GetImageRecord()}};
    j["line_prefix_bytes"] = label.GetLinePrefixBytes();
    j["line_bytes"] = label.GetLineBytes();
    j["line_suffix_bytes"] = label.GetLineSuffixBytes();
    j["histogram"] = histogramFromFile ? "file" : "counted";
    if (withLabel) {
        nlohmann::ordered_json entries = nlohmann::ordered_json::array();
        for (const auto& e : label.GetEntries())
            entries.push_back(
                {{"keyword", e->GetKeyword()}, {"value", e->GetValue()}, {"comment", e->GetComment()}});
        j["label"] = entries;
    }

    if (json) {
        // Label texts are bytes from the file and need not be UTF-8.
        std::string out = j.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
        std::printf("%s\n", out.c_str());
        return 0;
    }

    std::printf("path:              %s\n", path);
    std::printf("document class:    %s\n", DocClassName(tmpl.docClass));
    std::printf("size:              %d lines x %d samples\n", label.GetLines(), label.GetLineSamples());
    std::printf("sample bits:       %d\n", label.GetSampleBits());
    std::printf("colours:           %d\n", label.GetColors());
    std::printf("product:           %d (%s)\n", static_cast<int>(label.GetProduct()),
                ProductName(label.GetProduct()));
    std::printf("record bytes:      %d\n", label.GetRecordBytes());
    std::printf("object records:    image histogram %d, encoding histogram %d, engineering table %d, "
                "line header table %d, image %d\n",
                label.GetImageHistogramRecord(), label.GetEncodingHistogramRecord(),
                label.GetEngineeringTableRecord(), label.GetLineHeaderTableRecord(), label.GetImageRecord());
    std::printf("line:              prefix %d, data %d, suffix %d bytes\n", label.GetLinePrefixBytes(),
                label.GetLineBytes(), label.GetLineSuffixBytes());
    std::printf("histogram:         %s\n", histogramFromFile ? "file" : "counted");
    if (withLabel) {
        std::printf("label:\n");
        for (const auto& e : label.GetEntries()) {
            if (e->GetKeyword().empty() && e->GetValue().empty()) {
                if (!e->GetComment().empty())
                    std::printf("  /*%s\n", e->GetComment().c_str());
                continue;
            }
            std::printf("  %s = %s\n", e->GetKeyword().c_str(), e->GetValue().c_str());
        }
    }
    return 0;
}
