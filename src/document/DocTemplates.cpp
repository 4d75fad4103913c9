#include "document/DocTemplates.h"

#include "document/KeldanDoc.h"
#include "files/Path.h"
#include "platform/Strings.h"

#include <strings.h>

std::string CDocTemplateInfo::GetDocString(int index) const {
    std::string s = AfxLoadString(nIDResource);
    size_t start = 0;
    for (int i = 0; i < index; ++i) {
        size_t nl = s.find('\n', start);
        if (nl == std::string::npos)
            return {};
        start = nl + 1;
    }
    size_t end = s.find('\n', start);
    return s.substr(start, end == std::string::npos ? std::string::npos : end - start);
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
