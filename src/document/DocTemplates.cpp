/*
 * Ties file extensions to document classes, for opening files and for the file dialogs. One fixed
 * table pairs string resources with document classes, and the extensions and filter names are
 * taken out of those strings on demand. A path is matched against the table to get a template,
 * whose class value then selects the document object to create. A detached label is first
 * exchanged for the image beside it, so that the image's extension decides. The same table,
 * followed by a list of further formats, yields the dialog filters, and the check for known
 * extensions is derived from those filters.
 */
#include "document/DocTemplates.h"

#include "document/KeldanDoc.h"
#include "files/Path.h"
#include "platform/Strings.h"

#include "platform/File.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <strings.h>

std::string CDocTemplateInfo::GetDocString(int index) const {
    return AfxExtractSubString(AfxLoadString(nIDResource), index);
}

// Built on the first call and kept until the program ends, so references to its elements stay
// valid. The order matters: the first entry is the fallback template, and searches and filters run
// through the table from front to back.
const std::vector<CDocTemplateInfo>& GetDocTemplates() {
    static const std::vector<CDocTemplateInfo> templates = {
        {4, DocClass::Cmprs}, {5, DocClass::Browse}, {3, DocClass::Img}, {6, DocClass::Img},
        {7, DocClass::Img},   {8, DocClass::Img},    {9, DocClass::Img},
    };
    return templates;
}

std::string FindSfduImageOfLabel(const std::string& path) {
    const std::string ext = PathExtension(path);
    if (strcasecmp(ext.c_str(), "lbl") != 0)
        return {};
    const std::string head = ReadFileHead(path, 63);
    const auto starts = [&](unsigned id) {
        const std::string marker = AfxLoadString(id);
        // An empty marker string would match every file, since comparing zero characters gives
        // equality.
        return !marker.empty() && head.compare(0, marker.size(), marker) == 0;
    };
    if (!starts(IDS_MARKER_CCSD) && !starts(IDS_MARKER_NJPL))
        return {};
    // NAME.LBL describes NAME.IMG (or another of the seven extensions), in either letter case; the
    // image's own search for its label (NAME.LBL, then NAME.lbl) must come back to this file.
    const std::string stem = path.substr(0, path.size() - ext.size());
    const std::string upperLabel = stem + "LBL";
    const bool upperExists = OpenRegularFile(upperLabel) != nullptr;
    // With both a.lbl and a.LBL present, the image's search would stop at a.LBL, so a.lbl is not
    // taken as its label.
    if (ext != "LBL" && upperExists)
        return {};
    for (const CDocTemplateInfo& t : GetDocTemplates()) {
        const std::string filterExt = t.GetFilterExt(); // ".img"
        // On an empty string substr(1) would throw, and a lone dot leaves no extension to try.
        if (filterExt.size() < 2)
            continue;
        std::string lower = filterExt.substr(1), upper = lower;
        for (char& c : upper)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // Upper case is tried first within each template; if several images share the stem, the
        // earliest template wins.
        for (const std::string& e : {upper, lower}) {
            if (OpenRegularFile(stem + e))
                return stem + e;
        }
    }
    return {};
}

const CDocTemplateInfo& FindTemplateForPath(const std::string& path) {
    // A detached SFDU label opened itself stands for its image.
    if (const std::string image = FindSfduImageOfLabel(path); !image.empty())
        return FindTemplateForPath(image);
    const std::string ext = PathExtension(path);
    for (const CDocTemplateInfo& t : GetDocTemplates()) {
        std::string filterExt = t.GetFilterExt(); // ".img"
        if (!ext.empty() && filterExt.size() > 1 && strcasecmp(filterExt.c_str() + 1, ext.c_str()) == 0)
            return t;
    }
    return GetDocTemplates().front();
}

bool IsRegisteredExtension(const std::string& path) {
    // The "*.ext" patterns of File Open, made once.
    static const std::vector<std::string> extensions = [] {
        std::vector<std::string> list;
        // Taking the patterns from the filter list keeps both in step: a "*.fits" pair added there
        // makes "fits" known here.
        for (const auto& filter : TemplateFilters().filters)
            if (filter.second.size() > 2 && filter.second.compare(0, 2, "*.") == 0)
                list.push_back(filter.second.substr(2));
        return list;
    }();
    const std::string ext = PathExtension(path);
    return !ext.empty() && std::any_of(extensions.begin(), extensions.end(), [&](const std::string& e) {
        return strcasecmp(e.c_str(), ext.c_str()) == 0;
    });
}

std::unique_ptr<CKeldanDoc> CreateDocument(DocClass docClass) {
    switch (docClass) {
    case DocClass::Cmprs:
        return std::make_unique<CPDSCmprsDoc>();
    case DocClass::Browse:
        return std::make_unique<CPDSBrowseDoc>();
    case DocClass::Img:
        break;
    }
    // Img arrives here through its break, so a document is returned for any value passed in.
    return std::make_unique<CPDSImgDoc>();
}

void AddTemplateFilter(CFileFilters& filters, const CDocTemplateInfo& tmpl, std::string* pDefaultExt) {
    const std::string ext = tmpl.GetFilterExt();
    const std::string name = tmpl.GetFilterName();
    if (ext.empty() || name.empty())
        return;
    if (pDefaultExt) {
        *pDefaultExt = ext.substr(1);
        filters.strDefExt = *pDefaultExt;
        // Counted from one and taken before the pair is appended: in an empty list the new pair
        // gets index 1.
        filters.nFilterIndex = static_cast<int>(filters.filters.size()) + 1;
    }
    filters.filters.emplace_back(name, "*" + ext);
}

CFileFilters TemplateFilters() {
    CFileFilters filters;
    for (const CDocTemplateInfo& t : GetDocTemplates())
        AddTemplateFilter(filters, t, nullptr);
    // The modern labels open with any template: their filters come after the seven.
    filters.filters.emplace_back("PDS3 Labels (*.lbl)", "*.lbl");
    filters.filters.emplace_back("VICAR Files (*.vic)", "*.vic");
    filters.filters.emplace_back("PDS4 label (*.xml)", "*.xml");
    filters.filters.emplace_back("PDS4 label (*.lblx)", "*.lblx");
    filters.filters.emplace_back("JPEG2000 Files (*.jp2)", "*.jp2");
    filters.filters.emplace_back("JPEG2000 Codestreams (*.j2k)", "*.j2k");
    filters.filters.emplace_back("ISIS3 Cubes (*.cub)", "*.cub");
    filters.filters.emplace_back("FITS Files (*.fits)", "*.fits");
    filters.filters.emplace_back("FITS Files (*.fit)", "*.fit");
    filters.filters.emplace_back("FITS Files (*.fts)", "*.fts");
    filters.filters.emplace_back("Compressed FITS Files (*.fz)", "*.fz");
    filters.strJoinedName = kAllImagesFilter; // first: every image the viewer opens
    return filters;
}

// A template without a name or an extension gives an empty list with no default set.
CFileFilters TemplateFilters(const CDocTemplateInfo& tmpl) {
    CFileFilters filters;
    std::string defaultExt;
    AddTemplateFilter(filters, tmpl, &defaultExt);
    return filters;
}
