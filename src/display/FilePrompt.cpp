#include "display/FilePrompt.h"

#include "platform/Profile.h"
#include "platform/Strings.h"

namespace {

// Paths and directory texts live in buffers of 260 characters, the terminating zero included.
constexpr size_t kPathBuffer = 260;

void CutToBuffer(std::string& s) {
    if (s.size() > kPathBuffer - 1)
        s.resize(kPathBuffer - 1);
}

// Files of the modern reading path (PDS3 labels without the SFDU line, VICAR, PDS4 labels).
const std::pair<const char*, const char*> kModernFilters[] = {
    {"PDS3 Labels (*.lbl)", "*.lbl"},
    {"VICAR Files (*.vic)", "*.vic"},
    {"PDS4 label (*.xml)", "*.xml"},
};

} // namespace

std::string PromptDirectoryText(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {};
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

void AddTemplateFilter(CFileDialogSpec& spec, const CDocTemplateInfo& tmpl, std::string* pDefaultExt) {
    const std::string ext = tmpl.GetFilterExt();
    const std::string name = tmpl.GetFilterName();
    if (ext.empty() || name.empty())
        return;
    if (pDefaultExt) {
        *pDefaultExt = ext.substr(1);
        spec.strDefExt = *pDefaultExt;
        spec.nFilterIndex = static_cast<int>(spec.filters.size()) + 1;
    }
    spec.filters.emplace_back(name, "*" + ext);
}

bool PromptFileName(std::string& fileName, unsigned titleId, unsigned flags, bool bOpen,
                    const CDocTemplateInfo* pTemplate) {
    CFileDialogSpec spec;
    spec.bOpen = bOpen;
    spec.nFlags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | flags;
    spec.strTitle = AfxLoadString(titleId);

    std::string defaultExt;
    if (pTemplate) {
        AddTemplateFilter(spec, *pTemplate, &defaultExt);
    } else if (bOpen) {
        for (const CDocTemplateInfo& t : GetDocTemplates())
            AddTemplateFilter(spec, t, nullptr);
        // The modern labels open with any template: their filters come after the seven.
        for (const auto& [name, pattern] : kModernFilters)
            spec.filters.emplace_back(name, pattern);
    } else {
        spec.filters.emplace_back("Windows Bitmap (BMP)", "*.BMP");
    }
    spec.filters.emplace_back(AfxLoadString(AFX_IDS_ALLFILTER), "*.*");

    spec.strFileName = fileName;
    if (bOpen) {
        spec.strFileName = AfxGetProfileString("FileOpen", "Path", "", kPathBuffer);
        spec.strInitialDir = AfxGetProfileString("FileOpen", "Dir", "", kPathBuffer);
        spec.nFilterIndex = AfxGetProfileInt("FileOpen", "Filter", 0);
    } else {
        spec.strInitialDir = AfxGetProfileString("FileSaveAs", "Dir", "", kPathBuffer);
    }
    CutToBuffer(spec.strFileName);

    IUserInterface* ui = AfxServices().pUI;
    if (!ui || !ui->RunFileDialog(spec))
        return false;

    fileName = spec.strFileName;
    std::string dir = PromptDirectoryText(fileName);
    CutToBuffer(dir);
    if (bOpen) {
        AfxWriteProfileString("FileOpen", "Path", fileName);
        AfxWriteProfileString("FileOpen", "Dir", dir);
        AfxWriteProfileString("FileOpen", "Filter", std::to_string(spec.nFilterIndex));
    } else {
        AfxWriteProfileString("FileSaveAs", "Dir", dir);
    }
    return true;
}
