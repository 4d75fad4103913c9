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


} // namespace

std::string PromptDirectoryText(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {};
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

bool PromptFileName(std::string& fileName, unsigned titleId, unsigned flags, bool bOpen,
                    const CFileFilters& filters) {
    CFileDialogSpec spec;
    spec.bOpen = bOpen;
    spec.nFlags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | flags;
    spec.strTitle = AfxLoadString(titleId);

    spec.filters = filters.filters;
    spec.nFilterIndex = filters.nFilterIndex;
    spec.strDefExt = filters.strDefExt;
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
