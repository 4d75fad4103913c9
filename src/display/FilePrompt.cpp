#include "display/FilePrompt.h"

#include "platform/Profile.h"
#include "platform/Strings.h"

#include <algorithm>
#include <cctype>

namespace {

// Paths and directory texts live in buffers of 260 characters, the terminating zero included.
constexpr size_t kPathBuffer = 260;

void CutToBuffer(std::string& s) {
    if (s.size() > kPathBuffer - 1)
        s.resize(kPathBuffer - 1);
}

} // namespace

std::string PromptDirectoryText(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {};
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::pair<std::string, std::string>
JoinedFilter(const std::string& name, const std::vector<std::pair<std::string, std::string>>& filters) {
    // The name lists the patterns as the user knows them; the pattern takes each in both letter cases,
    // since archives come in either.
    std::string shown;
    std::string pattern;
    for (const auto& [filterName, filterPattern] : filters) {
        std::string one = filterPattern;
        one.erase(0, one.find_first_not_of(' '));
        one.erase(one.find_last_not_of(' ') + 1);
        if (one.empty() || one == "*.*")
            continue;
        std::string upper = one;
        for (char& c : upper)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        shown += (shown.empty() ? "" : ", ") + one;
        pattern += (pattern.empty() ? "" : " ") + one;
        if (upper != one)
            pattern += " " + upper;
    }
    return {name + " (" + shown + ")", pattern};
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
        // First and selected unless the user chose another: every image the viewer opens.
        spec.filters.insert(spec.filters.begin(), JoinedFilter(kAllImagesFilter, spec.filters));
    } else {
        spec.filters.emplace_back("Windows Bitmap (BMP)", "*.BMP");
    }
    spec.filters.emplace_back(AfxLoadString(AFX_IDS_ALLFILTER), "*.*");

    // The stored filter counts the list without the joined first filter, so that a stored index keeps
    // naming the filter it named; 0 (or none stored) is the joined filter.
    const int nJoined = bOpen && !pTemplate ? 1 : 0;
    spec.strFileName = fileName;
    if (bOpen) {
        // In the active image's folder when there is one, else with the last file chosen.
        const std::string activeDir = PromptDirectoryText(fileName);
        spec.strFileName =
            activeDir.empty() ? AfxGetProfileString("FileOpen", "Path", "", kPathBuffer) : std::string();
        spec.strInitialDir =
            activeDir.empty() ? AfxGetProfileString("FileOpen", "Dir", "", kPathBuffer) : activeDir;
        spec.nFilterIndex = AfxGetProfileInt("FileOpen", "Filter", 0) + nJoined;
    } else {
        // A proposed name with its folder (the image's) starts there.
        const std::string nameDir = PromptDirectoryText(fileName);
        spec.strInitialDir =
            nameDir.empty() ? AfxGetProfileString("FileSaveAs", "Dir", "", kPathBuffer) : nameDir;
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
        AfxWriteProfileString("FileOpen", "Filter", std::to_string(std::max(0, spec.nFilterIndex - nJoined)));
    } else {
        AfxWriteProfileString("FileSaveAs", "Dir", dir);
    }
    return true;
}
