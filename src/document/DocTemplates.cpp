/*
 * Ties file extensions to document classes and builds the open prompt's filters from one fixed
 * table. The table holds only resource ids and classes; names and extensions come from the
 * template strings, looked up on each call, so editing such a string changes both path matching
 * and the prompt. CreateDocument then turns an entry's class into a new document owned by the
 * caller.
 */
#include "document/DocTemplates.h"

#include "document/KeldanDoc.h"
#include "files/Path.h"
#include "platform/Strings.h"

#include <strings.h>

std::string CDocTemplateInfo::GetDocString(int index) const {
    return AfxExtractSubString(AfxLoadString(nIDResource), index);
}

const std::vector<CDocTemplateInfo>& GetDocTemplates() {
    static const std::vector<CDocTemplateInfo> templates = {
        {4, DocClass::Cmprs}, {5, DocClass::Browse}, {3, DocClass::Img}, {6, DocClass::Img},
        {7, DocClass::Img},   {8, DocClass::Img},    {9, DocClass::Img},
    };
    return templates;
}

const CDocTemplateInfo& FindTemplateForPath(const std::string& path) {
    const std::string ext = PathExtension(path);
    for (const CDocTemplateInfo& t : GetDocTemplates()) {
        std::string filterExt = t.GetFilterExt(); // ".img"
        // The + 1 skips the dot, so ".img" is compared as "img" and matches "IMG"; the size test
        // keeps an empty or dot-only template extension from matching.
        if (!ext.empty() && filterExt.size() > 1 && strcasecmp(filterExt.c_str() + 1, ext.c_str()) == 0)
            return t;
    }
    return GetDocTemplates().front();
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
        // Counts from 1 and must be taken before the append: with two pairs present it becomes 3,
        // the new pair's place.
        filters.nFilterIndex = static_cast<int>(filters.filters.size()) + 1;
    }
    filters.filters.emplace_back(name, "*" + ext);
}

CFileFilters TemplateFilters() {
    CFileFilters filters;
    // A template lacking a name or extension adds nothing, so filter positions need not equal
    // template positions.
    for (const CDocTemplateInfo& t : GetDocTemplates())
        AddTemplateFilter(filters, t, nullptr);
    // The modern labels open with any template: their filters come after the seven.
    filters.filters.emplace_back("PDS3 Labels (*.lbl)", "*.lbl");
    filters.filters.emplace_back("VICAR Files (*.vic)", "*.vic");
    filters.filters.emplace_back("PDS4 label (*.xml)", "*.xml");
    filters.strJoinedName = kAllImagesFilter; // first: every image the viewer opens
    return filters;
}

CFileFilters TemplateFilters(const CDocTemplateInfo& tmpl) {
    CFileFilters filters;
    std::string defaultExt;
    AddTemplateFilter(filters, tmpl, &defaultExt);
    return filters;
}
